#include "ts/TsFileReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "image/PsiSection.h"
#include "image/TsHeader.h"

namespace {
constexpr std::size_t kBlockSize = kPacketSize * 1024;  // 192 KB: fewer reads for the kernel's copy, still in the cache
constexpr std::size_t kTimestampedStride = 192;  // a 4-byte timestamp, then the packet
constexpr std::size_t kTimestampBytes = kTimestampedStride - kPacketSize;
constexpr std::size_t kReedSolomonStride = 204;  // the packet, then 16 parity bytes
// Packets judged ahead of a place before packets are taken to start there: enough for a PID's
// counter to show whether it runs on.
constexpr std::size_t kPacketsJudged = 32;
// Bytes kept in view out of step, and while the packet size is still sought, so that the packets
// ahead of a place can be judged.
constexpr std::size_t kLookAhead = kPacketsJudged * kReedSolomonStride;
// A block read behind the bytes Fill keeps: the look-ahead, and a timestamp more while the packets
// are sought.
constexpr std::size_t kBufferSize = kBlockSize + kLookAhead + kTimestampBytes;
// Packets in a row at one stride that tell a capture's packet size.
constexpr std::size_t kPacketsToTellStride = 5;
constexpr uint8_t kAdaptationFieldControl = 0x30;

// A sync byte whose packet is not one receivers discard: adaptation_field_control 00 is reserved,
// and a run of 0x47 bytes reads as packets with it.
bool MayStartPacket(std::span<const uint8_t> bytes, std::size_t at) {
  return at + kPacketSize <= bytes.size() && bytes[at] == kTsSync && (bytes[at + 3] & kAdaptationFieldControl) != 0;
}

// Whether `count` packets in a row at `stride` may start from `at`.
bool RunAt(std::span<const uint8_t> bytes, std::size_t at, std::size_t stride, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!MayStartPacket(bytes, at + i * stride)) return false;
  return true;
}

// How many of the packets at `stride` from `at` (up to kPacketsJudged, while they may be packets)
// read as a stream's: on the PAT or the null PID, or with a continuity counter that runs on from
// the last packet of its PID (or repeats it).
int PacketsThatMakeSense(std::span<const uint8_t> bytes, std::size_t at, std::size_t stride) {
  struct LastCounter {
    int pid;
    int counter;
  };
  std::array<LastCounter, kPacketsJudged> last{};
  std::size_t pids = 0;
  int sensible = 0;
  for (std::size_t n = 0; n < kPacketsJudged && MayStartPacket(bytes, at); ++n, at += stride) {
    const std::span<const uint8_t> p = bytes.subspan(at, kPacketSize);
    const int pid = TsPid(p);
    const int counter = p[3] & 0x0F;
    if (pid == kPatPid || pid == kNullPid) {
      ++sensible;
      continue;
    }
    const auto seen = std::find_if(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(pids),
                                   [pid](const LastCounter& l) { return l.pid == pid; });
    if (seen == last.begin() + static_cast<std::ptrdiff_t>(pids)) {
      last[pids++] = {pid, counter};
      continue;
    }
    const int next = (seen->counter + (HasPayload(p) ? 1 : 0)) & 0x0F;
    if (counter == next || counter == seen->counter) ++sensible;
    seen->counter = counter;
  }
  return sensible;
}

// A timestamp that begins with 0x47 (capture cards write such clocks for stretches of every clock
// cycle) reads as a sync byte 4 bytes before its packet's own. Where packets may start at `at` and
// 4 bytes on, the later place is taken, the packets' own when timestamps come first, unless the
// earlier one's packets make more sense.
bool LaterPhaseStartsPackets(std::span<const uint8_t> bytes, std::size_t at) {
  return RunAt(bytes, at + kTimestampBytes, kTimestampedStride, 2) &&
         PacketsThatMakeSense(bytes, at + kTimestampBytes, kTimestampedStride) >=
             PacketsThatMakeSense(bytes, at, kTimestampedStride);
}

struct Layout {
  std::size_t stride;
  std::size_t start;
};

// The first place below `searchEnd` where kPacketsToTellStride packets in a row may start at one
// stride, and that stride; none when there is none.
std::optional<Layout> FindLayout(std::span<const uint8_t> bytes, std::size_t searchEnd) {
  for (std::size_t at = 0; at < searchEnd; ++at) {
    const void* sync = std::memchr(bytes.data() + at, kTsSync, searchEnd - at);
    if (!sync) break;
    at = static_cast<std::size_t>(static_cast<const uint8_t*>(sync) - bytes.data());
    if (!MayStartPacket(bytes, at)) continue;
    for (const std::size_t stride : {kPacketSize, kReedSolomonStride, kTimestampedStride}) {
      if (!RunAt(bytes, at, stride, kPacketsToTellStride)) continue;
      if (stride == kTimestampedStride && LaterPhaseStartsPackets(bytes, at)) return Layout{stride, at + kTimestampBytes};
      return Layout{stride, at};
    }
  }
  return std::nullopt;
}
}  // namespace

