#include "preview/PreviewMux.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>

#include "config/Pacing.h"
#include "image/ControlPackets.h"
#include "image/PsiSection.h"
#include "image/TableStream.h"
#include "preview/PacketClock.h"
#include "preview/PassedPmt.h"
#include "preview/TimedInput.h"
#include "preview/TsFields.h"

namespace {

constexpr std::size_t kPidCount = 8192;
constexpr std::size_t kPacketsPerWrite = 512;

struct RecurringTable {
  DevicePacket packet;
  int64_t interval;
  int64_t due = 0;
};

int64_t IntervalOf(int pid) {
  if (pid == kSdtPid) return kSdtIntervalTicks;
  if (pid == kNitPid) return kNitIntervalTicks;
  return kPatPmtIntervalTicks;  // the PAT and the PMTs
}

std::vector<RecurringTable> RecurringTables(const MuxConfig& cfg, int psiVersion) {
  std::vector<RecurringTable> tables;
  for (const DevicePacket& packet : BuildTableStream(cfg, psiVersion, 1))
    tables.push_back({packet, IntervalOf(TsPid(packet))});
  return tables;
}

DevicePacket NullPacket() {
  DevicePacket packet;
  packet.fill(0xFF);
  packet[0] = kTsSync;
  packet[1] = 0x1F;
  packet[2] = 0xFF;
  packet[3] = 0x10;
  return packet;
}

struct PcrWatch {
  bool adjust = false;
  bool seen = false;
  int64_t first = 0;
  int64_t lowest = 0, highest = 0;
  int64_t count = 0;

  void Measure(int64_t offset) {
    if (!seen) {
      seen = true;
      first = offset;
    }
    const int64_t deviation = PcrDistance(first, offset);
    lowest = std::min(lowest, deviation);
    highest = std::max(highest, deviation);
    ++count;
  }
};

}  // namespace

int64_t PreviewReport::Dropped() const {
  int64_t total = 0;
  for (const auto& [pid, count] : droppedPerPid) total += count;
  return total;
}

double PreviewReport::Seconds() const {
  return bitRate > 0 ? static_cast<double>(packets) * kBitsPerPacket / static_cast<double>(bitRate) : 0.0;
}

double PreviewReport::RateOf(int64_t packetCount) const {
  return packets > 0 ? static_cast<double>(bitRate) * static_cast<double>(packetCount) / static_cast<double>(packets)
                     : 0.0;
}

std::vector<int> InputsUsed(const MuxConfig& cfg) {
  std::vector<int> inputs;
  for (int input = 1; input <= kAsiInputs; ++input)
    if (!InputMapEntries(cfg, input - 1).empty()) inputs.push_back(input);
  return inputs;
}

