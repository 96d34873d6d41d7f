// qrmux send, get and verify: the window's Send and Get, on a port or device given on the command line,
// and a file compared with what the device holds.

#include <iostream>
#include <memory>

#include "check/ConfigurationDiff.h"
#include "cli/CommandLine.h"
#include "cli/CheckPrinter.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "config/AppPaths.h"
#include "image/PsiSection.h"
#include "link/DeviceCommands.h"
#include "link/LinkTrace.h"
#include "link/Ser350.h"
#include "link/SerialPort.h"
#include "link/TransferResult.h"

namespace {

// What send, get and verify are given.
struct LinkArguments {
  std::vector<std::string> files;
  std::string output;
  std::string base;
  int64_t patVersion = 1;  // as the first Send after start-up
  int64_t port = 0;        // COMn, 0 when --port is not given
  std::string device;      // a device path given directly
  std::string trace;
};

// Where the device is: a COM port number, or a device path given directly.
struct LinkTarget {
  int port = 0;
  std::string device;
};

// The target named by --port N or --device PATH; nullopt after a usage error.
std::optional<LinkTarget> TargetOf(const char* subcommand, const LinkArguments& args, int& exitCode) {
  if ((args.port != 0) == !args.device.empty()) {
    exitCode = UsageError(subcommand, "give either --port N or --device PATH");
    return std::nullopt;
  }
  return LinkTarget{static_cast<int>(args.port), args.device};
}

// Link errors are printed as they happen; a failed open adds the device and the system's cause
// after the port's own message (which already gives the remedy for a port the user may not open),
// and then where to look next.
bool OpenLink(SerialLink& link, const LinkTarget& target) {
  link.SetMessageSink([](const std::string& text) { std::cerr << text << '\n'; });
  const LinkOpenResult opened =
      target.device.empty() ? link.Open(target.port) : link.OpenDevice(target.device, target.device);
  if (opened) return true;
  std::cerr << opened.device.string() << ": " << opened.failure->Reason() << '\n';
  // The next step: where the devices present are listed, and how a port is given one.
  if (target.device.empty())
    std::cerr << "qrmux ports lists the serial devices present; qrmux map " << ComPortName(target.port)
              << " DEVICE gives the port one, or --device PATH names a device directly.\n";
  else
    std::cerr << "qrmux ports lists the serial devices present.\n";
  return false;
}

// "Error 3: nothing read back from the device within the time-out"
void PrintTransferError(TransferResult result) {
  std::cerr << "Error " << TransferCode(result) << ": " << TransferResultText(result) << '\n';
}

// False, after saying why, when the device's configuration did not come back whole: nothing was
// played back (the window's message, then the transfer's cause), the read-back file cannot be read,
// or an input map in it is no map packet.
bool ReadBackWhole(const GetOutcome& outcome, const AppPaths& paths) {
  if (outcome.receiveResult != ReceiveResult::Received) {
    // A damaged play-back came from a device that holds something: only the transfer's cause is true.
    if (outcome.receiveResult != ReceiveResult::Damaged) std::cerr << "Mux memory is empty!\n";
    PrintTransferError(TransferResultOf(outcome.receiveResult));
    return false;
  }
  if (!outcome.fileRead) {
    std::cerr << paths.imageReadBack.string() << ": Cannot open input file.\n";
    return false;
  }
  return !ReportBadMaps(outcome.parsed);
}

// The link trace --trace FILE asks for, kept for the whole transfer. It is opened before the link, so
// a trace that cannot be written stops the command before anything goes to the device; lines that
// could not be written are reported when the command ends.
class CommandTrace {
 public:
  // False, after saying why, when --trace names a file that cannot take the trace.
  bool Open(const char* subcommand, const LinkArguments& args, const LinkTarget& target, SerialLink& link) {
    if (args.trace.empty()) return true;
    path_ = args.trace;
    const std::string on = target.device.empty() ? ComPortName(target.port) : target.device;
    std::string why;
    trace_ = LinkTrace::Open(path_, std::string("qrmux ") + subcommand + " on " + on, why);
    if (!trace_) {
      std::cerr << path_.string() << ": Cannot open the trace file. (" << why << ")\n";
      return false;
    }
    installed_.emplace(link, trace_);
    return true;
  }
  ~CommandTrace() {
    installed_.reset();
    if (trace_ && !trace_->WriteResult())
      std::cerr << path_.string() << ": The trace is incomplete." << CauseText(trace_->WriteResult()) << '\n';
  }

 private:
  std::filesystem::path path_;
  std::shared_ptr<LinkTrace> trace_;
  std::optional<ScopedLinkTrace> installed_;
};

// What a command needs to talk to the device: the working folder, the trace and the open link, opened
// in that order. However the command ends, the link is closed before the trace is finished.
class DeviceSession {
 public:
  ~DeviceSession() { link_.Close(); }

