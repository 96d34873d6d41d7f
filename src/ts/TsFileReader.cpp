#include "ts/TsFileReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>

namespace {
constexpr std::size_t kBlockSize = kPacketSize * 1024;  // 192 KB: fewer reads for the kernel's copy, still in the cache
constexpr std::size_t kTimestampedStride = 192;  // a 4-byte timestamp, then the packet
constexpr std::size_t kTimestampBytes = kTimestampedStride - kPacketSize;
constexpr std::size_t kReedSolomonStride = 204;  // the packet, then 16 parity bytes
// A block read behind the stride and packet Fill keeps.
constexpr std::size_t kBufferSize = kBlockSize + kReedSolomonStride + kPacketSize;
// Sync bytes in a row at one stride that tell a capture's packet size.
constexpr int kSyncsToTellStride = 5;

// The stride of the first run of kSyncsToTellStride sync bytes in `start`, and where it begins;
// 188 from the start when there is none (garbage, or too short to tell).
std::pair<std::size_t, std::size_t> FindStride(const uint8_t* start, std::size_t size) {
  for (std::size_t at = 0; at < size; ++at) {
    if (start[at] != kTsSync) continue;
    for (const std::size_t stride : {kPacketSize, kReedSolomonStride, kTimestampedStride}) {
      int syncs = 1;
      while (syncs < kSyncsToTellStride && at + syncs * stride < size && start[at + syncs * stride] == kTsSync) ++syncs;
      if (syncs == kSyncsToTellStride) return {stride, at};
    }
  }
  return {kPacketSize, 0};
}
}  // namespace

std::string PacketLayoutNote(std::size_t stride) {
  if (stride == kReedSolomonStride) return "204-byte packets, the 16 Reed-Solomon bytes after each passed over";
  if (stride == kTimestampedStride) return "192-byte packets, the 4-byte timestamp before each passed over";
  return {};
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
  if (end_ - at_ >= stride_ + kPacketSize || ended_ || !file_) return end_ - at_ >= kPacketSize;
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
  if (!strideKnown_ && end_ > at_) {
    strideKnown_ = true;
    std::size_t firstSync = 0;
    std::tie(stride_, firstSync) = FindStride(buffer_.get() + at_, end_ - at_);
    // A timestamped capture's first timestamp is passed over uncounted: it is no garbage.
    if (stride_ == kTimestampedStride && firstSync >= kTimestampBytes) at_ += kTimestampBytes;
  }
  return end_ - at_ >= kPacketSize;
}

std::span<const uint8_t> TsFileReader::Next() {
  while (Fill()) {
    // In step, every packet starts with a sync byte. Out of step, a sync byte counts only when the
    // next packet starts with one too, so a stray 0x47 in garbage does not swallow a real packet.
    // The last packet may stop short of the stride's extra bytes.
    const uint8_t* here = buffer_.get() + at_;
    const std::size_t left = end_ - at_;
    const bool nextVisible = left >= stride_ + kPacketSize;
    locked_ = here[0] == kTsSync && (locked_ || (nextVisible ? here[stride_] == kTsSync : left <= stride_));
    if (locked_) {
      at_ += std::min(stride_, left);
      return {here, kPacketSize};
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
