// qrmux image, tables, parse, show and pacing: the record and its image, with no device involved.

#include <iostream>
#include <memory>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "cli/RecordPrinter.h"
#include "config/Pacing.h"
#include "config/WholeNumber.h"
#include "image/ImageParser.h"
#include "image/ImageWriter.h"
#include "image/PsiSection.h"
#include "image/TableStream.h"
#include "json/ConfigurationJson.h"
#include "json/JsonText.h"
#include "link/DeviceCommands.h"

namespace {

// image and tables: a record in, packets out.
struct PacketArguments {
  // A vector, although image and tables accept only one file: the Run functions check the count.
  std::vector<std::string> files;
  std::string output;
  int64_t patVersion = 1;  // as the first Send after start-up
  // Only tables reads this; image ignores it.
  int64_t repeats = kDefaultTableRepeats;
};

// parse: a played-back image in, a record out, from a base record or an empty one.
struct ParseArguments {
  std::vector<std::string> files;
  std::string output;
  std::string base;
};

// show and pacing: one word in, a printout out.
struct PrintArguments {
  std::vector<std::string> words;
  bool json = false;
  bool pack = false;
};

int RunImage(const PacketArguments& args) {
  if (args.files.size() != 1 || args.output.empty()) return UsageError("image", "give one MUXFILE and -o IMAGEFILE");

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.files[0]), *cfg)) return kExitUnreadable;
  // A record that SendRefusal rejects is never built into an image, and the refusal's text is
  // printed as it stands.
  if (const auto refusal = SendRefusal(*cfg)) {
    std::cerr << *refusal << '\n';
    return kExitFailure;
  }
  OutputTarget output(args.output, "the image file cannot be written.");
  // The PAT version was declared with the range 0..kMaxPsiVersion, and the cast to int relies on
  // that bound.
  const auto packets = BuildImagePackets(*cfg, static_cast<int>(args.patVersion));
  return output.WriteWhole(PacketBytes(packets)) ? kExitOk : kExitFailure;
}

int RunTables(const PacketArguments& args) {
  if (args.files.size() != 1 || args.output.empty()) return UsageError("tables", "give one MUXFILE and -o FILE.ts");

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.files[0]), *cfg)) return kExitUnreadable;
  // tables uses its own check, TableExportRefusal, not SendRefusal.
  if (const auto refusal = TableExportRefusal(*cfg)) {
    std::cerr << *refusal << '\n';
    return kExitFailure;
  }
  OutputTarget output(args.output, "the transport stream file cannot be written.");
  const auto packets = BuildTableStream(*cfg, static_cast<int>(args.patVersion), static_cast<int>(args.repeats));
  return output.WriteWhole(PacketBytes(packets)) ? kExitOk : kExitFailure;
}

int RunParse(const ParseArguments& args) {
  if (args.files.size() != 1 || args.output.empty()) return UsageError("parse", "give one IMAGEFILE and -o MUXFILE");
  auto cfg = std::make_unique<MuxConfig>();
  // Without --base, parsing starts from a default-constructed MuxConfig; with it, the image's
  // contents are parsed into the loaded record.
  if (!args.base.empty() && !LoadRecord(InputSource(args.base), *cfg)) return kExitUnreadable;
  const auto image = ReadImage(InputSource(args.files[0]));
  if (!image) return kExitUnreadable;
  int psiVersion = 0;
  const ParsedImage parsed = ParsePlayedBackImage(*image, *cfg, psiVersion);
  // When any input map is bad, nothing is saved and the exit is 1.
  if (ReportBadMaps(parsed)) return kExitFailure;
  return SaveRecord(args.output, *cfg) ? kExitOk : kExitFailure;
}

int RunShow(const PrintArguments& args) {
  if (args.words.size() != 1) return UsageError("show", "give one MUXFILE");

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.words[0]), *cfg)) return kExitUnreadable;
  if (args.json)
    std::cout << JsonText(ConfigurationToJson(*cfg));
  else
    PrintRecordText(std::cout, *cfg);
  return kExitOk;
}

int RunPacing(const PrintArguments& args) {
  if (args.words.size() != 1) return UsageError("pacing", "give one RATE in bit/s");
  // Byte mode unless --pack is given.
  const bool byteMode = !args.pack;
  // WholeNumber bounds the word to 1..kHighestBitRate, then BitRateAccepted applies the mode's own
  // range; either failure prints that mode's range.
  const auto rate = WholeNumber(args.words[0], 1, kHighestBitRate);
  if (!rate || !BitRateAccepted(*rate, byteMode)) {
    const BitRateRange range = AcceptedBitRateRange(byteMode);
    std::cerr << "The bit rate must be between " << range.lowest << " and " << range.highest << " bit/s in "
              << (byteMode ? "Byte" : "Pack") << " mode.\n";
    return kExitFailure;
  }
  // As the bit-rate field does: the effective rate is shown, and the pacing is that rate's.
  const int32_t effective = EffectiveBitRate(static_cast<int32_t>(*rate));
  const Pacing pacing = PacingForBitRate(*rate, byteMode);
  std::cout << "mode: " << (byteMode ? "Byte" : "Pack") << '\n'
            << "requested rate: " << *rate << '\n'
            << "effective rate: " << effective << '\n'
            << "byte gap: " << pacing.ByteGap << '\n'
            << "packet gaps:";
  // Every element of PacketGap is printed on one line, separated by spaces.
  for (uint16_t gap : pacing.PacketGap) std::cout << ' ' << gap;
  std::cout << '\n';
  return kExitOk;
}

}  // namespace

CommandRun DeclareImage(CommandLine& line) {
  auto args = std::make_shared<PacketArguments>();
  line.InputFiles(args->files);
  line.OutputFile("-o", args->output);
  // The PAT version is declared with its bounds, 0 to kMaxPsiVersion.
  line.Number(kPatVersionNames, args->patVersion, 0, kMaxPsiVersion);
  return [args] { return RunImage(*args); };
}

CommandRun DeclareTables(CommandLine& line) {
  auto args = std::make_shared<PacketArguments>();
  line.InputFiles(args->files);
  line.OutputFile("-o", args->output);
  line.Number(kPatVersionNames, args->patVersion, 0, kMaxPsiVersion);
  line.Number("--repeat", args->repeats, 1, kMaxTableRepeats);
  return [args] { return RunTables(*args); };
}

CommandRun DeclareParse(CommandLine& line) {
  auto args = std::make_shared<ParseArguments>();
  line.InputFiles(args->files);
  line.OutputFile("-o", args->output);
  line.InputFile("--base", args->base);
  return [args] { return RunParse(*args); };
}

CommandRun DeclareShow(CommandLine& line) {
  auto args = std::make_shared<PrintArguments>();
  // show declares its word as an input file, while pacing declares a plain word that holds the
  // rate.
  line.InputFiles(args->words);
  line.Flag("--json", args->json);
  return [args] { return RunShow(*args); };
}

CommandRun DeclarePacing(CommandLine& line) {
  auto args = std::make_shared<PrintArguments>();
  line.Words(args->words);
  line.Flag("--pack", args->pack);
  return [args] { return RunPacing(*args); };
}
