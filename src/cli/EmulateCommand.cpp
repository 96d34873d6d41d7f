// qrmux emulate: the device emulator on a pseudo-terminal, until SIGINT or SIGTERM.

#include <csignal>
#include <iostream>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "device/DeviceEmulator.h"

namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  return signals;
}

struct EmulateArguments {
  std::vector<std::string> words;
  bool unpaced = false;
  std::string fault;
  std::string link;
  std::string store;
};

int RunEmulate(const EmulateArguments& args) {
  if (!args.words.empty()) return UsageError("emulate", "takes no file");

  EmulatorOptions options;
  options.paced = !args.unpaced;
  if (!args.fault.empty()) {
    const auto fault = EmulatorFaultFromName(args.fault);
    if (!fault) return UsageError("emulate", "--fault is one of " + EmulatorFaultNameList());
    options.fault = *fault;
  }
  options.linkPath = args.link;
  options.storePath = args.store;
  if (NamesStandardOutput(options.storePath))
    return UsageError("emulate", "--store takes a file: standard output carries the pseudo-terminal's path");

  // Block the stop signals before the device's thread starts, so only sigwait below receives them.
  const sigset_t stopSignals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  DeviceEmulator device(options);
  if (const auto failure = device.start()) {
    std::cerr << "qrmux emulate: " << *failure << '\n';
    return kExitFailure;
  }
  // The path is what a caller waits for: without it nobody can reach the device.
  if (!(std::cout << device.ptyPath().string() << std::endl)) {
    SayStandardOutputFailed();
    device.stop();
    return kExitFailure;
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  device.stop();
  return kExitOk;
}

}  // namespace

CommandRun DeclareEmulate(CommandLine& line) {
  auto args = std::make_shared<EmulateArguments>();
  line.Words(args->words);
  line.Flag("--unpaced", args->unpaced);
  line.Text("--fault", args->fault);
  line.OutputFile("--link", args->link);
  line.OutputFile("--store", args->store);
  return [args] { return RunEmulate(*args); };
}
