#include "preview/PreviewMux.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "config/Cp1252.h"
#include "config/Pacing.h"
#include "image/ControlPackets.h"
#include "image/PsiSection.h"
#include "image/TableStream.h"
#include "image/TsHeader.h"
#include "ts/PacketClock.h"
#include "preview/PassedPmt.h"
#include "preview/TimedInput.h"
#include "ts/TsFields.h"

namespace {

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
  StartTablePacket(packet, kNullPid, false);  // stuffing after a payload-only header
  return packet;
}

// The spread of (PCR - output position) over a PCR PID, measured run by run: a clock discontinuity
// moves every later PCR at once, which is the capture's doing and no inaccuracy.
struct PcrWatch {
  bool adjust = false;
  bool seen = false;
  int64_t lastPcr = 0;
  int64_t first = 0;  // the run's first offset
  int64_t lowest = 0, highest = 0;
  int64_t widestSpread = 0;  // of the runs before this one
  int64_t count = 0;

  void Measure(int64_t pcr, int64_t offset) {
    if (!seen || !PcrContinues(lastPcr, pcr)) {
      widestSpread = Spread();
      seen = true;
      first = offset;
      lowest = highest = 0;
    }
    lastPcr = pcr;
    const int64_t deviation = PcrDistance(first, offset);
    lowest = std::min(lowest, deviation);
    highest = std::max(highest, deviation);
    ++count;
  }
  int64_t Spread() const { return std::max(widestSpread, highest - lowest); }
};

// The multiplexer of the model: one output slot at a time, the tables first when due, else the
// input packet that arrived first, else a null packet; counters and PCRs rewritten on the way out.
class OutputMux {
 public:
  OutputMux(const MuxConfig& cfg, std::vector<RecurringTable> tables, PreviewReport& report)
      : tables_(std::move(tables)), report_(report), clock_(report.bitRate), nullPacket_(NullPacket()) {
    for (const PcrListEntry& entry : ProgramsWithPcr(cfg)) {
      if (entry.pid < 0 || entry.pid >= static_cast<int>(kPidCount)) continue;  // a record from elsewhere
      int16_t& watch = watchOf_[static_cast<std::size_t>(entry.pid)];
      if (watch < 0) {
        watch = static_cast<int16_t>(watches_.size());
        watches_.push_back({entry.pid, {}});
      }
      watches_[static_cast<std::size_t>(watch)].second.adjust = entry.adjust;
    }
    table_ = EarliestTable();
  }

  struct Source {
    int input;
    std::unique_ptr<TimedInput> timed;
    bool ended = false;
  };

  int64_t now() const { return clock_.now(); }

  // Fills `out` with the packet of the next slot; false once every input has ended or one failed.
  bool NextSlot(std::vector<Source>& sources, uint8_t* out) {
    const int64_t now = clock_.now();
    if (now < quietUntil_) {
      SendNull(out);
      return true;
    }
    const TimedPacket* earliest = nullptr;
    TimedInput* from = nullptr;
    bool allEnded = true;
    for (Source& source : sources) {
      const TimedPacket* next = source.ended ? nullptr : DueOrLater(source, now);
      allEnded = allEnded && source.ended;
      if (next && next->arrival <= now && (!earliest || next->arrival < earliest->arrival)) {
        earliest = next;
        from = source.timed.get();
      }
    }
    if (allEnded || !report_.error.empty()) return false;

    // Tables go first when due, so the stream stays decodable when content overflows the rate.
    if (table_ != tables_.end() && table_->due <= now) {
      std::memcpy(out, table_->packet.data(), kPacketSize);
      table_->due += table_->interval;
      ++report_.tablePackets;
      table_ = EarliestTable();
    } else if (earliest) {
      std::memcpy(out, earliest->packet.data(), kPacketSize);
      RestampAndMeasurePcr({out, kPacketSize}, now - earliest->arrival);
      from->Pop();
    } else {
      // Nothing is due before the first of the inputs' next packets and the next table, so the
      // slots until then are null packets without looking again.
      quietUntil_ = table_ != tables_.end() ? table_->due : std::numeric_limits<int64_t>::max();
      for (Source& source : sources)
        if (!source.ended) quietUntil_ = std::min(quietUntil_, source.timed->Peek()->arrival);
      SendNull(out);
      return true;
    }
    CountAndNumber({out, kPacketSize});
    ++report_.packets;
    clock_.Advance();
    return true;
  }