  // False, after saying why, when the Config folder, the trace or the link cannot be opened.
  bool Open(const char* subcommand, const LinkArguments& args, const LinkTarget& target) {
    paths_ = WorkingPaths();
    return paths_ && trace_.Open(subcommand, args, target, link_) && OpenLink(link_, target);
  }
  const AppPaths& paths() const { return *paths_; }
  SerialLink& link() { return link_; }

 private:
  SerialLink link_;  // declared first: the trace installed on it goes before it
  std::optional<AppPaths> paths_;
  CommandTrace trace_;
};

int RunSend(const LinkArguments& args) {
  if (args.files.size() != 1) return UsageError("send", "give one MUXFILE");
  int exitCode = kExitOk;
  const auto target = TargetOf("send", args, exitCode);
  if (!target) return exitCode;

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.files[0]), *cfg)) return kExitUnreadable;
  if (const auto refusal = SendRefusal(*cfg)) {
    std::cerr << *refusal << '\n';
    return kExitFailure;
  }
  DeviceSession session;
  if (!session.Open("send", args, *target)) return kExitFailure;
  const TransferResult result = BuildImage(session.link(), *cfg, static_cast<int>(args.patVersion), session.paths());
  if (result != TransferResult::Ok) {
    PrintTransferError(result);
    return kExitFailure;
  }
  std::cout << "Process successful!\n";
  return kExitOk;
}

int RunGet(const LinkArguments& args) {
  if (!args.files.empty() || args.output.empty()) return UsageError("get", "give -o MUXFILE");
  int exitCode = kExitOk;
  const auto target = TargetOf("get", args, exitCode);
  if (!target) return exitCode;

  auto cfg = std::make_unique<MuxConfig>();
  if (!args.base.empty() && !LoadRecord(InputSource(args.base), *cfg)) return kExitUnreadable;
  DeviceSession session;
  if (!session.Open("get", args, *target)) return kExitFailure;
  int psiVersion = 0;
  const GetOutcome outcome = GetFromDevice(session.link(), *cfg, psiVersion, session.paths());
  if (!ReadBackWhole(outcome, session.paths())) return kExitFailure;
  if (!SaveRecord(args.output, *cfg)) return kExitFailure;
  ReportStreamBeside(args.output) << "PAT version " << psiVersion << ", " << outcome.parsed.programCount << " programs\n";
  return kExitOk;
}

// A failed read-back exits 2, as an unreadable file does: 1 is kept for "the device holds another
// configuration", which a script may act on (send the file again).
int RunVerify(const LinkArguments& args) {
  if (args.files.size() != 1) return UsageError("verify", "give one MUXFILE");
  int exitCode = kExitOk;
  const auto target = TargetOf("verify", args, exitCode);
  if (!target) return exitCode;

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.files[0]), *cfg)) return kExitUnreadable;
  DeviceSession session;
  if (!session.Open("verify", args, *target)) return kExitUsage;
  auto device = std::make_unique<MuxConfig>();
  int psiVersion = 0;
  if (!ReadBackWhole(GetFromDevice(session.link(), *device, psiVersion, session.paths()), session.paths())) return kExitUsage;
  const std::vector<Difference> differences = DiffConfigurations(*cfg, *device, DiffScope::WhatGetReadsBack);
  if (differences.empty()) {
    std::cout << "The device holds this configuration.\n";
    return kExitOk;
  }
  PrintDifferencesText(std::cout, differences, " (A: the file, B: the device)");
  return kExitFailure;
}

// The options of every command that reaches the device.
std::shared_ptr<LinkArguments> DeclareLink(CommandLine& line) {
  auto args = std::make_shared<LinkArguments>();
  line.Number("--port", args->port, 1, kComPortCount);
  line.Text("--device", args->device);
  line.OutputFile("--trace", args->trace);
  return args;
}

}  // namespace

CommandRun DeclareSend(CommandLine& line) {
  auto args = DeclareLink(line);
  line.InputFiles(args->files);
  line.Number(kPatVersionNames, args->patVersion, 0, kMaxPsiVersion);
  return [args] { return RunSend(*args); };
}

CommandRun DeclareGet(CommandLine& line) {
  auto args = DeclareLink(line);
  line.Words(args->files);
  line.OutputFile("-o", args->output);
  line.InputFile("--base", args->base);
  return [args] { return RunGet(*args); };
}

CommandRun DeclareVerify(CommandLine& line) {
  auto args = DeclareLink(line);
  line.InputFiles(args->files);
  return [args] { return RunVerify(*args); };
}
