#include "link/Utiltrp.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "image/DevicePacket.h"
#include "image/ImageParser.h"
#include "link/ReceiveRing.h"
#include "link/Ser350.h"
#include "sys/AtomicFile.h"
#include "sys/StdioFile.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kCommandRepeats = 5;  // at the start of a load or a read-back
constexpr auto kDrainPoll = 10ms;
constexpr auto kLoadPause = 1000ms;   // the device gets ready for the image meanwhile
constexpr auto kPauseSlice = 10ms;    // the pause is slept in slices so the window can repaint
constexpr auto kReadBackPoll = 5ms;
constexpr int kReadBackEmptyPolls = 300;  // about 1.5 s of silence ends a read-back
constexpr long kLargestComparedFile = 32000;
constexpr std::size_t kCompareBufferSlack = 10;

// The header's 16-bit size field bounds an image, so a play-back that goes on longer without a
// header is no cycle of a stored image: the read-back gives up instead of recording for ever.
constexpr int kLongestCyclePackets = 0xFFFF / static_cast<int>(kPacketSize);
// A drain that keeps finding packets for as long as the line takes to bring a full ring and a
// whole cycle is facing a device that does not stop; it gives up rather than block the window.
constexpr double kLineBytesPerMs = 150.0;  // 1,500,000 baud, ten bits a byte
constexpr int kLongestDrainPolls =
    static_cast<int>((kReceiveRingSlots + kLongestCyclePackets) * kPacketSize / kLineBytesPerMs /
                     static_cast<double>(kDrainPoll.count())) +
    1;

void SendRepeated(SerialLink& link, const DevicePacket& packet, int times) {
  for (int i = 0; i < times; ++i) link.SendPacket(packet);
}

// Tells the caller where the operation stands, once per poll, sleep slice and packet.
class Progress {
 public:
  Progress(const TransferProgressFn& fn, TransferPhase phase, int total = 0)
      : fn_(fn), state_{phase, 0, total} {}
  void Report() const {
    if (fn_) fn_(state_);
  }
  void PacketDone() {
    ++state_.packetsDone;
    Report();
  }
  void Sleep(std::chrono::milliseconds duration) const {
    const auto end = Clock::now() + duration;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      Report();
      std::this_thread::sleep_for(std::min<Clock::duration>(kPauseSlice, end - now));
    }
    Report();
  }

 private:
  const TransferProgressFn& fn_;
  TransferProgress state_;
};

// Stops the device and discards what arrives until a poll finds the ring empty and no bytes waiting
// in the port's driver. Each poll takes
// every packet waiting, so the packets already on the line when the stop went out cost no poll
// each; the drain still ends at the first poll after the device has fallen silent.
void Drain(SerialLink& link, const Progress& progress) {
  link.SendPacket(CommandPacket(CommandAction::Stop));
  DevicePacket discarded;
  for (int poll = 0; poll < kLongestDrainPolls; ++poll) {
    progress.Sleep(kDrainPoll);
    // Bytes still in the driver are packets the reader has not framed yet, not a silent line.
    if (!link.TakePacket(discarded) && link.BytesWaiting() == 0) return;
    while (link.TakePacket(discarded)) {
    }
  }
}

// The next packet of a read-back; false after 300 attempts in a row found the ring empty.
bool WaitForPacket(SerialLink& link, DevicePacket& packet, const Progress& progress) {
  for (int empty = 0;;) {
    if (link.TakePacket(packet)) return true;
    if (++empty == kReadBackEmptyPolls) return false;
    progress.Sleep(kReadBackPoll);
  }
}

// Takes a play-back from the ring cycle by cycle. A cycle runs from a header packet up to (not
// including) the next one, which starts the cycle after it; packets before the first header (the
// tail of an earlier cycle) are skipped.
class CycleReader {
 public:
  CycleReader(SerialLink& link, Progress& progress) : link_(link), progress_(progress) {}

  // The next cycle into `cycle`; TimedOut, with what arrived, when the device falls silent or plays
  // longer than a stored image can be without a header.
  ReceiveResult Next(std::vector<DevicePacket>& cycle) {
    cycle.clear();
    DevicePacket packet;
    if (nextHeader_) {
      packet = *nextHeader_;
      nextHeader_.reset();
    } else if (!SkipToHeader(packet)) {
      return ReceiveResult::TimedOut;
    }
    for (;;) {
      if (cycle.size() == static_cast<std::size_t>(kLongestCyclePackets)) return ReceiveResult::TimedOut;
      cycle.push_back(packet);
      progress_.PacketDone();
      if (!WaitForPacket(link_, packet, progress_)) return ReceiveResult::TimedOut;
      if (IsControlPacket(packet.data(), ControlType::Header)) {
        nextHeader_ = packet;
        return ReceiveResult::Received;
      }
    }
  }

 private:
  bool SkipToHeader(DevicePacket& packet) {
    for (int skipped = 0; skipped <= kLongestCyclePackets; ++skipped) {
      if (!WaitForPacket(link_, packet, progress_)) return false;
      if (IsControlPacket(packet.data(), ControlType::Header)) return true;
    }
    return false;
  }

  SerialLink& link_;
  Progress& progress_;
  std::optional<DevicePacket> nextHeader_;  // the header that ended the last cycle
};

// The device repeats its play-back, so a line that damages a cycle now and then still brings two
// equal cycles in a row among this many; one that damages every cycle never does.
constexpr int kPlayBackCyclesRead = 4;

// Send's cycle: the first whole one, which Send then compares with the image it loaded.
ReceiveResult FirstCycle(CycleReader& reader, std::vector<DevicePacket>& cycle) { return reader.Next(cycle); }

