#pragma once
// The configuration looked at as a whole, before it goes on air: output PIDs fed by two sources,
// PIDs the device or DVB keep for their tables, service IDs, names, and what Send refuses. Each
// finding carries the numbers a script needs and one line for people.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/ProgramRef.h"
#include "config/MuxConfig.h"

// Error: the output would be broken. Warning: legal, but likely a mistake.
enum class Severity { Error, Warning };

// The stable codes of the findings, what scripts match on.
namespace finding_code {
// Errors
inline constexpr std::string_view kEmpty = "empty";               // no programs and no ghost entries
inline constexpr std::string_view kCapacity = "capacity";         // more than the image's lists hold
inline constexpr std::string_view kPidClash = "pid-clash";        // one output PID, two sources
inline constexpr std::string_view kReservedPid = "reserved-pid";  // 0, 16, 17 out; 8191 out or in
inline constexpr std::string_view kNotAPid = "not-a-pid";         // in or out below 0 or above 8191
inline constexpr std::string_view kServiceIdZero = "service-id-zero";
inline constexpr std::string_view kServiceIdTwice = "service-id-twice";
// Warnings
inline constexpr std::string_view kDuplicatedInputPid = "duplicated-input-pid";  // one source, two PIDs out
inline constexpr std::string_view kSdtTooLong = "sdt-too-long";                  // more than 33 programs
inline constexpr std::string_view kPcrNotAnnounced = "pcr-not-announced";        // PCR in, no PCR out
inline constexpr std::string_view kDvbReservedPid = "dvb-reserved-pid";          // a program on PID 1..31
inline constexpr std::string_view kNameTwice = "name-twice";
inline constexpr std::string_view kEmptyName = "empty-name";
// a network, service or provider name with letters receivers read otherwise (the tables carry
// Windows-1252 bytes, receivers read DVB's default character table)
inline constexpr std::string_view kNameShownOtherwise = "name-shown-otherwise";
}  // namespace finding_code

struct Finding {
  Severity severity = Severity::Error;
  std::string_view code;             // one of finding_code
  std::vector<ProgramRef> programs;  // the programs concerned, in program order
  std::vector<int> ghostEntries;     // the ghost entries concerned, 1-based, in table order
  std::optional<int> pid;            // the output PID, or the input PID (with `input`) concerned
  std::optional<int> input;          // the ASI input of an input PID
  std::optional<int> serviceId;
  std::string message;  // one line for people, without severity or code
};

// Every finding, errors first; within each severity the findings on the whole configuration, then
// those on programs by their first program, then those on ghost entries only.
std::vector<Finding> CheckConfiguration(const MuxConfig& cfg);

std::string_view SeverityName(Severity severity);  // "error", "warning"

bool HasError(const std::vector<Finding>& findings);
// "1 error, 2 warnings." or "No problems found."
std::string FindingsSummary(const std::vector<Finding>& findings);
