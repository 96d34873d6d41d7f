#pragma once
// The differences of meaning between two configurations: output settings, each program's fields
// (subtitles included) and the ghost entries; never bytes that mean nothing (slots beyond the
// program count, unused stream slots, gaps, reserved bytes, the parser's scratch flags).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/ProgramRef.h"
#include "config/MuxConfig.h"

enum class DiffScope {
  Everything,        // all a configuration means, for comparing two files
  WhatGetReadsBack,  // only what the image carries and Get restores, for a file against the device
};

enum class DifferenceKind {
  Setting,       // network name, transport stream id, pacing, bit rate
  ProgramField,  // one field of a program both configurations hold
  ProgramOnlyInA,
  ProgramOnlyInB,
  GhostOnlyInA,
  GhostOnlyInB,
};

struct GhostEntryRef {
  int entry = 0;  // 1-based, in the configuration that holds it
  int input = 0;
  int pidIn = 0;
  int pidOut = 0;
};

// A field's value as scripts read it: nothing (no PID, a field that means nothing there), a number,
// on or off, or text (names decoded to UTF-8, stream types by their names).
struct FieldValue {
  enum class Kind { None, Number, Flag, Text };
  Kind kind = Kind::None;
  int64_t number = 0;  // Number; Flag: 1 on, 0 off
  std::string text;    // Text
  bool operator==(const FieldValue&) const = default;
};

struct Difference {
  DifferenceKind kind = DifferenceKind::Setting;
  std::optional<ProgramRef> programA;  // the program concerned in A, and its partner in B
  std::optional<ProgramRef> programB;
  std::optional<GhostEntryRef> ghost;
  std::string field;   // "audio 1 PID out", "network name"; empty for the only-in kinds
  std::string valueA;  // as people read it ("301", "none", "\"ITV\""); empty for the only-in kinds
  std::string valueB;
  FieldValue typedA;   // the same values for scripts; the record's second copy shows only in valueA/B
  FieldValue typedB;
  std::string line;  // program 2 "ITV": audio 1 PID out 301 -> 302
};

// "setting", "program-field", "program-only-in-a", "program-only-in-b", "ghost-only-in-a",
// "ghost-only-in-b": the names scripts see.
std::string_view DifferenceKindName(DifferenceKind kind);

// Settings first, then the programs in A's order (programs only in B after them, in B's order), then
// the ghost entries only in A and those only in B. Programs are paired by service ID, then by name,
// then by position; ghost entries are compared as a set of (input, PID in, PID out).
std::vector<Difference> DiffConfigurations(const MuxConfig& a, const MuxConfig& b, DiffScope scope);
