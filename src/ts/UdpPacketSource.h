#pragma once
// A live stream read from UDP as IP gateways and the device's IP output send it: bare packets or
// RTP, told from the first datagram that carries packets, from one sender (DatagramStream reads
// them); datagrams of neither kind, and other senders', are counted and passed over. Datagrams are
// taken from the kernel in batches (recvmmsg), waiting in poll() on the socket and the stop events,
// so an idle source costs no CPU.
//
// A unicast port another program already reads is refused (it would take the datagrams from one of
// the two); a multicast group may be read by several.
//
// Arrival times are the kernel's receive time of each datagram (SO_TIMESTAMPNS; the time right
// after recvmmsg when the kernel gives none), counted from the first packet. Every packet of a
// datagram gets its datagram's time: the stream's rate is not known here, and spreading the
// packets by a guess would invent precision the network did not give.
//
// The source ends (Next() empty, error() empty) at Stop(), at the caller's stop event or when the
// time limit has passed. Receiving no packets for `silence` is an error ("no packets from ... for
// 5 s"), as is a time limit that passes before the first packet, unless `silence` is zero, which
// waits as long as it takes. Packets still waiting in the kernel when the source ends are not read.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "sys/OwnedFd.h"
#include "sys/PollDeadline.h"
#include "sys/WakeEvent.h"
#include "ts/DatagramStream.h"
#include "ts/PacketSource.h"
#include "ts/SourceAddress.h"

struct LiveSourceOptions {
  std::chrono::milliseconds duration{0};     // how long to read, wall time from the open; zero: until stopped
  std::chrono::milliseconds silence{5000};   // no packets for this long is an error; zero: wait on
  int receiveBufferBytes = 8 << 20;          // asked of the kernel, so bursts survive a busy reader
  const WakeEvent* stop = nullptr;           // the caller's (outliving the source), e.g. signalled by a signal handler
};


class UdpPacketSource : public PacketSource {
 public:
  UdpPacketSource(const SourceAddress& address, LiveSourceOptions options = {});
  ~UdpPacketSource() override;
  UdpPacketSource(const UdpPacketSource&) = delete;
  UdpPacketSource& operator=(const UdpPacketSource&) = delete;

  std::span<const uint8_t> Next() override;
  std::string error() const override { return error_; }
  std::optional<int64_t> arrival() const override { return stream_.arrival(); }
  // The bytes of datagrams that carried no packets of the stream (RTP headers and padding are not counted).
  int64_t skippedBytes() const override { return stream_.skippedBytes(); }
  const DatagramStream* datagrams() const override { return &stream_; }

  // Ends the source: a Next() waiting returns at once. Safe from another thread or a signal handler.
  void Stop() { wake_.Signal(); }

  UdpCounts counts() const { return stream_.counts(); }
  DatagramKind kind() const { return stream_.kind(); }  // kForeign until the first datagram of packets
  uint16_t localPort() const { return localPort_; }  // the port bound (the one given, or the kernel's for 0)
  int receiveBufferBytes() const { return receiveBuffer_; }  // what the kernel granted
  // A warning when the kernel granted a smaller receive buffer than asked, saying how to raise it;
  // empty otherwise.
  std::string receiveBufferNote() const { return receiveBufferNote_; }

 private:
  struct Batch;
  bool Open(const SourceAddress& address);
  bool Fail(const char* what);  // error() is `what` and errno's cause; false
  bool Receive();  // the next batch of datagrams; false at the end or on an error
  void TakeDatagram(std::size_t index);
  void ReportSilence(std::chrono::milliseconds silence);

  std::string name_;
  LiveSourceOptions options_;
  OwnedFd socket_;
  WakeEvent wake_;
  uint16_t localPort_ = 0;
  int receiveBuffer_ = 0;
  std::string receiveBufferNote_;
  std::unique_ptr<Batch> batch_;
  std::size_t batchSize_ = 0;  // datagrams in the batch
  std::size_t batchAt_ = 0;    // the next datagram of the batch to take
  std::span<const uint8_t> packets_;  // the rest of the datagram being handed out
  DatagramStream stream_;
  std::optional<PollDeadline> end_;
  PollDeadline::Clock::time_point lastPackets_;
  bool ended_ = false;
  std::string error_;
};
