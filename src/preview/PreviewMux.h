#pragma once
// The preview: the output stream a configuration describes, made from captures of its inputs.
// The model: each input's packets selected by that input's map of the image go out on their
// mapped PIDs, the image's tables recur at their intervals, and a constant-rate output at the
// configuration's effective rate takes at each packet slot a due table, else the earliest waiting
// input packet, else a null packet. A packet that waits longer than the bound is dropped.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "config/MuxConfig.h"
#include "ts/TsFields.h"

inline constexpr int64_t kLongestWaitTicks = kPcrClockHz / 25;  // 40 ms
inline constexpr int64_t kPatPmtIntervalTicks = kPcrClockHz / 10;
inline constexpr int64_t kSdtIntervalTicks = kPcrClockHz;
inline constexpr int64_t kNitIntervalTicks = 5 * kPcrClockHz;

// What every preview says of itself, wherever its result is shown.
inline constexpr const char* kPreviewNote = "a preview: the tool's model of the device's output, not a recording of it";

struct PreviewInput {
  int input = 1;  // 1..4
  std::filesystem::path path;
  int64_t constantRate = 0;  // bit/s; 0 takes the time from the capture's PCRs
};

// How far the preview has come: the bytes of the captures read so far and their total.
struct PreviewProgress {
  int64_t inputBytesRead = 0;
  int64_t inputBytesTotal = 0;
};

struct PreviewOptions {
  std::vector<PreviewInput> inputs;
  int64_t durationTicks = 0;  // 0: until every input has ended
  int psiVersion = 1;
  // Called after each block of a capture read and each block of output written; false stops the
  // preview there (the report says cancelled).
  std::function<bool(const PreviewProgress&)> progress;
};

struct PcrAccuracy {
  int64_t count = 0;
  // Half the widest spread of (PCR - position in the output) over a run of PCRs between clock
  // discontinuities: 0 when exact.
  int64_t worstTicks = 0;

  double WorstNanoseconds() const { return static_cast<double>(worstTicks) * 1e9 / static_cast<double>(kPcrClockHz); }
};

struct PreviewReport {
  int64_t bitRate = 0;
  int64_t packets = 0;  // every slot of the output
  int64_t nullPackets = 0;
  int64_t tablePackets = 0;
  std::map<int, int64_t> packetsPerPid;  // input content and tables, by output PID
  std::map<int, int64_t> droppedPerPid;  // by output PID
  std::map<int, PcrAccuracy> pcrPerPid;  // by the programs' output PCR PIDs
  std::map<int, int64_t> skippedBytesPerInput;
  std::vector<std::string> notes;  // what the preview could not model, for the summary
  // What leaves the written output short of what the configuration describes (a program without
  // its PMT): the run is a failure, as an overflow is.
  std::vector<std::string> faults;
  // An input that could not be read or timed, or gave nothing to send; the output is then incomplete.
  std::string error;
  bool cancelled = false;          // the progress callback stopped it; the output is then incomplete

  int64_t Dropped() const;
  double Seconds() const;
  double RateOf(int64_t packetCount) const;  // bit/s over the output's length
};

// The inputs 1..4 whose maps select anything: the captures the preview needs.
std::vector<int> InputsUsed(const MuxConfig& cfg);

// Runs the preview, handing the output to `write` in blocks; stops early when `write` fails.
PreviewReport RunPreview(const MuxConfig& cfg, const PreviewOptions& options,
                         const std::function<bool(std::span<const uint8_t>)>& write);
