#pragma once
// How subtitling types are spelled in the JSON form: as the subtitle dialog's list spells them
// ("0x10"). Types outside the list have no name. Stream types are named by config/StreamTypes.h.

#include <cstdint>
#include <optional>
#include <string_view>

// A subtitling type of the subtitle dialog's list ("0x10"), or nullopt for one it does not offer.
std::optional<int32_t> SubtitlingTypeOfName(std::string_view name);
std::optional<int32_t> SubtitlingTypeOfNumber(int64_t number);
