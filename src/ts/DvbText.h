#pragma once
// Text as DVB's SI tables carry it (service, provider and network names): a first byte below 0x20
// selects the character table, otherwise DVB's default table (ISO/IEC 6937 with the euro sign)
// holds. Decoded to UTF-8 for display and for the JSON the tools write.

#include <cstdint>
#include <span>
#include <string>

// `carried` in UTF-8: selectors 0x01-0x0B (ISO/IEC 8859-5 to -15), 0x10 with a table number
// (ISO/IEC 8859-1 to -15), 0x11 (two-byte BMP), 0x13 (GB 2312), 0x14 (Big5), 0x15 (UTF-8) and the
// default table. The control codes (emphasis on and off, C0 codes such as the NUL bytes names are
// padded with) are dropped and the CR/LF code becomes a line break. A table this reader does not know, or bytes that are no text of the table, come out
// as U+FFFD rather than being guessed.
std::string DvbTextToUtf8(std::span<const uint8_t> carried);
