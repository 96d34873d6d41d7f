#include "preview/TsFileReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t kBlockSize = kPacketSize * 1024;
}

TsFileReader::TsFileReader(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    result_.error = errno;
    return;
  }
  result_ = RegularFileCheck(info);  // a FIFO is never waited on
  if (!result_) return;
  fileBytes_ = info.st_size;
  file_ = OpenStdioFile(path, "rb");
  if (!file_) result_.error = errno;
}

bool TsFileReader::Fill() {
  if (buffer_.size() - at_ >= 2 * kPacketSize || ended_ || !file_) return buffer_.size() - at_ >= kPacketSize;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(at_));
  at_ = 0;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kBlockSize);
  const std::size_t got = std::fread(buffer_.data() + kept, 1, kBlockSize, file_.get());
  buffer_.resize(kept + got);
  bytesRead_ += static_cast<int64_t>(got);
  if (got < kBlockSize) {
    ended_ = true;
    if (std::ferror(file_.get())) result_.error = EIO;
  }
  return buffer_.size() >= kPacketSize;
}

bool TsFileReader::Next(DevicePacket& packet) {
  while (Fill()) {
    // In step, every packet starts with a sync byte. Out of step, a sync byte counts only when the
    // next packet starts with one too, so a stray 0x47 in garbage does not swallow a real packet.
    const bool nextVisible = buffer_.size() - at_ >= 2 * kPacketSize;
    locked_ = buffer_[at_] == kTsSync &&
              (locked_ || (nextVisible ? buffer_[at_ + kPacketSize] == kTsSync : at_ + kPacketSize == buffer_.size()));
    if (locked_) {
      std::memcpy(packet.data(), buffer_.data() + at_, kPacketSize);
      at_ += kPacketSize;
      return true;
    }
    ++at_;
    ++skipped_;
  }
  skipped_ += static_cast<int64_t>(buffer_.size() - at_);
  at_ = buffer_.size();
  return false;
}