PreviewReport RunPreview(const MuxConfig& cfg, const PreviewOptions& options,
                         const std::function<bool(std::span<const uint8_t>)>& write) {
  PreviewReport report;
  report.bitRate = BitRateFromPacing(ActivePacing(cfg));
  if (report.bitRate <= 0) {
    report.error = "the configuration has no output rate";
    return report;
  }

  struct Source {
    int input;
    std::unique_ptr<TimedInput> timed;
    std::deque<TimedPacket> waiting;
    bool ended = false;
  };
  std::vector<Source> sources;
  for (const PreviewInput& given : options.inputs) {
    auto timed = std::make_unique<TimedInput>(given.path, InputMapEntries(cfg, given.input - 1), given.constantRate);
    if (!timed->result()) {
      report.error = "input " + std::to_string(given.input) + ": " + timed->result().Reason();
      return report;
    }
    sources.push_back({given.input, std::move(timed), {}, false});
  }

  std::vector<RecurringTable> tables = RecurringTables(cfg, options.psiVersion);
  for (const PreviewInput& given : options.inputs) {
    for (int k = 0; k < StoredProgramCount(cfg); ++k) {
      const ProgramEntry& program = cfg.A.Programs[k];
      if (program.GeneratePmt != 0 || cfg.A.InputOfProgram[k] != given.input) continue;
      if (const std::optional<DevicePacket> pmt = FindPassedPmt(given.path, program))
        tables.push_back({*pmt, kPatPmtIntervalTicks});
      else
        report.notes.push_back("program " + std::to_string(program.ServiceId) + ": no PMT found on input " +
                               std::to_string(given.input) + " at PID " + std::to_string(program.PmtPid) +
                               "; none sent");
    }
  }
  std::array<PcrWatch, kPidCount> pcr{};
  std::array<bool, kPidCount> watched{};
  for (const PcrListEntry& entry : ProgramsWithPcr(cfg)) {
    if (entry.pid < 0 || entry.pid >= static_cast<int>(kPidCount)) continue;  // a record from elsewhere
    watched[static_cast<std::size_t>(entry.pid)] = true;
    pcr[static_cast<std::size_t>(entry.pid)].adjust = entry.adjust;
  }
  std::array<uint8_t, kPidCount> continuity{};
  std::array<int64_t, kPidCount> sent{};
  std::array<int64_t, kPidCount> dropped{};
  const DevicePacket nullPacket = NullPacket();

  std::vector<uint8_t> block;
  block.reserve(kPacketsPerWrite * kPacketSize);
  bool writing = true;
  // Each block written is followed by a word to the caller, who may stop the preview there.
  const auto writeBlock = [&] {
    writing = write(block);
    block.clear();
    if (writing && options.progress) {
      PreviewProgress progress;
      for (const Source& source : sources) {
        progress.inputBytesRead += source.timed->bytesRead();
        progress.inputBytesTotal += source.timed->fileBytes();
      }
      report.cancelled = !options.progress(progress);
      writing = !report.cancelled;
    }
  };
  PacketClock clock(report.bitRate);
  // The table due first; it changes only when a table is sent, so it is found again only then.
  const auto earliestTable = [&tables] {
    return std::min_element(tables.begin(), tables.end(),
                            [](const RecurringTable& a, const RecurringTable& b) { return a.due < b.due; });
  };
  auto table = earliestTable();

  while (writing && (options.durationTicks == 0 || clock.now() < options.durationTicks)) {
    const int64_t now = clock.now();
    bool allEnded = true;
    for (Source& source : sources) {
      while (!source.ended) {
        const std::optional<int64_t> arrival = source.timed->PeekArrival();
        if (!arrival) {
          source.ended = true;
          if (!source.timed->timingError().empty() && report.error.empty())
            report.error = "input " + std::to_string(source.input) + ": " + source.timed->timingError();
          break;
        }
        if (*arrival > now) break;
        source.waiting.push_back(source.timed->Take());
      }
      while (!source.waiting.empty() && now - source.waiting.front().arrival > kLongestWaitTicks) {
        ++dropped[static_cast<std::size_t>(TsPid(source.waiting.front().packet))];
        source.waiting.pop_front();
      }
      allEnded = allEnded && source.ended && source.waiting.empty();
    }
    if (allEnded || !report.error.empty()) break;

    DevicePacket packet;
    Source* earliest = nullptr;
    for (Source& source : sources)
      if (!source.waiting.empty() && (!earliest || source.waiting.front().arrival < earliest->waiting.front().arrival))
        earliest = &source;

    // Tables go first when due, so the stream stays decodable when content overflows the rate.
    if (table != tables.end() && table->due <= now) {
      packet = table->packet;
      table->due += table->interval;
      ++report.tablePackets;
      table = earliestTable();
    } else if (earliest) {
      const TimedPacket& next = earliest->waiting.front();
      packet = next.packet;
      const auto pid = static_cast<std::size_t>(TsPid(packet));
      if (watched[pid]) {
        if (std::optional<int64_t> value = ReadPcr(packet)) {
          if (pcr[pid].adjust) {
            *value += now - next.arrival;  // the time the packet waited in the multiplexer
            WritePcr(packet, *value);
          }
          pcr[pid].Measure(PcrDistance(now, *value));
        }
      }
      earliest->waiting.pop_front();
    } else {
      packet = nullPacket;
      ++report.nullPackets;
    }

    const auto pid = static_cast<std::size_t>(TsPid(packet));
    if (pid != kNullPid) {
      ++sent[pid];
      uint8_t& counter = continuity[pid];
      if (HasPayload(packet)) {
        SetContinuity(packet, counter);
        counter = static_cast<uint8_t>((counter + 1) & 0x0F);
      } else {
        SetContinuity(packet, counter + 15);  // a packet without payload repeats the last counter
      }
    }
    block.insert(block.end(), packet.begin(), packet.end());
    if (block.size() == block.capacity()) writeBlock();
    ++report.packets;
    clock.Advance();
  }
  if (writing && !block.empty()) writeBlock();

  for (std::size_t pid = 0; pid < kPidCount; ++pid) {
    if (sent[pid] > 0 && pid != kNullPid) report.packetsPerPid[static_cast<int>(pid)] = sent[pid];
    if (dropped[pid] > 0) report.droppedPerPid[static_cast<int>(pid)] = dropped[pid];
    if (watched[pid])
      report.pcrPerPid[static_cast<int>(pid)] = {pcr[pid].count, (pcr[pid].highest - pcr[pid].lowest) / 2};
  }
  for (const Source& source : sources) report.skippedBytesPerInput[source.input] = source.timed->skippedBytes();
  return report;
}
