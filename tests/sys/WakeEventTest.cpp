#include "sys/WakeEvent.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The look without a system call says what a wait says, through a signal and a clear.
TEST(WakeEventTest, SignalledSaysWhatAWaitSays) {
  WakeEvent event;
  const auto both = [&event](bool expected) {
    EXPECT_EQ(event.Signalled(), expected);
    EXPECT_EQ(event.WaitFor(std::chrono::milliseconds(0)), expected);
  };
  both(false);
  event.Signal();
  both(true);
  event.Signal();
  both(true);
  event.Clear();
  both(false);
}

}  // namespace
