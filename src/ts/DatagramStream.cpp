#include "ts/DatagramStream.h"

#include <algorithm>
#include <cstdio>

#include "image/DevicePacket.h"
#include "ts/SourceAddress.h"

std::string DatagramStream::Sender::ToString() const {
  std::string text = Ipv4Text(address) + ":" + std::to_string(port);
  if (ssrc) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "%08X", *ssrc);
    text += " SSRC 0x" + std::string(hex);
  }
  return text;
}

UdpCounts DatagramStream::counts() const {
  UdpCounts counts = counts_;
  counts.lostDatagrams = sequence_.lost();
  counts.lateDatagrams = sequence_.late();
  counts.restartedSequences = sequence_.restarts();
  return counts;
}

int64_t DatagramStream::packetsPerDatagram() const {
  const int64_t datagrams = std::max<int64_t>(counts_.datagrams - counts_.foreignDatagrams, 1);
  return std::max<int64_t>((counts_.packets + datagrams / 2) / datagrams, 1);
}

std::span<const uint8_t> DatagramStream::Take(const ReceivedDatagram& datagram) {
  ++counts_.datagrams;
  if (datagram.dropped) counts_.droppedDatagrams = std::max<int64_t>(counts_.droppedDatagrams, *datagram.dropped);
  DatagramPackets read;
  if (datagram.length <= datagram.bytes.size()) read = ReadDatagram(datagram.bytes);  // a cut one carries none
  const Sender sender{datagram.fromAddress, datagram.fromPort, read.ssrc};
  // The first datagram of packets tells the stream's kind and its sender.
  if (kind_ == DatagramKind::kForeign && read.kind != DatagramKind::kForeign) {
    kind_ = read.kind;
    sender_ = sender;
  }
  // Another sender: another address or port, or another synchronisation source in RTP of the
  // stream's kind (the followed sender's datagrams of no packets are only foreign).
  const bool otherSender = sender_ && (sender.address != sender_->address || sender.port != sender_->port ||
                                       (read.kind == kind_ && sender.ssrc != sender_->ssrc));
  if (read.kind == DatagramKind::kForeign || read.kind != kind_ || otherSender) {
    ++counts_.foreignDatagrams;
    skippedBytes_ += static_cast<int64_t>(datagram.length);
    if (otherSender) {
      ++counts_.otherSenderDatagrams;
      if (counts_.otherSender.empty()) counts_.otherSender = sender.ToString();
    }
    return {};
  }
  if (read.sequence) sequence_.Take(*read.sequence);
  if (!firstStampNs_) firstStampNs_ = datagram.stampNs;
  // A step of the wall clock (which the kernel's stamps follow) never makes time run back; a stamp
  // far off (a clock set years away) is kept within what the ticks can count.
  const int64_t sinceFirstNs = std::clamp<int64_t>(datagram.stampNs - *firstStampNs_, 0, int64_t{1} << 57);
  arrival_ = std::max(arrival_.value_or(0), sinceFirstNs * 27 / 1000);  // 27 MHz ticks
  counts_.packets += static_cast<int64_t>(read.packets.size() / kPacketSize);
  return read.packets;
}
