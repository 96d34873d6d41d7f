#include "config/ReceiverText.h"

#include <array>
#include <cstdint>

#include "config/Cp1252.h"

namespace {

// The spacing characters of the table's upper half, 0xA0 to 0xFF, as Unicode code points; 0 where
// the table has none (and 0xC1..0xCF, the diacritical marks, which combine with the next letter).
constexpr std::array<char32_t, 96> kUpperHalf{
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, 0,      0x00A7,  // A0
    0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0,      0,      0,      0,      0,      0,      0,      0,       // C0
    0,      0,      0,      0,      0,      0,      0,      0,       // C8
    0x2015, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,  // D0
    0,      0,      0,      0,      0x215B, 0x215C, 0x215D, 0x215E,  // D8
    0x2126, 0x00C6, 0x0110, 0x00AA, 0x0126, 0,      0x0132, 0x013F,  // E0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,  // E8
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,  // F0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0x00AD,  // F8
};

// The combining marks that 0xC1..0xCF put on the letter after them; 0 where the byte is unused.
constexpr std::array<char32_t, 15> kDiacritics{
    0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307, 0x0308,  // C1 grave .. C8 diaeresis
    0,      0x030A, 0x0327, 0,      0x030B, 0x0328, 0x030C,          // C9 .. CF caron
};

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string AsReceiversShow(std::string_view carried) {
  std::string shown;
  // A first byte below 0x20 selects another character table: receivers read what follows in it.
  if (!carried.empty() && static_cast<uint8_t>(carried.front()) < 0x20) return "\uFFFD(another character table)";
  for (std::size_t i = 0; i < carried.size(); ++i) {
    const auto byte = static_cast<uint8_t>(carried[i]);
    if (byte < 0x80) {
      AppendUtf8(shown, byte);
    } else if (byte < 0xA0) {
      // Control codes (emphasis on and off, line break); receivers show no character for them.
    } else if (byte >= 0xC1 && byte <= 0xCF) {
      // A diacritical mark on the next character, shown as that character with the mark.
      const char32_t mark = kDiacritics[byte - 0xC1];
      if (i + 1 < carried.size() && static_cast<uint8_t>(carried[i + 1]) < 0x80 && mark != 0) {
        AppendUtf8(shown, static_cast<uint8_t>(carried[++i]));
        AppendUtf8(shown, mark);
      } else {
        AppendUtf8(shown, kReplacement);
      }
    } else {
      const char32_t c = kUpperHalf[byte - 0xA0];
      AppendUtf8(shown, c != 0 ? c : kReplacement);
    }
  }
  return shown;
}

bool ReceiversShowOtherwise(std::string_view carried) { return AsReceiversShow(carried) != Cp1252ToUtf8(carried); }
