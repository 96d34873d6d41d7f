#include "ts/UdpPacketSource.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image/DevicePacket.h"

namespace {
constexpr std::size_t kBatchDatagrams = 64;
// Room for 7 packets behind an RTP header with CSRCs and an extension; a longer datagram arrives
// cut (MSG_TRUNC) and is passed over as foreign.
constexpr std::size_t kDatagramRoom = 2048;

// "5 s", "0.3 s", "1.25 s".
std::string Seconds(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text + " s";
}

std::string Mebibytes(int bytes) {
  if (bytes >= 1 << 20 && bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes >> 10) + " KiB";
}

// "12 datagrams that carried no transport-stream packets, 40 from another sender, 127.0.0.2:5000".
std::string ForeignText(const UdpCounts& counts) {
  const int64_t empty = counts.foreignDatagrams - counts.otherSenderDatagrams;
  std::string text;
  if (empty > 0) text = std::to_string(empty) + " datagrams that carried no transport-stream packets";
  if (counts.otherSenderDatagrams > 0)
    text += (text.empty() ? "" : ", ") + std::to_string(counts.otherSenderDatagrams) + " datagrams from another sender, " + counts.otherSender;
  return text;
}

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

sockaddr_in SocketAddress(uint32_t address, uint16_t port) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_addr.s_addr = htonl(address);
  socketAddress.sin_port = htons(port);
  return socketAddress;
}
}  // namespace

// The kernel's receive buffers for one recvmmsg call, with room for each datagram's timestamp and
// drop count.
struct UdpPacketSource::Batch {
  std::array<std::array<uint8_t, kDatagramRoom>, kBatchDatagrams> datagrams;
  static constexpr std::size_t kControlRoom = CMSG_SPACE(sizeof(timespec)) + CMSG_SPACE(sizeof(uint32_t));
  std::array<std::array<uint8_t, kControlRoom>, kBatchDatagrams> controls;
  std::array<sockaddr_in, kBatchDatagrams> senders;
  std::array<iovec, kBatchDatagrams> vectors;
  std::array<mmsghdr, kBatchDatagrams> headers;
  int64_t receivedNs = 0;  // the clock right after the call, for datagrams without a timestamp

  void Reset() {
    for (std::size_t i = 0; i < kBatchDatagrams; ++i) {
      vectors[i] = {datagrams[i].data(), datagrams[i].size()};
      headers[i] = {};
      senders[i] = {};
      headers[i].msg_hdr.msg_name = &senders[i];
      headers[i].msg_hdr.msg_namelen = sizeof senders[i];
      headers[i].msg_hdr.msg_iov = &vectors[i];
      headers[i].msg_hdr.msg_iovlen = 1;
      headers[i].msg_hdr.msg_control = controls[i].data();
      headers[i].msg_hdr.msg_controllen = controls[i].size();
    }
  }

  // What the kernel told beside a datagram: its receive time, and how many datagrams the socket
  // had dropped for want of room when it was queued (told once there are any).
  struct Controls {
    int64_t stampNs = 0;
    std::optional<uint32_t> dropped;
  };
  Controls Read(std::size_t index) {
    Controls read{receivedNs, std::nullopt};
    msghdr& header = headers[index].msg_hdr;
    for (cmsghdr* control = CMSG_FIRSTHDR(&header); control; control = CMSG_NXTHDR(&header, control)) {
      if (control->cmsg_level != SOL_SOCKET) continue;
      if (control->cmsg_type == SCM_TIMESTAMPNS) {
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(control), sizeof stamp);
        read.stampNs = int64_t{stamp.tv_sec} * 1'000'000'000 + stamp.tv_nsec;
      } else if (control->cmsg_type == SO_RXQ_OVFL) {
        uint32_t dropped = 0;
        std::memcpy(&dropped, CMSG_DATA(control), sizeof dropped);
        read.dropped = dropped;
      }
    }
    return read;
  }
};

UdpPacketSource::UdpPacketSource(const SourceAddress& address, LiveSourceOptions options)
    : name_(address.ToString()), options_(options), batch_(std::make_unique<Batch>()) {
  if (options_.duration.count() > 0) end_.emplace(options_.duration);
  lastPackets_ = PollDeadline::Clock::now();
  if (!Open(address)) socket_.reset();
}

UdpPacketSource::~UdpPacketSource() = default;

bool UdpPacketSource::Fail(const char* what) {
  const int failure = errno;  // before anything below can change it
  error_ = name_ + ": " + what + ": " + std::strerror(failure);
  return false;
}

