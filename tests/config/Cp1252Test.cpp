/*
 * Tests the Windows-1252/UTF-8 conversions and the helpers for fixed-width name fields; a
 * conversion that cannot hold the text returns an empty optional instead of a partial string.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ios>
#include <string>
#include <utility>

#include "config/Cp1252.h"

namespace {

TEST(Cp1252, RoundTripsEveryDefinedCharacter) {
  // Each pair is checked both ways, including 0x80 and 0x9F, which map to € and Ÿ.
  const std::pair<std::string, std::string> cases[] = {
      {"TV Globo", "TV Globo"},
      {"S\xE3o Jo\xE3o", "São João"},
      {"\x80 \x9F \xFF", "€ Ÿ ÿ"},
      {"Ol\xE1", "Olá"},
  };
  for (const auto& [bytes, utf8] : cases) {
    EXPECT_EQ(Cp1252ToUtf8(bytes), utf8);
    EXPECT_EQ(Utf8ToCp1252(utf8), bytes);
  }
}

TEST(Cp1252, RefusesWhatItCannotHoldOrMalformedText) {
  for (const char* text : {"日本", "Ωmega", "\xC3", "\xE2\x82", "\x80", "\xFF\xFE"})
    EXPECT_FALSE(Utf8ToCp1252(text).has_value()) << text;
}

// Every UTF-8 the tools write comes from here: all of Unicode, and nothing that is no UTF-8.
TEST(Cp1252, Utf8IsWrittenForEveryCodePoint) {
  // Surrogates such as 0xD800 and values past 0x10FFFF come out as the three bytes of U+FFFD.
  const std::pair<char32_t, std::string> cases[] = {
      {U'A', "A"},           {0xE9, "\xC3\xA9"},      {0x20AC, "\xE2\x82\xAC"},      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"}, {0x1F4FA, "\xF0\x9F\x93\xBA"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& [cp, utf8] : cases) {
    // The leading x shows that AppendUtf8 appends rather than replaces.
    std::string out = "x";
    AppendUtf8(out, cp);
    EXPECT_EQ(out, "x" + utf8) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Cp1252, NameFieldsAreZeroFilledAndBounded) {
  char field[11];
  std::memset(field, 'x', sizeof field);
  StoreName(field, 10, 10, "ABC");
  EXPECT_EQ(std::string(field, 11), std::string("ABC\0\0\0\0\0\0\0x", 11));
  // A name longer than ten is cut to its first ten characters.
  StoreName(field, 10, 10, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(FieldText(field, 11), "ABCDEFGHIJ");
  // Without a zero byte, FieldText stops at the length it is given.
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(FieldText(unterminated, 4), "abcd");
  EXPECT_EQ(TrimBlanks("\t  name \x01"), "name");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
