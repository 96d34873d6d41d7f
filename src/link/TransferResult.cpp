/*
 * Turns each TransferResult into a short text and maps each step's result (load, read-back,
 * compare) onto the transfer's result. The texts sit in a table indexed by result code, and a
 * compile-time check ties each entry to its code. Each mapping switches over its step's values and
 * gives one fixed result for any value outside them.
 */
#include "link/TransferResult.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// Entry i describes code i; the 13 entries cover codes 0 to 12, so LinkDown (11) is kTexts[11].
constexpr std::array<std::pair<TransferResult, std::string_view>, 13> kTexts{{
    {TransferResult::Ok, "loaded, read back and identical"},
    {TransferResult::ImageNotReadable, "the image file cannot be written or opened"},
    {TransferResult::ReadBackNotCreated, "the read-back file cannot be created"},
    {TransferResult::NothingReadBack, "nothing read back from the device within the time-out"},
    {TransferResult::VerifyImageNotReadable, "verification: the image file cannot be opened"},
    {TransferResult::VerifyReadBackNotReadable, "verification: the read-back file cannot be opened"},
    {TransferResult::VerifySizesDiffer, "verification: the two files differ in size"},
    {TransferResult::VerifyImageTooLarge, "verification: the image file is larger than 32000 bytes"},
    {TransferResult::VerifyNoMemoryFirst, "verification: no memory for the first buffer"},
    {TransferResult::VerifyNoMemorySecond, "verification: no memory for the second buffer"},
    {TransferResult::VerifyContentsDiffer, "verification: the contents differ"},
    {TransferResult::LinkDown, "the link is not connected after the load or the read-back"},
    {TransferResult::PlayBackDamaged, "the play-back came damaged: its cycles differ or a table fails its CRC"},
}};

// The table is indexed by code, so each line must sit at its own number.
constexpr bool TextsInCodeOrder() {
  for (std::size_t i = 0; i < kTexts.size(); ++i)
    if (TransferCode(kTexts[i].first) != static_cast<int>(i)) return false;
  return true;
}
// An entry out of its place stops the build instead of showing a wrong text for some code.
static_assert(TextsInCodeOrder());

}  // namespace

std::string_view TransferResultText(TransferResult result) {
  const auto code = static_cast<std::size_t>(TransferCode(result));
  // A code past the table, such as an int 13 cast to TransferResult, gives "unknown result"; a
  // negative code turns into a huge size_t and lands there too.
  return code < kTexts.size() ? kTexts[code].second : "unknown result";
}

TransferResult TransferResultOf(SendResult loaded) {
  switch (loaded) {
    case SendResult::Sent:
      return TransferResult::Ok;
    case SendResult::ImageNotReadable:
      return TransferResult::ImageNotReadable;
  }
  // Reached only for a value outside SendResult's enumerators.
  return TransferResult::ImageNotReadable;
}

TransferResult TransferResultOf(ReceiveResult readBack) {
  switch (readBack) {
    case ReceiveResult::Received:
      return TransferResult::Ok;
    case ReceiveResult::ReadBackNotCreated:
      return TransferResult::ReadBackNotCreated;
    case ReceiveResult::TimedOut:
      return TransferResult::NothingReadBack;
    // Damaged maps to the last code, 12, which nothing else produces.
    case ReceiveResult::Damaged:
      return TransferResult::PlayBackDamaged;
  }
  // Reached only for a value outside ReceiveResult's enumerators.
  return TransferResult::NothingReadBack;
}

TransferResult TransferResultOf(CompareResult verified) {
  // Each failing CompareResult n maps to TransferResult n + 3, e.g. SizesDiffer 3 gives
  // VerifySizesDiffer 6.
  switch (verified) {
    case CompareResult::Equal:
      return TransferResult::Ok;
    case CompareResult::FirstNotReadable:
      return TransferResult::VerifyImageNotReadable;
    case CompareResult::SecondNotReadable:
      return TransferResult::VerifyReadBackNotReadable;
    case CompareResult::SizesDiffer:
      return TransferResult::VerifySizesDiffer;
    case CompareResult::TooLarge:
      return TransferResult::VerifyImageTooLarge;
    case CompareResult::NoMemoryFirst:
      return TransferResult::VerifyNoMemoryFirst;
    case CompareResult::NoMemorySecond:
      return TransferResult::VerifyNoMemorySecond;
    case CompareResult::ContentsDiffer:
      return TransferResult::VerifyContentsDiffer;
  }
  // Reached only for a value outside CompareResult's enumerators.
  return TransferResult::VerifyContentsDiffer;
}
