#include "config/ReceiverText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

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

// The diacritical marks 0xC1..0xCF put on the letter after them (mark 0 where the byte is unused), and
// the letters Unicode holds precomposed with each: `letters[i]` with the mark is `composed[i]`.
struct Diacritic {
  char32_t mark;
  std::string_view letters;
  std::u32string_view composed;
};
constexpr std::array<Diacritic, 15> kDiacritics{{
    {0x0300, "AEINOUWYaeinouwy", U"ÀÈÌǸÒÙẀỲàèìǹòùẁỳ"},                                      // C1 grave
    {0x0301, "ACEGIKLMNOPRSUWYZacegiklmnoprsuwyz", U"ÁĆÉǴÍḰĹḾŃÓṔŔŚÚẂÝŹáćéǵíḱĺḿńóṕŕśúẃýź"},  // C2 acute
    {0x0302, "ACEGHIJOSUWYZaceghijosuwyz", U"ÂĈÊĜĤÎĴÔŜÛŴŶẐâĉêĝĥîĵôŝûŵŷẑ"},                  // C3 circumflex
    {0x0303, "AEINOUVYaeinouvy", U"ÃẼĨÑÕŨṼỸãẽĩñõũṽỹ"},                                      // C4 tilde
    {0x0304, "AEGIOUYaegiouy", U"ĀĒḠĪŌŪȲāēḡīōūȳ"},                                          // C5 macron
    {0x0306, "AEGIOUaegiou", U"ĂĔĞĬŎŬăĕğĭŏŭ"},                                              // C6 breve
    {0x0307, "ABCDEFGHIMNOPRSTWXYZabcdefghmnoprstwxyz",
     U"ȦḂĊḊĖḞĠḢİṀṄȮṖṘṠṪẆẊẎŻȧḃċḋėḟġḣṁṅȯṗṙṡṫẇẋẏż"},                                             // C7 dot above
    {0x0308, "AEHIOUWXYaehiotuwxy", U"ÄËḦÏÖÜẄẌŸäëḧïöẗüẅẍÿ"},                                // C8 diaeresis
    {0, "", U""},                                                                            // C9 unused
    {0x030A, "AUauwy", U"ÅŮåůẘẙ"},                                                          // CA ring above
    {0x0327, "CDEGHKLNRSTcdeghklnrst", U"ÇḐȨĢḨĶĻŅŖŞŢçḑȩģḩķļņŗşţ"},                          // CB cedilla
    {0, "", U""},                                                                            // CC unused
    {0x030B, "OUou", U"ŐŰőű"},                                                              // CD double acute
    {0x0328, "AEIOUaeiou", U"ĄĘĮǪŲąęįǫų"},                                                  // CE ogonek
    {0x030C, "ACDEGHIKLNORSTUZacdeghijklnorstuz", U"ǍČĎĚǦȞǏǨĽŇǑŘŠŤǓŽǎčďěǧȟǐǰǩľňǒřšťǔž"},    // CF caron
}};
static_assert(std::all_of(kDiacritics.begin(), kDiacritics.end(),
                          [](const Diacritic& d) { return d.letters.size() == d.composed.size(); }));

// The letter with the mark as one character where Unicode has it (so "ü" converts to the one
// Windows-1252 byte that holds it), else the letter followed by the combining mark.
void AppendMarked(std::string& shown, const Diacritic& diacritic, char letter) {
  const std::size_t at = diacritic.letters.find(letter);
  if (at != std::string_view::npos) {
    AppendUtf8(shown, diacritic.composed[at]);
    return;
  }
  AppendUtf8(shown, static_cast<uint8_t>(letter));
  AppendUtf8(shown, diacritic.mark);
}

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
      const Diacritic& diacritic = kDiacritics[byte - 0xC1];
      if (i + 1 < carried.size() && static_cast<uint8_t>(carried[i + 1]) < 0x80 && diacritic.mark != 0) {
        AppendMarked(shown, diacritic, carried[++i]);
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