bool UdpPacketSource::Open(const SourceAddress& address) {
  if (wake_.fd() < 0) return Fail("cannot make the stop event");
  socket_.reset(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket_.get() < 0) return Fail("cannot open a UDP socket");
  const int on = 1;
  // Several readers of one group each get its datagrams; readers of one unicast port would split them.
  if (address.multicast()) setsockopt(socket_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(socket_.get(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);  // without it, the clock after recvmmsg
  setsockopt(socket_.get(), SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);     // the datagrams dropped here

  // Past net.core.rmem_max only with CAP_NET_ADMIN (SO_RCVBUFFORCE); Linux reports twice what it keeps.
  const int wanted = options_.receiveBufferBytes;
  if (setsockopt(socket_.get(), SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0)
    setsockopt(socket_.get(), SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted);
  int granted = 0;
  socklen_t grantedSize = sizeof granted;
  getsockopt(socket_.get(), SOL_SOCKET, SO_RCVBUF, &granted, &grantedSize);
  receiveBuffer_ = granted / 2;
  if (receiveBuffer_ < wanted)
    receiveBufferNote_ = name_ + ": the kernel granted a receive buffer of " + Mebibytes(receiveBuffer_) + " of the " +
                         Mebibytes(wanted) + " asked, so a burst may be lost while the reader is busy; raise the limit with 'sysctl -w net.core.rmem_max=" +
                         std::to_string(wanted) + "' (as root)";

  // A multicast socket is bound to its group, so it hears that group's datagrams only.
  const sockaddr_in local = SocketAddress(address.address, address.port);
  if (bind(socket_.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    if (errno != EADDRINUSE || address.multicast()) return Fail("cannot listen there");
    error_ = name_ + " is being read by another program";
    return false;
  }
  sockaddr_in bound{};
  socklen_t boundSize = sizeof bound;
  getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&bound), &boundSize);
  localPort_ = ntohs(bound.sin_port);
  if (address.port == 0) {  // the kernel chose: messages name the port that was bound
    SourceAddress chosen = address;
    chosen.port = localPort_;
    name_ = chosen.ToString();
  }

  if (!address.multicast()) return true;
  const in_addr group{htonl(address.address)};
  const in_addr interface{htonl(address.interface.value_or(INADDR_ANY))};
  int joined = 0;
  if (address.source) {
    ip_mreq_source request{};
    request.imr_multiaddr = group;
    request.imr_interface = interface;
    request.imr_sourceaddr.s_addr = htonl(*address.source);
    joined = setsockopt(socket_.get(), IPPROTO_IP, IP_ADD_SOURCE_MEMBERSHIP, &request, sizeof request);
  } else {
    const ip_mreq request{group, interface};
    joined = setsockopt(socket_.get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
  }
  if (joined != 0) return Fail("cannot join the multicast group (is there a route to it, or an ?interface= to give?)");
  return true;
}

std::span<const uint8_t> UdpPacketSource::Next() {
  for (;;) {
    if (!packets_.empty()) {
      const auto packet = packets_.first(kPacketSize);
      packets_ = packets_.subspan(kPacketSize);
      return packet;
    }
    if (batchAt_ < batchSize_) {
      TakeDatagram(batchAt_++);
      continue;
    }
    if (!Receive()) return {};
  }
}

void UdpPacketSource::TakeDatagram(std::size_t index) {
  const mmsghdr& header = batch_->headers[index];
  const Batch::Controls controls = batch_->Read(index);
  const sockaddr_in& from = batch_->senders[index];
  const ReceivedDatagram datagram{{batch_->datagrams[index].data(), std::min<std::size_t>(header.msg_len, kDatagramRoom)},
                                  header.msg_len, ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), controls.stampNs,
                                  controls.dropped};
  packets_ = stream_.Take(datagram);
  if (!packets_.empty()) lastPackets_ = PollDeadline::Clock::now();
}

void UdpPacketSource::ReportSilence(std::chrono::milliseconds silence) {
  error_ = "no packets from " + name_ + " for " + Seconds(silence);
  const UdpCounts counts = stream_.counts();
  if (counts.foreignDatagrams > 0) error_ += " (" + ForeignText(counts) + ")";
}

bool UdpPacketSource::Receive() {
  batchSize_ = batchAt_ = 0;
  if (ended_ || socket_.get() < 0 || !error_.empty()) return false;
  for (;;) {
    const auto now = PollDeadline::Clock::now();
    const bool watchSilence = options_.silence.count() > 0;
    if (end_ && now >= end_->end()) {
      ended_ = true;
      // A time limit shorter than the silence allowed still never ends a source quietly empty.
      if (watchSilence && stream_.counts().packets == 0) ReportSilence(options_.duration);
      return false;
    }
    std::optional<PollDeadline> silenceEnd;
    if (watchSilence) {
      silenceEnd.emplace(lastPackets_ + options_.silence);
      if (now >= silenceEnd->end()) {
        ReportSilence(options_.silence);
        return false;
      }
    }
    int timeoutMs = -1;
    for (const auto& deadline : {end_, silenceEnd})
      if (deadline) timeoutMs = timeoutMs < 0 ? deadline->RemainingMs() : std::min(timeoutMs, deadline->RemainingMs());

    std::array<pollfd, 3> waits{{{socket_.get(), POLLIN, 0}, {wake_.fd(), POLLIN, 0}, {-1, POLLIN, 0}}};
    if (options_.stop) waits[2].fd = options_.stop->fd();  // poll passes over a negative descriptor
    const int ready = poll(waits.data(), waits.size(), timeoutMs);
    if (ready < 0 && errno != EINTR) return Fail("waiting for datagrams failed");
    if (ready <= 0) continue;  // a time limit, checked above, or a signal
    if (waits[1].revents || waits[2].revents) {
      ended_ = true;
      return false;
    }
    batch_->Reset();
    // MSG_TRUNC: a cut datagram's length is its whole length, so the bytes passed over are all counted.
    const int got = recvmmsg(socket_.get(), batch_->headers.data(), kBatchDatagrams, MSG_DONTWAIT | MSG_TRUNC, nullptr);
    batch_->receivedNs = MonotonicNs();
    if (got > 0) {
      batchSize_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Fail("reading datagrams failed");
  }
}
