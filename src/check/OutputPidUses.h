#pragma once
// Every place a configuration sends something out on a PID, with the source it comes from: an
// (input, input PID) pair for the mapped streams and ghost entries, the program itself for its PMT.

#include <cstdint>
#include <string>
#include <vector>

#include "config/MuxConfig.h"

enum class UseKind { Video, Pcr, Audio, Data, Pmt, Ghost };

struct OutputPidUse {
  UseKind kind;
  int slot;    // 0-based program slot, or ghost entry for a ghost
  int stream;  // 0-based audio or data stream; 0 for the others
  int16_t pidOut;
  int16_t input;  // ASI input; 0 for a PMT, which comes from no input
  int16_t pidIn;  // kNoPid for a PMT

  bool IsGhost() const { return kind == UseKind::Ghost; }
  bool IsPmt() const { return kind == UseKind::Pmt; }
};

// Two uses that take the same packets: the same (input, input PID), or the same program's PMT.
bool SameSource(const OutputPidUse& a, const OutputPidUse& b);

// Two uses that leave on the same output PID.
inline bool SamePidOut(const OutputPidUse& a, const OutputPidUse& b) { return a.pidOut == b.pidOut; }

// In program order (each program's video, PCR, audio 1..4, data 1..2, then its PMT), then the ghost
// entries in table order. Stream slots without an output PID are left out; a PMT and a ghost entry
// always send something out, whatever their PIDs hold.
std::vector<OutputPidUse> OutputPidUses(const MuxConfig& cfg);

// The use within its program or table: "video", "audio 2", "PMT", "ghost entry 3".
std::string UsePlace(const OutputPidUse& use);
