#pragma once
// Reads a capture as whole 188-byte packets, a block at a time: bytes that do not start a packet
// (garbage, a cut packet) are skipped until packets start again and counted. A packet is handed out
// in place, in the reader's own block, so the ones a preview does not select are never copied.
// Captures of 204-byte packets (16 Reed-Solomon bytes after each, as ASI cards record) and of
// 192-byte packets (a 4-byte timestamp before each) are told from where their packets first run at
// one stride, however far into the file, and read the same way, the extra bytes passed over.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "image/DevicePacket.h"
#include "sys/FileResult.h"
#include "sys/StdioFile.h"

// How a capture of this stride was read, for the summary ("204-byte packets, ..."); empty for
// plain 188-byte packets.
std::string PacketLayoutNote(std::size_t stride);

// Whether what a capture gave is no transport stream: no packet, or more bytes passed over than
// found in packets (noise, or a file of another kind with sync bytes in it by chance).
bool IsNoTransportStream(int64_t packets, int64_t skippedBytes);

class TsFileReader {
 public:
  // `afterBlock`, when given, is asked after each block read whether to go on; false ends the
  // capture there, as its end would.
  explicit TsFileReader(const std::filesystem::path& path, std::function<bool()> afterBlock = {});
  // Why the file could not be opened, or a read failed; ok() otherwise.
  const FileResult& result() const { return result_; }
  // The next packet, valid until the next call; empty at the end of the file or after a read error.
  std::span<const uint8_t> Next();
  // Next() and the packets in step right behind it that the block already holds, as one span of
  // whole 188-byte packets (one packet at other strides): the same packets Next() would give one by
  // one, no byte skipped between them, valid until the next call.
  std::span<const uint8_t> NextRun();
  int64_t skippedBytes() const { return skipped_; }
  int64_t bytesRead() const { return bytesRead_; }  // from the file so far, whether taken yet or not
  int64_t fileBytes() const { return fileBytes_; }  // the file's size when opened
  // From one packet's sync byte to the next: 188, 204 or 192, known once the first packet is given.
  std::size_t packetStride() const { return stride_; }

 private:
  // Keeps what Next() needs in the buffer while the file lasts (in step a packet and the sync byte
  // after it, out of step the packets ahead); false below a packet.
  bool Fill();
  void ReadBlock();
  // Looks for where the packets start and their stride in what the buffer holds; bytes before that
  // place are passed over, and so are bytes that no packets start in while the file goes on.
  void SeekLayout();
  // Whether packets start at the first of `ahead`, out of step: this packet and the next may be
  // packets, and for timestamped packets this is their phase.
  bool StartsPacketsOutOfStep(std::span<const uint8_t> ahead) const;

  StdioFile file_;
  std::function<bool()> afterBlock_;
  FileResult result_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::size_t at_ = 0;   // the next byte to look at
  std::size_t end_ = 0;  // the end of what the buffer holds
  std::size_t stride_ = kPacketSize;
  bool layoutKnown_ = false;
  bool ended_ = false;
  bool locked_ = false;  // the last packet ended where a sync byte followed
  int64_t skipped_ = 0;
  int64_t bytesRead_ = 0;
  int64_t fileBytes_ = 0;
};
