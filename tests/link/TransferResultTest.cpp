// Each step's result lands on the transfer's number the window shows, and each number has its own
// meaning in words.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TransferResultPrinting.h"
#include "link/TransferResult.h"

namespace {

// Each case runs a step result through TransferResultOf and gives the code TransferCode must
// return. Success in any of the three steps (Sent, Received, Equal) gives code 0. LinkDown is
// given directly, since no step result in this table maps to it.
TEST(TransferResultTest, EveryStepResultLandsOnItsNumber) {
  struct Case {
    const char* what;
    TransferResult result;
    int code;
  };
  const Case cases[] = {
      {"loaded", TransferResultOf(SendResult::Sent), 0},
      {"image not readable", TransferResultOf(SendResult::ImageNotReadable), 1},
      {"read back", TransferResultOf(ReceiveResult::Received), 0},
      {"read-back file not created", TransferResultOf(ReceiveResult::ReadBackNotCreated), 2},
      {"read-back timed out", TransferResultOf(ReceiveResult::TimedOut), 3},
      {"equal", TransferResultOf(CompareResult::Equal), 0},
      {"image not readable at verification", TransferResultOf(CompareResult::FirstNotReadable), 4},
      {"read-back not readable at verification", TransferResultOf(CompareResult::SecondNotReadable), 5},
      {"sizes differ", TransferResultOf(CompareResult::SizesDiffer), 6},
      {"too large to compare", TransferResultOf(CompareResult::TooLarge), 7},
      {"no memory for the first buffer", TransferResultOf(CompareResult::NoMemoryFirst), 8},
      {"no memory for the second buffer", TransferResultOf(CompareResult::NoMemorySecond), 9},
      {"contents differ", TransferResultOf(CompareResult::ContentsDiffer), 10},
      {"link down", TransferResult::LinkDown, 11},
      {"play-back damaged", TransferResultOf(ReceiveResult::Damaged), 12},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case's description, so a wrong code names the step result that
    // produced it.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TransferCode(c.result), c.code);
  }
}

TEST(TransferResultTest, EveryNumberSaysWhatWentWrong) {
  // Two texts are checked word for word; every other code is checked only for having some text of
  // its own.
  EXPECT_EQ(TransferResultText(TransferResult::ReadBackNotCreated), "the read-back file cannot be created");
  EXPECT_EQ(TransferResultText(TransferResult::VerifyImageTooLarge),
            "verification: the image file is larger than 32000 bytes");
  std::set<std::string> texts;
  // Walks every code from 0 up to PlayBackDamaged's, which the table above puts at 12, the
  // highest.
  for (int code = 0; code <= TransferCode(TransferResult::PlayBackDamaged); ++code) {
    const std::string text(TransferResultText(static_cast<TransferResult>(code)));
    EXPECT_FALSE(text.empty()) << code;
    // insert's second is false when an earlier code already gave this text, so duplicates fail
    // here.
    EXPECT_TRUE(texts.insert(text).second) << code << " says what another number says: " << text;
  }
}

}  // namespace
