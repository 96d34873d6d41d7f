#pragma once
// How stream and subtitle types are spelled in the JSON form: video and audio types by their combo
// names ("MPEG2", "AC3"), data types by the stream_type they announce ("0x06", "0x82"), subtitling
// types as the subtitle dialog's list spells them ("0x10"). Codes outside the tables have no name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/StreamTypes.h"

// The name of a stored type code; nullopt for a code the editor cannot choose.
std::optional<std::string> StreamTypeName(StreamKind kind, int16_t code);

// The stored code of a name, or of a number that is such a code.
std::optional<int16_t> StreamTypeCodeOfName(StreamKind kind, std::string_view name);
std::optional<int16_t> StreamTypeCodeOfNumber(StreamKind kind, int64_t number);

// The choices of a kind, for messages: "MPEG2, H.264, MPEG4 or 0..2".
std::string StreamTypeChoices(StreamKind kind);

// A subtitling type of the subtitle dialog's list ("0x10"), or nullopt for one it does not offer.
std::optional<int32_t> SubtitlingTypeOfName(std::string_view name);
std::optional<int32_t> SubtitlingTypeOfNumber(int64_t number);
