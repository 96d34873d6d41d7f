#include "preview/TsFileReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {
constexpr std::size_t kBlockSize = kPacketSize * 1024;
// A block read behind the two packets Fill keeps.
constexpr std::size_t kBufferSize = kBlockSize + 2 * kPacketSize;
}  // namespace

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
  if (end_ - at_ >= 2 * kPacketSize || ended_ || !file_) return end_ - at_ >= kPacketSize;
  std::memmove(buffer_.get(), buffer_.get() + at_, end_ - at_);
  end_ -= at_;
  at_ = 0;
  const std::size_t got = std::fread(buffer_.get() + end_, 1, kBlockSize, file_.get());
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
  return end_ - at_ >= kPacketSize;
}

std::span<const uint8_t> TsFileReader::Next() {
  while (Fill()) {
    // In step, every packet starts with a sync byte. Out of step, a sync byte counts only when the
    // next packet starts with one too, so a stray 0x47 in garbage does not swallow a real packet.
    const uint8_t* here = buffer_.get() + at_;
    const bool nextVisible = end_ - at_ >= 2 * kPacketSize;
    locked_ =
        here[0] == kTsSync && (locked_ || (nextVisible ? here[kPacketSize] == kTsSync : at_ + kPacketSize == end_));
    if (locked_) {
      at_ += kPacketSize;
      return {here, kPacketSize};
    }
    ++at_;
    ++skipped_;
  }
  skipped_ += static_cast<int64_t>(end_ - at_);
  at_ = end_;
  return {};
}