// Get's cycle: one that the cycle after it repeats byte for byte and whose tables hold their CRCs.
// The control packets carry no CRC, so only the repetition shows that the line left them whole.
ReceiveResult ConfirmedCycle(CycleReader& reader, std::vector<DevicePacket>& cycle) {
  std::vector<DevicePacket> previous;
  for (int read = 0; read < kPlayBackCyclesRead; ++read) {
    if (const ReceiveResult result = reader.Next(cycle); result != ReceiveResult::Received) return result;
    if (cycle == previous)
      return TableSectionsIntact(PacketBytes(cycle)) ? ReceiveResult::Received : ReceiveResult::Damaged;
    previous.swap(cycle);
  }
  return ReceiveResult::Damaged;
}

// Drains, commands a play-back, records what `take` makes of it into `readBack` and drains again.
// The file replaces the previous read-back only once it is written whole; after a time-out it holds
// what arrived, after damage it stays as it was.
using TakeCycle = ReceiveResult (*)(CycleReader& reader, std::vector<DevicePacket>& cycle);
ReceiveResult PlayBackInto(SerialLink& link, const std::filesystem::path& readBack,
                           const TransferProgressFn& progressFn, TakeCycle take) {
  Progress progress(progressFn, TransferPhase::PlayingBack);
  Drain(link, progress);
  ReceiveResult result = ReceiveResult::ReadBackNotCreated;
  if (AtomicFileWriter file(readBack); file.result()) {
    SendRepeated(link, CommandPacket(CommandAction::PlayBack), kCommandRepeats);
    CycleReader reader(link, progress);
    std::vector<DevicePacket> cycle;
    result = take(reader, cycle);
    if (result != ReceiveResult::Damaged && !(file.Write(PacketBytes(cycle)) && file.Commit()))
      result = ReceiveResult::ReadBackNotCreated;
  }
  Drain(link, progress);
  return result;
}

std::unique_ptr<uint8_t[]> TryAllocate(std::size_t size) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

}  // namespace

void DrainInput(SerialLink& link, const TransferProgressFn& progress) {
  Drain(link, Progress(progress, TransferPhase::Loading));
}

SendResult SendImageFile(SerialLink& link, const std::filesystem::path& image, const TransferProgressFn& progressFn) {
  const StdioFile file = OpenStdioFile(image, "rb");
  if (!file) {
    DrainInput(link, progressFn);
    return SendResult::ImageNotReadable;
  }
  const long size = StdioFileSize(file.get());
  Progress progress(progressFn, TransferPhase::Loading,
                    size > 0 ? static_cast<int>(size / static_cast<long>(kPacketSize)) : 0);
  SendRepeated(link, CommandPacket(CommandAction::Stop), kCommandRepeats);
  Drain(link, progress);
  link.SendPacket(ControlPacket(ControlType::Load));
  progress.Sleep(kLoadPause);

  DevicePacket packet;
  while (std::fread(packet.data(), 1, kPacketSize, file.get()) == kPacketSize) {
    link.SendPacket(packet);
    progress.PacketDone();
  }
  Drain(link, progress);
  return SendResult::Sent;
}

ReceiveResult ReceiveImageFile(SerialLink& link, const std::filesystem::path& readBack,
                               const TransferProgressFn& progress) {
  return PlayBackInto(link, readBack, progress, FirstCycle);
}

ReceiveResult ReceiveConfirmedImageFile(SerialLink& link, const std::filesystem::path& readBack,
                                        const TransferProgressFn& progress) {
  return PlayBackInto(link, readBack, progress, ConfirmedCycle);
}

CompareResult CompareImageFiles(const std::filesystem::path& a, const std::filesystem::path& b) {
  const StdioFile fileA = OpenStdioFile(a, "rb");
  if (!fileA) return CompareResult::FirstNotReadable;
  const StdioFile fileB = OpenStdioFile(b, "rb");
  if (!fileB) return CompareResult::SecondNotReadable;
  const long size = StdioFileSize(fileA.get());
  if (size != StdioFileSize(fileB.get())) return CompareResult::SizesDiffer;
  if (size > kLargestComparedFile) return CompareResult::TooLarge;
  const auto length = static_cast<std::size_t>(std::max(size, 0L));
  const auto bufferA = TryAllocate(length + kCompareBufferSlack);
  if (!bufferA) return CompareResult::NoMemoryFirst;
  const auto bufferB = TryAllocate(length + kCompareBufferSlack);
  if (!bufferB) return CompareResult::NoMemorySecond;
  const std::size_t gotA = std::fread(bufferA.get(), 1, length, fileA.get());
  const std::size_t gotB = std::fread(bufferB.get(), 1, length, fileB.get());
  if (gotA != length || gotB != length) return CompareResult::ContentsDiffer;
  return std::memcmp(bufferA.get(), bufferB.get(), length) == 0 ? CompareResult::Equal : CompareResult::ContentsDiffer;
}

TransferResult TransferImage(SerialLink& link, const std::filesystem::path& image,
                             const std::filesystem::path& readBack, const TransferProgressFn& progress) {
  TransferResult result = TransferResultOf(SendImageFile(link, image, progress));
  if (!link.IsConnected()) result = TransferResult::LinkDown;
  if (result == TransferResult::Ok) {
    result = TransferResultOf(ReceiveImageFile(link, readBack, progress));
    if (!link.IsConnected()) result = TransferResult::LinkDown;
  }
  if (result != TransferResult::Ok) return result;
  Progress(progress, TransferPhase::Verifying).Report();
  return TransferResultOf(CompareImageFiles(image, readBack));
}