std::string PacketLayoutNote(std::size_t stride) {
  if (stride == kReedSolomonStride) return "204-byte packets, the 16 Reed-Solomon bytes after each passed over";
  if (stride == kTimestampedStride) return "192-byte packets, the 4-byte timestamp before each passed over";
  return {};
}

bool IsNoTransportStream(int64_t packets, int64_t skippedBytes) {
  return packets == 0 || skippedBytes > packets * static_cast<int64_t>(kPacketSize);
}

TsFileReader::TsFileReader(const std::filesystem::path& path, std::function<bool()> afterBlock)
    : afterBlock_(std::move(afterBlock)) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    result_.error = errno;
    return;
  }
  result_ = RegularFileCheck(info);  // a FIFO is never waited on
  if (!result_) return;
  fileBytes_ = info.st_size;
  file_ = OpenStdioFile(path, "rb");
  if (!file_) {
    result_.error = errno;
    return;
  }
  buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kBufferSize);
}

bool TsFileReader::Fill() {
  // In step, the next packet and the sync byte after it are enough; out of step the packets ahead
  // are judged too.
  const std::size_t wanted = locked_ ? stride_ + kPacketSize : kLookAhead;
  while ((end_ - at_ < wanted || !layoutKnown_) && !ended_ && file_) {
    ReadBlock();
    if (!layoutKnown_) SeekLayout();
  }
  return end_ - at_ >= kPacketSize;
}

void TsFileReader::ReadBlock() {
  std::memmove(buffer_.get(), buffer_.get() + at_, end_ - at_);
  end_ -= at_;
  at_ = 0;
  // The capture as it was when opened: one a recorder still writes does not keep the preview going.
  const auto wanted = static_cast<std::size_t>(std::min<int64_t>(kBlockSize, fileBytes_ - bytesRead_));
  const std::size_t got = wanted > 0 ? std::fread(buffer_.get() + end_, 1, wanted, file_.get()) : 0;
  end_ += got;
  bytesRead_ += static_cast<int64_t>(got);
  if (got < kBlockSize) {
    ended_ = true;
    if (std::ferror(file_.get())) result_.error = EIO;
  }
  if (afterBlock_ && !afterBlock_()) {
    ended_ = true;
    end_ = at_;  // what was read is not handed out
  }
}

void TsFileReader::SeekLayout() {
  const std::span<const uint8_t> bytes(buffer_.get() + at_, end_ - at_);
  // Before the file's end, a place is judged only with the packets ahead of it in view.
  const std::size_t searchEnd = ended_ ? bytes.size() : bytes.size() - std::min(bytes.size(), kLookAhead);
  if (const std::optional<Layout> layout = FindLayout(bytes, searchEnd)) {
    // Next() takes it from here, with the packets in step there may be before that place.
    layoutKnown_ = true;
    stride_ = layout->stride;
    // A timestamped capture's first timestamp is passed over uncounted: it is no garbage.
    if (stride_ == kTimestampedStride && layout->start >= kTimestampBytes) at_ += kTimestampBytes;
  } else if (ended_) {
    layoutKnown_ = true;  // too short or too damaged to tell: 188-byte packets, found one by one
  } else {
    // Nothing there starts packets (zeros before a capture, say): passed over, and the search goes
    // on; the last bytes stay, which may be the timestamp of a packet the next block starts.
    const std::size_t passed = searchEnd - std::min(searchEnd, kTimestampBytes);
    skipped_ += static_cast<int64_t>(passed);
    at_ += passed;
  }
}

bool TsFileReader::StartsPacketsOutOfStep(std::span<const uint8_t> ahead) const {
  // The last packet of the file has none after it to confirm it, and may stop short of the
  // stride's extra bytes.
  if (ahead.size() < stride_ + kPacketSize) return ahead.size() <= stride_ && MayStartPacket(ahead, 0);
  if (!RunAt(ahead, 0, stride_, 2)) return false;
  return stride_ != kTimestampedStride || !LaterPhaseStartsPackets(ahead, 0);
}

std::span<const uint8_t> TsFileReader::Next() {
  while (Fill()) {
    // In step, every packet starts with a sync byte. Out of step, a sync byte counts only when the
    // packets ahead show it starts them, so a stray 0x47 in garbage does not swallow a real packet.
    const std::span<const uint8_t> ahead(buffer_.get() + at_, end_ - at_);
    locked_ = ahead[0] == kTsSync && (locked_ || StartsPacketsOutOfStep(ahead));
    if (locked_) {
      at_ += std::min(stride_, ahead.size());
      return ahead.first(kPacketSize);
    }
    ++at_;
    ++skipped_;
  }
  skipped_ += static_cast<int64_t>(end_ - at_);
  at_ = end_;
  return {};
}

std::span<const uint8_t> TsFileReader::NextRun() {
  const std::span<const uint8_t> first = Next();
  if (first.empty() || stride_ != kPacketSize) return first;
  // In step, Next() hands out every packet that starts with a sync byte; the last packet of a block
  // is left to it, since it reads the next block (and may be told to stop) before handing that out.
  std::size_t run = kPacketSize;
  while (end_ - at_ >= 2 * kPacketSize && buffer_[at_] == kTsSync) {
    at_ += kPacketSize;
    run += kPacketSize;
  }
  return {first.data(), run};
}
