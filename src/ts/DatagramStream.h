#pragma once
// The stream a live source's datagrams carry, without the socket: each datagram read as bare
// packets or RTP, the stream's kind told from the first datagram that carries packets, one sender
// followed, RTP's sequence numbers counted, and kernel stamps turned into arrival times.
//
// One sender is followed: the first whose datagram carries packets (its address and port, and for
// RTP its synchronisation source). Datagrams of any other sender to the same port are counted and
// passed over, as foreign: two streams mixed are neither's, and the second is named in the counts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ts/UdpDatagram.h"

struct UdpCounts {
  int64_t datagrams = 0;         // every datagram received
  int64_t packets = 0;           // transport-stream packets handed out or waiting to be
  int64_t foreignDatagrams = 0;  // neither bare packets nor RTP of them, not of the stream's kind, or another sender's
  int64_t lostDatagrams = 0;     // RTP sequence numbers that never arrived (those dropped here included)
  // Dropped by this machine's kernel because the receive buffer was full (told with the next
  // datagram that finds room): lostDatagrams less these is what the network lost.
  int64_t droppedDatagrams = 0;
  int64_t lateDatagrams = 0;     // RTP datagrams behind the sequence (reordered or repeated)
  int64_t restartedSequences = 0;  // RTP sequence numbers that jumped and went on from there
  // Of the foreign datagrams, those from a sender other than the one followed; `otherSender` the
  // first of them ("127.0.0.1:5000", with " SSRC 0x..." for RTP), empty when there was none.
  int64_t otherSenderDatagrams = 0;
  std::string otherSender;
};

// One datagram as the kernel gave it.
struct ReceivedDatagram {
  std::span<const uint8_t> bytes;  // what was kept of it
  std::size_t length = 0;          // its whole length: more than bytes.size() when it came cut
  uint32_t fromAddress = 0;        // host order
  uint16_t fromPort = 0;
  int64_t stampNs = 0;             // the kernel's receive time
  std::optional<uint32_t> dropped;  // the socket's count of datagrams dropped for want of room, when told
};

class DatagramStream {
 public:
  // The packets `datagram` carries for the stream (whole 188-byte packets, within its bytes); empty
  // when it is foreign.
  std::span<const uint8_t> Take(const ReceivedDatagram& datagram);

  UdpCounts counts() const;
  DatagramKind kind() const { return kind_; }  // kForeign until the first datagram of packets
  // The last datagram of packets' arrival in 27 MHz ticks from the first one's; none before it.
  std::optional<int64_t> arrival() const { return arrival_; }
  // The bytes of datagrams that carried no packets of the stream (RTP headers and padding are not counted).
  int64_t skippedBytes() const { return skippedBytes_; }
  // Datagrams of the stream known lost: RTP's sequence gaps (those dropped here included), or for
  // bare packets, which carry no sequence numbers, those this machine dropped.
  int64_t knownLostDatagrams() const { return kind_ == DatagramKind::kRtp ? sequence_.lost() : counts_.droppedDatagrams; }
  // The packets of the stream's average datagram, at least 1.
  int64_t packetsPerDatagram() const;

 private:
  struct Sender {
    uint32_t address = 0;
    uint16_t port = 0;
    std::optional<uint32_t> ssrc;
    std::string ToString() const;
  };

  DatagramKind kind_ = DatagramKind::kForeign;
  std::optional<Sender> sender_;  // the one followed, once known
  RtpSequence sequence_;
  UdpCounts counts_;  // all but the RTP sequence's, which sequence_ keeps
  std::optional<int64_t> firstStampNs_;
  std::optional<int64_t> arrival_;
  int64_t skippedBytes_ = 0;
};
