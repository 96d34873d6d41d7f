// qrmux: the configuration tool's command line. Every subcommand runs the same code as the window.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "BuildVersion.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "config/AppPaths.h"
#include "sys/TemporaryFiles.h"

namespace {

// Ends the description of every command that takes --trace.
constexpr const char* kTraceHelp =
    "--trace FILE appends a line for every packet sent and received to FILE (a new file or an earlier trace).\n";

// Each entry holds a command's name, usage line, one-line summary, longer details and the function
// that declares its options. The order here is the order of the overview's list and of the search
// for a mistyped name.
const Subcommand kSubcommands[] = {
    {"image", "image MUXFILE -o IMAGEFILE [--pat-version N]", "write the configuration image Send would build",
     "The PAT carries version N (0..31, default 1). A configuration Send refuses (empty, or more than the\n"
     "image's lists hold) is refused here too. The record is used as stored, pacing included.\n", DeclareImage},
    {"tables", "tables MUXFILE -o FILE.ts [--pat-version N] [--repeat N]",
     "write the image's tables as a transport stream for analysers",
     "The PAT, NIT, SDT and PMT packets of the image `image` would write, without the device's control\n"
     "packets, continuity counters counting per PID, the set repeated N times (1..10000, default 10).\n"
     "Section bytes are the image's: the PAT carries version N of --pat-version (0..31, default 1). A PMT the\n"
     "device is not to generate is left out. Refuses what image refuses, and a configuration without\n"
     "programs. -o - writes to standard output.\n", DeclareTables},
    {"parse", "parse IMAGEFILE -o MUXFILE [--base MUXFILE]", "read a played-back image into a record as Get does",
     "Starts from the base record (or an empty one) and writes the result as a .MUX file. An image with an\n"
     "input map that is no map packet (\"Error in file.\") writes nothing and exits 1. Files longer than the\n"
     "largest image (65535 bytes) are read up to it.\n", DeclareParse},
    {"show", "show MUXFILE [--json]", "print a record for people, or as JSON for scripts",
     "--json prints the configuration in the JSON format qrmux import reads (docs/json-format.md);\n"
     "names are decoded from Windows-1252.\n", DeclareShow},
    {"import", "import JSONFILE -o MUXFILE", "write a configuration given as JSON as a .MUX file",
     "JSONFILE is in the format show --json prints; - reads standard input. Every value the window's fields\n"
     "and editors would refuse is reported with its JSON path, and then nothing is written. The configuration\n"
     "check runs next: its findings are printed as warnings and do not stop the import.\n"
     "Exit 0 when written, 1 when refused or not written, 2 for usage or an unreadable file.\n", DeclareImport},
    {"pacing", "pacing RATE [--pack]", "print the pacing and the effective rate of a bit rate",
     "Byte mode unless --pack. Rates whose pacing does not fit the device are refused with the accepted range.\n", DeclarePacing},
    {"send", "send MUXFILE (--port N | --device PATH) [--pat-version N] [--trace FILE]",
     "load a record into the device and verify it",
     "Prints \"Process successful!\", or \"Error N\" (the transfer's result code) on stderr; exit 0 only on success.\n"
     "Transfers from one installation take turns with the image files in Config: a second one waits.\n"
     "--port N opens COMn (the link COMn in the Config folder when it exists); --device opens a path directly.\n", DeclareSend},
    {"get", "get -o MUXFILE (--port N | --device PATH) [--base MUXFILE] [--trace FILE]",
     "read the device's configuration back",
     "Plays the device's image back and writes it as a record, starting from the base record or an empty one.\n"
     "Writes nothing and exits 1 when the play-back fails or holds an input map that is no map packet.\n", DeclareGet},
    {"check", "check MUXFILE [--json]", "look at a configuration as a whole before it goes on air",
     "One line per finding, errors first, then a summary line. Errors break the output (two sources on one\n"
     "PID, a PID the device or DVB keeps, service ID 0 or twice, what Send refuses); warnings are legal but\n"
     "likely mistakes. --json prints the findings as an array of objects for scripts.\n"
     "Exit 0 without errors (warnings alone), 1 with at least one error, 2 for usage or an unreadable file.\n", DeclareCheck},
    {"diff", "diff A.MUX B.MUX [--json]", "print the differences of meaning between two configurations",
     "Output settings, program fields, subtitles and ghost entries; bytes that mean nothing are ignored.\n"
     "Programs are paired by service ID, then by name, then by position; ghost entries are compared as a set.\n"
     "Exit 0 when equal, 1 when they differ, 2 for usage or an unreadable file.\n", DeclareDiff},
    {"verify", "verify MUXFILE (--port N | --device PATH) [--trace FILE]",
     "compare a configuration with what the device holds",
     "Reads the device's configuration back as get does and compares what the image carries; A is the file,\n"
     "B the device. Exit 0 when the device holds this configuration, 1 with the differences when not, 2 for\n"
     "usage, an unreadable file or a failed read-back.\n", DeclareVerify},
    {"ports", "ports [--dev-root DIR]", "list the serial devices present and the COM port mappings",
     "Serial devices: the names under /dev/serial/by-id (with the device each leads to) first, since ttyUSB\n"
     "numbers change between plug-ins, then ttyUSB* and ttyACM*. /dev/ttyS* is never listed: the first is\n"
     "often the console. Then the COMn links of the Config folder and where they lead, \"(missing)\" when\n"
     "that device is not there. --dev-root looks under DIR instead of /dev.\n", DeclarePorts},
    {"map", "map COMn DEVICE [--allow-missing] | map COMn --remove", "map a COM port to a serial device",
     "Makes or replaces the link COMn (COM1..COM9) in the Config folder so that the port opens DEVICE, or\n"
     "removes it. A DEVICE that does not exist is refused unless --allow-missing (a by-id name mapped before\n"
     "the adapter is plugged in). An entry COMn that is no link is never replaced or removed: exit 1.\n"
     "/dev/ttyS* is mapped only as named here.\n", DeclareMap},
    {"preview", "preview MUXFILE --input N=FILE.ts... [--input-rate N=BITRATE]... [--duration SECONDS] -o OUT.ts [--json]",
     "write the output stream the configuration describes, made from input captures",
     "A preview: the tool's model of the device's output (docs/preview.md), not a recording of it. Each input's\n"
     "packets selected by its map go out on their mapped PIDs, the image's tables recur (PAT and PMTs every\n"
     "100 ms, SDT 1 s, NIT 5 s), null packets fill the configuration's effective rate. Arrival times come from\n"
     "each capture's PCRs, or from --input-rate N=BITRATE. PCRs of programs with PCR adjust are restamped.\n"
     "Packets waiting over 40 ms are dropped and counted. Every input the configuration uses must be given.\n"
     "Exit 0 when nothing was dropped, 1 when packets were dropped, 2 for usage or errors (nothing written).\n", DeclarePreview},
    {"onair", "onair MUXFILE SOURCE [--duration SECONDS] [--every SECONDS] [--json]",
     "check the multiplexer's output against its configuration and ETSI TR 101 290",
     "SOURCE is a capture of the output (188, 192 or 204-byte packets; standard input is not read) or the live\n"
     "output itself: udp://[SENDER@]GROUP:PORT joins a multicast group, udp://ADDRESS:PORT or udp://@:PORT\n"
     "reads unicast; bare packets or RTP, from one sender. The PAT, PMTs, SDT and NIT must carry\n"
     "what the configuration's image announces (versions aside), every configured PID and ghost PID must carry\n"
     "packets and no other PID any, and the rate the PCRs give must be the configuration's effective rate.\n"
     "The priority 1 and 2 indicators of ETSI TR 101 290 are counted with their first and last times; a\n"
     "capture's time is its packets' position at the effective rate (docs/onair.md gives every limit).\n"
     "--duration stops after that much stream time; --every prints a report each time that much has passed,\n"
     "then the summary (each takes 0.001 to 1000000 seconds); Ctrl-C (or SIGTERM, SIGHUP) stops the run and\n"
     "prints the summary. --json prints each as a document.\n"
     "Exit 0 when the stream is as configured and shows no error, 1 when not, 2 for usage or an unreadable\n"
     "configuration or source.\n", DeclareOnAir},
    {"scan",
     "scan --input N=FILE.ts... [--input-rate N=BITRATE]... [--seconds S] [--json] [--propose -o DRAFT.json "
     "[--into MUXFILE] [--service N:SID]... [--bit-rate BITS|auto] [--pack]]",
     "list the services, streams and PID rates that input captures carry",
     "Per input: its TS id, each service the PAT names with its name and provider from the SDT, PMT and PCR\n"
     "PIDs and whether it is scrambled, its streams (PID, stream_type, kind, language, subtitling type), then\n"
     "the PIDs no PAT or PMT announces. Rates, the mean and the busiest second, are measured on the capture's\n"
     "own PCRs (the first PID that carries them), or at the rate --input-rate N=BITRATE gives. The first 10 s of\n"
     "each capture are read; --seconds S reads S seconds (0.001 to 1000000), 0 all of it. Several inputs may\n"
     "name one file.\n"
     "--json prints a document for scripts (docs/scan-json.md). --propose and its options make a draft\n"
     "configuration from what was found.\n"
     "Exit 0 when every capture was scanned, 2 for usage or a capture that cannot be read or holds no\n"
     "transport stream.\n", DeclareScan},
    {"emulate", "emulate [--link PATH] [--unpaced] [--fault MODE] [--store FILE]", "run the device emulator",
     "Prints the pseudo-terminal's path first, then serves until interrupted. --link makes a symlink to it,\n"
     "--store writes each loaded image to FILE, --unpaced plays back as fast as the line takes it.\n"
     "Fault modes: silent, corrupt, noise, double-header, hangup, link-lost.\n", DeclareEmulate},
};

void PrintOverview(std::ostream& out) {
  out << "usage: qrmux <command> [options]\n       qrmux help [<command>]\n       qrmux --version\n\ncommands:\n";
  // Pads each name to ten columns: "image" gets five spaces before its summary.
  for (const Subcommand& s : kSubcommands) out << "  " << s.name << std::string(10 - std::strlen(s.name), ' ') << s.summary << '\n';
  out << "\n`qrmux help <command>` or `qrmux <command> --help` describes one command. A file given as -\n"
         "is standard input, or standard output after -o; after -- every word is a file.\n";
  // The Config folder is worked out from where the running executable sits, so the path printed is
  // the one this copy of qrmux uses.
  out << "The port file, the image files and the COMn links are in " << PathsOfRunningExecutable().configDir.string()
      << "\n(Config beside qrmux when that folder is writable, else $XDG_CONFIG_HOME/qr7710-config).\n";
}

void PrintCommandHelp(const Subcommand& command) {
  std::cout << "usage: qrmux " << command.usage << "\n\n" << command.summary << ".\n" << command.details;
  // Only commands whose usage mentions "--trace FILE" get the shared trace sentence added to their
  // description.
  if (std::string_view(command.usage).find("--trace FILE") != std::string_view::npos) std::cout << kTraceHelp;
}

// Looks for an exact name in table order; returns null for a name not in the table.
const Subcommand* Find(const std::string& name) {
  for (const Subcommand& s : kSubcommands)
    if (name == s.name) return &s;
  return nullptr;
}

// The number of single-letter insertions, deletions, substitutions and swaps of neighbours that make
// one word the other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] holds the edits between the first i letters of a and the first j letters of b. Row 0
  // and column 0 are the pure insertions or deletions.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The cheapest of deleting, inserting, or keeping or replacing the current letter; replacing
      // costs 0 when the letters match.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // Swapping two neighbouring letters counts as a single edit, so "scna" is 1 from "scan"
      // instead of the 2 replacements it would otherwise take.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The command a mistyped word most likely meant: the nearest within two edits, when one is nearest.
const Subcommand* NearestCommand(const std::string& word) {
  // Starting best at three means only words within two edits can win. A later command at the same
  // distance sets tied, and a tie returns null, so no suggestion is offered. For example, "chek"
  // is 1 from "check" and further from the rest, so it suggests check.
  constexpr std::size_t kMostEdits = 2;
  const Subcommand* nearest = nullptr;
  std::size_t best = kMostEdits + 1;
  bool tied = false;
  for (const Subcommand& s : kSubcommands) {
    const std::size_t distance = EditDistance(word, s.name);
    if (distance < best) {
      best = distance;
      nearest = &s;
      tied = false;
    } else if (distance == best) {
      tied = true;
    }
  }
  return tied ? nullptr : nearest;
}

int UnknownCommand(const std::string& name) {
  // The suggestion goes to standard error together with the whole command list, and the exit is
  // kExitUsage.
  std::cerr << "qrmux: unknown command '" << name << "'\n";
  if (const Subcommand* nearest = NearestCommand(name)) std::cerr << "Did you mean 'qrmux " << nearest->name << "'?\n\n";
  PrintOverview(std::cerr);
  return kExitUsage;
}

constexpr const char* kHelpUsage = "usage: qrmux help [<command>]\n";

// --help anywhere before a "--" asks for the command's description.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 0; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

// A standard descriptor the caller closed (`qrmux show X >&-`) is held by /dev/null opened for reading,
// so no file the command opens takes its number and receives what was meant for the stream, and
// writes to it fail as the closed stream's would.
void HoldClosedStandardDescriptors() {
  // F_GETFD fails with EBADF only for a descriptor that is not open. The loop runs from standard
  // input upward, and open takes the lowest free number, so held is normally fd itself. If held
  // got another number, dup2 moves it onto fd and the spare copy is closed.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      const int held = ::open("/dev/null", O_RDONLY);
      if (held >= 0 && held != fd) {
        ::dup2(held, fd);
        ::close(held);
      }
    }
}

