// What receivers show of the Windows-1252 bytes the tables carry, read in DVB's default table.

#include <gtest/gtest.h>

#include <string>

#include "config/ReceiverText.h"

namespace {

struct ShownCase {
  std::string carried;  // Windows-1252 bytes as the record holds them
  std::string shown;    // UTF-8, as a receiver shows them
};

TEST(ReceiverText, ShowsTheDefaultTablesReadingOfEachByte) {
  const ShownCase cases[] = {
      {"Canal 1", "Canal 1"},                           // ASCII reads the same
      {"R\xE1" "dio Sul", "R\u00C6dio Sul"},              // á is Æ there
      {"S\xE3o", "S\u00AAo"},                           // ã is ª
      {"\xC7" "a", "\u0227"},                           // Ç is a dot above the next letter
      {"\xC2" "e", "\u00E9"},                           // Â is an acute on the next letter
      {"\xC8" "U\xCF" "z", "\u00DC\u017E"},             // composed where Unicode has the letter
      {"\xC8" "q", "q\u0308"},                          // and the letter and its mark where not
      {"1\xA4", "1\u20AC"},                             // ¤ is the euro sign
      {"\x80" "5", "5"},                                // € is a control code receivers do not show
      {"T\xC9", "T\uFFFD"},                             // a mark with nothing to mark
      {"\x05" "abc", "\uFFFD(another character table)"},  // a first byte below 0x20 selects a table
  };
  for (const ShownCase& c : cases) EXPECT_EQ(AsReceiversShow(c.carried), c.shown) << c.carried;
}

// ASCII and the few letters both tables hold at one place (£, °, ½) read the same.
TEST(ReceiverText, ShowsOtherwiseOnlyWhereTheTablesDiffer) {
  EXPECT_FALSE(ReceiversShowOtherwise("BBC One +1"));
  EXPECT_FALSE(ReceiversShowOtherwise(""));
  EXPECT_FALSE(ReceiversShowOtherwise("\xA3" "5 \xB0 \xBD"));
  EXPECT_TRUE(ReceiversShowOtherwise("R\xE1" "dio"));
}

}  // namespace
