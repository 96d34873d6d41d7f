#pragma once
// Reads a capture as whole 188-byte packets, a block at a time: bytes that do not start a packet
// (garbage, a cut packet) are skipped until a sync byte and counted. A packet is handed out in
// place, in the reader's own block, so the ones a preview does not select are never copied.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "image/DevicePacket.h"
#include "sys/FileResult.h"
#include "sys/StdioFile.h"

class TsFileReader {
 public:
  // `afterBlock`, when given, is asked after each block read whether to go on; false ends the
  // capture there, as its end would.
  explicit TsFileReader(const std::filesystem::path& path, std::function<bool()> afterBlock = {});
  // Why the file could not be opened, or a read failed; ok() otherwise.
  const FileResult& result() const { return result_; }
  // The next packet, valid until the next call; empty at the end of the file or after a read error.
  std::span<const uint8_t> Next();
  int64_t skippedBytes() const { return skipped_; }
  int64_t bytesRead() const { return bytesRead_; }  // from the file so far, whether taken yet or not
  int64_t fileBytes() const { return fileBytes_; }  // the file's size when opened

 private:
  bool Fill();  // keeps two packets in the buffer while the file lasts; false below one

  StdioFile file_;
  std::function<bool()> afterBlock_;
  FileResult result_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::size_t at_ = 0;   // the next byte to look at
  std::size_t end_ = 0;  // the end of what the buffer holds
  bool ended_ = false;
  bool locked_ = false;  // the last packet ended where a sync byte followed
  int64_t skipped_ = 0;
  int64_t bytesRead_ = 0;
  int64_t fileBytes_ = 0;
};