int RunCommand(int argc, char** argv) {
  // With no command at all, the overview goes to standard error and the exit is kExitUsage.
  if (argc < 2) {
    PrintOverview(std::cerr);
    return kExitUsage;
  }
  const std::string name = argv[1];
  if (name == "--version") {
    std::cout << "qrmux " << kBuildVersion << '\n';
    return kExitOk;
  }
  // A bare "help" is the same as --help.
  if (name == "--help" || name == "-h" || (name == "help" && argc == 2)) {
    PrintOverview(std::cout);
    return kExitOk;
  }
  if (name == "help") {
    // help CMD is CMD --help.
    if (argc > 3) {
      std::cerr << "qrmux help: give one command\n" << kHelpUsage;
      return kExitUsage;
    }
    // "help help" describes help itself, which has no table entry.
    if (std::string_view(argv[2]) == "help") {
      std::cout << kHelpUsage << "\nprint the commands, or describe one command as `qrmux <command> --help` does.\n";
      return kExitOk;
    }
    const Subcommand* command = Find(argv[2]);
    if (!command) return UnknownCommand(argv[2]);
    PrintCommandHelp(*command);
    return kExitOk;
  }
  const Subcommand* command = Find(name);
  if (!command) return UnknownCommand(name);
  // Help is answered before parsing, so a command's required options cannot cause an error when
  // only its description was asked for.
  if (AsksForHelp(argc - 2, argv + 2)) {
    PrintCommandHelp(*command);
    return kExitOk;
  }
  CLI::App commandLine(command->summary, command->name);
  // In CLI11, set_help_flag() with no arguments removes the built-in help flag, since help was
  // already handled above.
  commandLine.set_help_flag();  // each command's --help is printed before its words are parsed
  CommandLine line(commandLine);
  // The declare function binds each option to fields the returned closure shares, so Parse fills
  // in what run later reads.
  const CommandRun run = command->declare(line);
  // Parse returns the error text on failure; usage errors exit through UsageError before the
  // command runs.
  if (const auto error = line.Parse(std::vector<std::string>(argv + 2, argv + argc)))
    return UsageError(command->name, *error);
  // Exceptions that escape a command become one line naming the command and kExitFailure.
  try {
    return run();
  } catch (const std::exception& e) {
    std::cerr << "qrmux " << command->name << ": " << e.what() << '\n';
    return kExitFailure;
  }
}

}  // namespace

int UsageError(const char* subcommand, const std::string& reason) {
  // Prints the reason and then the command's usage line. subcommand must be a name in
  // kSubcommands, because its entry is looked up here.
  std::cerr << "qrmux " << subcommand << ": " << reason << "\nusage: qrmux " << Find(subcommand)->usage << '\n';
  return kExitUsage;
}

int main(int argc, char** argv) {
  // Runs first, before any file is opened, so no file can take the number of a closed standard
  // stream.
  HoldClosedStandardDescriptors();
  RemoveTemporaryFilesOnSignals();
  int exitCode = RunCommand(argc, argv);
  // What a command printed is its result: standard output that did not take it all is a failure.
  if (!std::cout.flush()) {
    SayStandardOutputFailed();
    if (exitCode == kExitOk) exitCode = kExitFailure;
  }
  return exitCode;
}
