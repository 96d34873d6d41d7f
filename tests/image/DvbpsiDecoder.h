#pragma once
// libdvbpsi as an independent decoder of our packets: a handle that the table decoders hang off,
// and the warnings and errors it reported, collected for the test to show.
// It drops a packet that repeats the previous continuity counter and ignores tables it was not told
// to expect, so tests say which counters they push and assert that every expected table arrived.

#include <gtest/gtest.h>

extern "C" {
#include <dvbpsi/dvbpsi.h>
}

#include <map>
#include <string>
#include <vector>

#include "image/DevicePacket.h"

inline std::vector<std::string>& DecoderMessages() {
  static std::vector<std::string> messages;
  return messages;
}

// Every warning and error since the last Decoder was made, one a line.
inline std::string Messages() {
  std::string all;
  for (const std::string& m : DecoderMessages()) all += m + "\n";
  return all;
}

class Decoder {
 public:
  Decoder() : handle_(dvbpsi_new(&Collect, DVBPSI_MSG_WARN)) { DecoderMessages().clear(); }
  ~Decoder() { dvbpsi_delete(handle_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  dvbpsi_t* get() const { return handle_; }

  // Pushes the packets with continuity counters counting up per PID, as the image does not.
  void Push(const std::vector<DevicePacket>& packets) {
    for (DevicePacket p : packets) {
      const int pid = (p[1] & 0x1F) << 8 | p[2];
      p[3] = static_cast<uint8_t>((p[3] & 0xF0) | (counters_[pid]++ & 0x0F));
      PushAsIs(p);
    }
  }
  // Pushes one packet with the counter it carries.
  void PushAsIs(DevicePacket packet) { ASSERT_TRUE(dvbpsi_packet_push(handle_, packet.data())); }

 private:
  static void Collect(dvbpsi_t*, const dvbpsi_msg_level_t level, const char* message) {
    if (level <= DVBPSI_MSG_WARN) DecoderMessages().emplace_back(message);
  }

  dvbpsi_t* handle_;
  std::map<int, int> counters_;
};
