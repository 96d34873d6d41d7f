#pragma once
// The results of the transfer and of its steps, by the numbers the window and scripts show.

#include <string_view>

// What a load-and-verify transfer came to; the window shows the number as "Error %d".
enum class TransferResult : int {
  Ok = 0,  // loaded, read back and identical; for a step: nothing failed so far
  ImageNotReadable = 1,  // also: the image file could not be written before the load
  ReadBackNotCreated = 2,
  NothingReadBack = 3,
  VerifyImageNotReadable = 4,
  VerifyReadBackNotReadable = 5,
  VerifySizesDiffer = 6,
  VerifyImageTooLarge = 7,
  VerifyNoMemoryFirst = 8,
  VerifyNoMemorySecond = 9,
  VerifyContentsDiffer = 10,
  LinkDown = 11,
  PlayBackDamaged = 12,  // Get: the line damaged every play-back cycle, or the tables fail their CRC
};

// Loading an image file into the device.
enum class SendResult : int { Sent = 0, ImageNotReadable = 1 };

// Playing the device's image back into a file. ReadBackNotCreated also covers a read-back file that
// could not be written whole, or whose turn on the image files never came. Damaged: the play-back
// could not be confirmed (Get only).
enum class ReceiveResult : int { Received = 0, ReadBackNotCreated = 1, TimedOut = 2, Damaged = 3 };

// Comparing the image file (first) with the read-back file (second); the first problem found.
enum class CompareResult : int {
  Equal = 0,
  FirstNotReadable = 1,
  SecondNotReadable = 2,
  SizesDiffer = 3,
  TooLarge = 4,
  NoMemoryFirst = 5,
  NoMemorySecond = 6,
  ContentsDiffer = 7,
};

constexpr int TransferCode(TransferResult result) { return static_cast<int>(result); }

// What each result means, in a few words ("the read-back file cannot be created").
std::string_view TransferResultText(TransferResult result);

// Where each step's result stands among the transfer's.
TransferResult TransferResultOf(SendResult loaded);
TransferResult TransferResultOf(ReceiveResult readBack);
TransferResult TransferResultOf(CompareResult verified);
