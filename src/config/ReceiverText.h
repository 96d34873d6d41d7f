#pragma once
// What a receiver shows of a name the tables carry. The SDT and NIT carry names as the record holds
// them, Windows-1252 bytes with no character table selector, so a receiver reads them in DVB's
// default table (ISO/IEC 6937 with the euro sign): ASCII reads the same, but "Rádio" shows as
// "RÆdio" and "São" as "Sªo". The bytes stay as they are (the device and Get rely on them); this
// tells the operator what viewers will see.

#include <string>
#include <string_view>

// The text, in UTF-8, that a receiver shows for `carried`, the bytes of a name in the tables.
std::string AsReceiversShow(std::string_view carried);

// True when receivers show `carried` otherwise than the tool shows it (as Windows-1252).
bool ReceiversShowOtherwise(std::string_view carried);