  void Finish(const std::vector<Source>& sources) {
    for (std::size_t pid = 0; pid < kPidCount; ++pid) {
      if (sent_[pid] > 0 && pid != kNullPid) report_.packetsPerPid[static_cast<int>(pid)] = sent_[pid];
      if (dropped_[pid] > 0) report_.droppedPerPid[static_cast<int>(pid)] = dropped_[pid];
    }
    for (const auto& [pid, watch] : watches_) report_.pcrPerPid[pid] = {watch.count, watch.Spread() / 2};
    for (const Source& source : sources) {
      report_.skippedBytesPerInput[source.input] = source.timed->skippedBytes();
      if (const std::string layout = PacketLayoutNote(source.timed->packetStride()); !layout.empty())
        report_.notes.push_back("input " + std::to_string(source.input) + " was read as " + layout);
    }
  }

 private:
  static std::array<int16_t, kPidCount> UnwatchedPids() {
    std::array<int16_t, kPidCount> none;
    none.fill(-1);
    return none;
  }
  PcrWatch* WatchOf(std::size_t pid) {
    return watchOf_[pid] < 0 ? nullptr : &watches_[static_cast<std::size_t>(watchOf_[pid])].second;
  }

  void SendNull(uint8_t* out) {
    std::memcpy(out, nullPacket_.data(), kPacketSize);
    ++report_.nullPackets;
    ++report_.packets;
    clock_.Advance();
  }

  // The source's first packet once those that waited too long are dropped; null when it has ended.
  const TimedPacket* DueOrLater(Source& source, int64_t now) {
    const TimedPacket* next = source.timed->Peek();
    while (next && now - next->arrival > kLongestWaitTicks) {
      ++dropped_[static_cast<std::size_t>(TsPid(next->packet))];
      source.timed->Pop();
      next = source.timed->Peek();
    }
    if (!next) {
      source.ended = true;
      if (!source.timed->error().empty() && report_.error.empty() && !report_.cancelled)
        report_.error = "input " + std::to_string(source.input) + ": " + source.timed->error();
    }
    return next;
  }

  void RestampAndMeasurePcr(std::span<uint8_t> packet, int64_t waited) {
    const auto pid = static_cast<std::size_t>(TsPid(packet));
    PcrWatch* watch = WatchOf(pid);
    if (!watch) return;
    std::optional<int64_t> value = ReadPcr(packet);
    if (!value) return;
    if (watch->adjust) {
      *value += waited;  // the time the packet waited in the multiplexer
      WritePcr(packet, *value);
    }
    watch->Measure(*value, PcrDistance(clock_.now(), *value));
  }

  void CountAndNumber(std::span<uint8_t> packet) {
    const auto pid = static_cast<std::size_t>(TsPid(packet));
    if (pid == kNullPid) return;
    ++sent_[pid];
    uint8_t& counter = continuity_[pid];
    if (HasPayload(packet)) {
      SetContinuity(packet, counter);
      counter = static_cast<uint8_t>((counter + 1) & 0x0F);
    } else {
      SetContinuity(packet, counter + 15);  // a packet without payload repeats the last counter
    }
  }

  // The table due first; it changes only when a table is sent, so it is found again only then.
  std::vector<RecurringTable>::iterator EarliestTable() {
    return std::min_element(tables_.begin(), tables_.end(),
                            [](const RecurringTable& a, const RecurringTable& b) { return a.due < b.due; });
  }

