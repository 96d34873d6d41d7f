/*
 * Checks how DVB text bytes become UTF-8: a leading selector picks the character table, control
 * codes are dropped or become a line break, NUL padding adds nothing, and bytes that are no text
 * of their table become U+FFFD. Cut-off names are run twice over to show that nothing half-read
 * carries from one name to the next.
 */
#include "ts/DvbText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/Cp1252.h"

namespace {

std::string Decoded(const std::vector<uint8_t>& bytes) { return DvbTextToUtf8(bytes); }

// The selector bytes come first, then the text's bytes as they are.
std::vector<uint8_t> TextBytes(std::initializer_list<uint8_t> selector, std::string_view text) {
  std::vector<uint8_t> bytes(selector);
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

TEST(DvbText, EachCharacterTableSelectorReadsItsTable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> carried;
    std::string shown;
  };
  // Literals are split after escapes such as \xC2 because a hex escape takes every hex digit that
  // follows, so "\xC2a" would be one escape; in the default table 0xC2 then 'a' gives á. In the
  // two-byte case 0x0053 is 'S' and 0x041F is 'П'.
  const std::vector<Case> cases{
      {"no selector: the default table, a diacritic before its letter", TextBytes({}, "R\xC2" "adio \xA4"),
       "R\u00E1dio \u20AC"},
      {"0x01: ISO 8859-5 (Cyrillic)", TextBytes({0x01}, "\xBF\xD5\xE0\xD2\xEB\xD9"), "Первый"},
      {"0x03: ISO 8859-7 (Greek)", TextBytes({0x03}, "\xC5\xD1\xD4"), "ΕΡΤ"},
      {"0x05: ISO 8859-9 (Turkish)", TextBytes({0x05}, "TRT \xDE" "ems"), "TRT Şems"},
      {"0x10 0x00 0x02: ISO 8859-2", TextBytes({0x10, 0x00, 0x02}, "\xA9T1"), "ŠT1"},
      {"0x10 0x00 0x0F: ISO 8859-15", TextBytes({0x10, 0x00, 0x0F}, "\xA4uro"), "€uro"},
      {"0x11: two-byte BMP", {0x11, 0x00, 0x53, 0x04, 0x1F}, "SП"},
      {"0x15: UTF-8", TextBytes({0x15}, "S\xC3\xA3o Paulo"), "São Paulo"},
      {"0x15: UTF-8 beyond the BMP", TextBytes({0x15}, "TV \xF0\x9F\x93\xBA"), "TV \U0001F4FA"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.carried), c.shown) << c.what;
}

// A name in the default table whose letter Windows-1252 holds converts to it, as a proposal
// writes names into the record.
TEST(DvbText, AccentedLettersOfTheDefaultTableReachWindows1252) {
  // Each accent byte comes before its letter (0xC8 u, 0xC2 E, 0xCB c), and the result is ü, É and
  // ç as the Windows-1252 bytes 0xFC, 0xC9 and 0xE7.
  EXPECT_EQ(Utf8ToCp1252(Decoded(TextBytes({}, "Cine \xC8u \xC2" "E\xCB" "c"))), "Cine \xFC \xC9\xE7");
}

TEST(DvbText, ControlCodesAreNotShownAndTheLineBreakIsOne) {
  // 0x86 and 0x87 are dropped and 0x8A becomes a newline, in one-byte tables and, as 0xE086 and
  // 0xE08A, in the two-byte table.
  EXPECT_EQ(Decoded(TextBytes({}, "\x86News\x87 24")), "News 24");
  EXPECT_EQ(Decoded(TextBytes({}, "Line\x8Anext")), "Line\nnext");
  EXPECT_EQ(Decoded(TextBytes({0x05}, "A\x8A" "B\x86")), "A\nB");
  EXPECT_EQ(Decoded({0x11, 0xE0, 0x86, 0x00, 0x41, 0xE0, 0x8A, 0x00, 0x42}), "A\nB");
  // Trailing NUL bytes add nothing; in the UTF-8 table the escape byte 0x1B and a NUL are dropped
  // as well.
  EXPECT_EQ(Decoded({'O', 'n', 'e', 0, 0, 0, 0, 0, 0, 0}), "One") << "a name padded with NUL bytes";
  EXPECT_EQ(Decoded({0x15, 'A', 0x1B, 'B', 0x00}), "AB");
  EXPECT_EQ(Decoded({0, 0, 0, 0}), "") << "an empty name, padded";
}

TEST(DvbText, WhatIsNoTextOfItsTableIsMarkedNotGuessed) {
  const std::string replacement = "\uFFFD";
  EXPECT_EQ(Decoded({}), "");
  // Each case gives exactly the replacement characters shown and no guessed reading; an empty
  // input gives an empty string.
  EXPECT_EQ(Decoded({0x1F, 0x01, 'A'}), replacement + replacement) << "an encoding_type_id this reader lacks";
  EXPECT_EQ(Decoded({0x0C, 'A'}), replacement) << "a reserved selector";
  EXPECT_EQ(Decoded({0x10, 0x00, 0x0C, 'A'}), replacement) << "ISO 8859-12 does not exist";
  // 0x10 needs two more bytes to name its table, and only one follows.
  EXPECT_EQ(Decoded({0x10, 0x01}), replacement + replacement) << "a selector cut short";
  EXPECT_EQ(Decoded(TextBytes({0x15}, "A\xC3")), "A" + replacement) << "UTF-8 cut inside a character";
  EXPECT_EQ(Decoded(TextBytes({0x15}, "\xFF" "B")), replacement + "B");
  EXPECT_EQ(Decoded({0x11, 0x00, 0x41, 0x00}), "A" + replacement) << "half a two-byte character";
}

// Converters are kept from one name to the next: what one name leaves half-read never reaches the next.
TEST(DvbText, ANameCutInsideACharacterLeavesNothingForTheNext) {
  const std::string replacement = "\uFFFD";
  // Two rounds: a lead byte left pending by a cut name would spoil the name right after it, or the
  // same names in the second round.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Decoded({0x13, 0xB0}), replacement) << "GB 2312 cut after a lead byte";
    EXPECT_EQ(Decoded({0x13, 0xB0, 0xA1}), "\u554A");
    EXPECT_EQ(Decoded({0x14, 0xA4}), replacement) << "Big5 cut after a lead byte";
    EXPECT_EQ(Decoded({0x14, 0xA4, 0xA4}), "\u4E2D");
    EXPECT_EQ(Decoded({0x11, 0x4E}), replacement);
    EXPECT_EQ(Decoded({0x11, 0x4E, 0x2D}), "\u4E2D");
  }
}

}  // namespace
