// Whether the live source keeps up with a fast stream: a sender thread sends datagrams of seven
// packets to loopback at a steady rate (a burst each millisecond, as a gateway's output is paced)
// for a given time, bare and then as RTP, and this thread reads them through UdpPacketSource.
// Every datagram sent must be received; the reader's CPU time says what the pace costs.

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "UdpSender.h"
#include "ts/UdpPacketSource.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {
constexpr int kPacketsPerDatagram = 7;
constexpr int kDatagramBits = kPacketsPerDatagram * static_cast<int>(kPacketSize) * 8;
// Datagrams still in flight when the sender ends have this long to arrive.
constexpr auto kDrainTime = 2s;

// Counts CPU time of the calling thread only, so the sender thread and this reader thread each
// measure their own cost.
double ThreadCpuSeconds() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// sent counts datagrams of seven packets each; packets counts the non-empty results of Next.
struct Run {
  int64_t sent = 0;
  int64_t sendFailures = 0;
  UdpCounts received;
  int64_t packets = 0;
  double readerCpu = 0;
  double senderCpu = 0;
  int receiveBuffer = 0;
  std::string error;
};

// The source listens for the sending length plus kDrainTime, so datagrams still queued when the
// sender stops can arrive before the reading loop ends on an empty Next.
Run Measure(bool rtp, std::chrono::seconds length, int mbits, int bufferKib) {
  SourceAddress loopback;
  loopback.address = kLoopback;
  LiveSourceOptions options{.duration = length + kDrainTime, .silence = 0ms};
  // KiB to bytes; at the option's limit of 1,000,000 KiB this is 1,024,000,000, which fits in an
  // int.
  if (bufferKib > 0) options.receiveBufferBytes = bufferKib << 10;
  UdpPacketSource source(loopback, options);
  Run run;
  run.receiveBuffer = source.receiveBufferBytes();
  // On a source error the sender never starts, and only receiveBuffer and error are set.
  if (!source.error().empty()) {
    run.error = source.error();
    return run;
  }
  // With 188-byte packets a datagram is 10,528 bits, so 200 Mbit/s gives about 19 datagrams each
  // millisecond.
  const double datagramsPerMs = mbits * 1e3 / kDatagramBits;
  // The sender writes run.sent, sendFailures and senderCpu by reference; this thread reads them
  // only after join.
  std::thread sender([&, port = source.localPort()] {
    const UdpSender socket;
    std::vector<DevicePacket> packets(kPacketsPerDatagram);
    // Sets PID 0x100 and payload only, with a continuity counter of 0.
    for (DevicePacket& packet : packets) packet = {kTsSync, 0x01, 0x00, 0x10};
    const auto start = Clock::now();
    auto next = start;
    double due = 0;
    // due accumulates fractional datagrams: at 1.9 per ms, 1, 2 and 2 are sent in the first three
    // milliseconds. Sleeping until an absolute time lets a late burst catch up instead of
    // drifting.
    while (next - start < length) {
      due += datagramsPerMs;
      for (; run.sent < static_cast<int64_t>(due); ++run.sent) {
        // Adds one to the continuity counter, wrapping 15 to 0, and keeps the payload flag.
        for (DevicePacket& packet : packets) packet[3] = static_cast<uint8_t>(0x10 | (packet[3] + 1) % 16);
        // The RTP sequence number is the datagram index modulo 65,536.
        const auto datagram = rtp ? RtpDatagram(static_cast<uint16_t>(run.sent), packets) : PlainDatagram(packets);
        if (!socket.Send(kLoopback, port, datagram)) ++run.sendFailures;
      }
      next += 1ms;
      std::this_thread::sleep_until(next);
    }
    run.senderCpu = ThreadCpuSeconds();
  });
  const double cpuBefore = ThreadCpuSeconds();
  while (!source.Next().empty()) ++run.packets;
  run.readerCpu = ThreadCpuSeconds() - cpuBefore;
  sender.join();
  run.received = source.counts();
  run.error = source.error();
  return run;
}

// Accepts only 1 to 1,000,000 with nothing after the digits; a value of 0 is rejected, so the
// source's default comes only from leaving the option out.
bool NumberOption(int argc, char** argv, int& i, int& value) {
  if (i + 1 >= argc) return false;
  char* end = nullptr;
  const long parsed = std::strtol(argv[++i], &end, 10);
  if (*end != '\0' || parsed < 1 || parsed > 1000000) return false;
  value = static_cast<int>(parsed);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  int seconds = 60;
  int mbits = 200;
  int bufferKib = 0;  // the source's own choice
  for (int i = 1; i < argc; ++i) {
    const bool known = (std::strcmp(argv[i], "--seconds") == 0 && NumberOption(argc, argv, i, seconds)) ||
                       (std::strcmp(argv[i], "--mbits") == 0 && NumberOption(argc, argv, i, mbits)) ||
                       (std::strcmp(argv[i], "--buffer-kib") == 0 && NumberOption(argc, argv, i, bufferKib));
    if (!known) {
      std::fprintf(stderr, "usage: live_bench [--seconds N (60)] [--mbits N (200)] [--buffer-kib N (the source's 8192)]\n");
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  std::printf("%d Mbit/s of 7-packet datagrams to loopback for %d s each\n\n", mbits, seconds);
  std::printf("| kind  | sent      | received  | lost | dropped here | RTP gaps | foreign | packets    | reader CPU  | sender CPU |\n");
  std::printf("|-------|-----------|-----------|------|--------------|----------|---------|------------|-------------|------------|\n");
  bool allReceived = true;
  int receiveBuffer = 0;
  // Plain first, then RTP, each with a new source.
  for (const bool rtp : {false, true}) {
    const Run run = Measure(rtp, std::chrono::seconds(seconds), mbits, bufferKib);
    receiveBuffer = run.receiveBuffer;
    if (!run.error.empty()) {
      std::fprintf(stderr, "%s\n", run.error.c_str());
      return 1;
    }
    // A failed send is not counted as lost, but it still clears allReceived.
    const int64_t lost = run.sent - run.sendFailures - run.received.datagrams;
    allReceived = allReceived && lost == 0 && run.sendFailures == 0;
    // The reader's CPU share is divided by the sending length only, not the drain time.
    std::printf("| %-5s | %9lld | %9lld | %4lld | %12lld | %8lld | %7lld | %10lld | %6.2f s %2.0f%% | %6.2f s   |\n",
                rtp ? "RTP" : "plain", static_cast<long long>(run.sent), static_cast<long long>(run.received.datagrams),
                static_cast<long long>(lost), static_cast<long long>(run.received.droppedDatagrams),
                static_cast<long long>(run.received.lostDatagrams), static_cast<long long>(run.received.foreignDatagrams),
                static_cast<long long>(run.packets), run.readerCpu, 100 * run.readerCpu / seconds, run.senderCpu);
  }
  std::printf("\nreceive buffer granted: %d KiB\n", receiveBuffer >> 10);
  std::printf("%s\n", allReceived ? "every datagram sent was received" : "DATAGRAMS WERE LOST");
  return allReceived ? 0 : 1;
}