  std::vector<RecurringTable> tables_;
  std::vector<RecurringTable>::iterator table_;
  PreviewReport& report_;
  PacketClock clock_;
  int64_t quietUntil_ = 0;  // the slots before this time carry null packets
  const DevicePacket nullPacket_;
  // The programs' PCR PIDs only: an array of every PID's would make the preview slow to set up.
  std::vector<std::pair<int, PcrWatch>> watches_;  // by output PCR PID
  std::array<int16_t, kPidCount> watchOf_ = UnwatchedPids();  // by PID, the place in watches_; -1 for none
  std::array<uint8_t, kPidCount> continuity_{};
  std::array<int64_t, kPidCount> sent_{};
  std::array<int64_t, kPidCount> dropped_{};
};

// The image's tables, and the PMT found on its input for each program whose PMT is not generated.
std::vector<RecurringTable> TablesToSend(const MuxConfig& cfg, const PreviewOptions& options, PreviewReport& report) {
  std::vector<RecurringTable> tables = RecurringTables(cfg, options.psiVersion);
  for (const PreviewInput& given : options.inputs) {
    std::vector<int> passing;  // the programs' places in the record
    std::vector<const ProgramEntry*> programs;
    for (int k = 0; k < StoredProgramCount(cfg); ++k)
      if (cfg.A.Programs[k].GeneratePmt == 0 && cfg.A.InputOfProgram[k] == given.input) {
        passing.push_back(k);
        programs.push_back(&cfg.A.Programs[k]);
      }
    if (passing.empty()) continue;
    const std::vector<std::vector<DevicePacket>> pmts = FindPassedPmts(given.path, programs);
    for (std::size_t k = 0; k < passing.size(); ++k) {
      for (const DevicePacket& packet : pmts[k]) tables.push_back({packet, kPatPmtIntervalTicks});
      if (pmts[k].empty())
        report.faults.push_back("program \"" + FieldUtf8(cfg.A.Services[passing[k]].ServiceName) + "\" (service " +
                                std::to_string(programs[k]->ServiceId) + ") has no PMT: none found on input " +
                                std::to_string(given.input) + " at PID " + std::to_string(programs[k]->PmtPid));
    }
  }
  return tables;
}

PreviewProgress ProgressOf(const std::vector<OutputMux::Source>& sources) {
  PreviewProgress progress;
  for (const OutputMux::Source& source : sources) {
    progress.inputBytesRead += source.timed->bytesRead();
    progress.inputBytesTotal += source.timed->fileBytes();
  }
  return progress;
}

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
  std::vector<OutputMux::Source> sources;
  // The caller hears after each block read and each block written, and may stop the preview there:
  // a capture the map takes nothing from is read to its end with no output made meanwhile.
  const auto goOn = [&] {
    if (options.progress && !report.cancelled) report.cancelled = !options.progress(ProgressOf(sources));
    return !report.cancelled;
  };
  for (const PreviewInput& given : options.inputs) {
    auto timed =
        std::make_unique<TimedInput>(given.path, InputMapEntries(cfg, given.input - 1), given.constantRate, goOn);
    if (!timed->result()) {
      report.error = "input " + std::to_string(given.input) + ": " + timed->result().Reason();
      return report;
    }
    sources.push_back({given.input, std::move(timed)});
  }

  OutputMux mux(cfg, TablesToSend(cfg, options, report), report);
  // Left unset: every slot is written before the block goes out, and a short preview touches little of it.
  const auto block = std::make_unique_for_overwrite<uint8_t[]>(kPacketsPerWrite * kPacketSize);
  std::size_t filled = 0;
  const auto writeBlock = [&] {
    const bool written = write({block.get(), filled * kPacketSize});
    filled = 0;
    return written && goOn();
  };
  bool writing = true;
  while (writing && !report.cancelled && (options.durationTicks == 0 || mux.now() < options.durationTicks) &&
         mux.NextSlot(sources, block.get() + filled * kPacketSize))
    if (++filled == kPacketsPerWrite) writing = writeBlock();
  if (writing && !report.cancelled && filled > 0) writeBlock();
  mux.Finish(sources);
  return report;
}
