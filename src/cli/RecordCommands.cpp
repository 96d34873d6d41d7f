// qrmux image, tables, parse, show and pacing: the record and its image, with no device involved.

#include <iostream>
#include <memory>

#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/RecordFiles.h"
#include "cli/RecordPrinter.h"
#include "config/Pacing.h"
#include "image/ImageParser.h"
#include "image/ImageWriter.h"
#include "image/TableStream.h"
#include "json/ConfigurationJson.h"
#include "json/JsonText.h"
#include "link/DeviceCommands.h"

int RunImage(const Arguments& args) {
  if (args.positional.size() != 1 || !args.Has("o")) return UsageError("image", "give one MUXFILE and -o IMAGEFILE");
  const auto version = PsiVersionOption("image", args);
  if (!version) return kExitUsage;

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.positional[0]), *cfg)) return kExitUnreadable;
  if (const auto refusal = SendRefusal(*cfg)) {
    std::cerr << *refusal << '\n';
    return kExitFailure;
  }
  OutputTarget output(*args.Option("o"), "the image file cannot be written.");
  return output.WriteWhole(PacketBytes(BuildImagePackets(*cfg, *version))) ? kExitOk : kExitFailure;
}

int RunTables(const Arguments& args) {
  if (args.positional.size() != 1 || !args.Has("o")) return UsageError("tables", "give one MUXFILE and -o FILE.ts");
  const auto version = PsiVersionOption("tables", args);
  if (!version) return kExitUsage;
  const auto repeats =
      WholeNumber(args.Option("repeat").value_or(std::to_string(kDefaultTableRepeats)), 1, kMaxTableRepeats);
  if (!repeats) return UsageError("tables", "--repeat takes a number from 1 to " + std::to_string(kMaxTableRepeats));

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.positional[0]), *cfg)) return kExitUnreadable;
  if (const auto refusal = TableExportRefusal(*cfg)) {
    std::cerr << *refusal << '\n';
    return kExitFailure;
  }
  OutputTarget output(*args.Option("o"), "the transport stream file cannot be written.");
  const auto packets = BuildTableStream(*cfg, *version, static_cast<int>(*repeats));
  return output.WriteWhole(PacketBytes(packets)) ? kExitOk : kExitFailure;
}

int RunParse(const Arguments& args) {
  if (args.positional.size() != 1 || !args.Has("o")) return UsageError("parse", "give one IMAGEFILE and -o MUXFILE");
  auto cfg = std::make_unique<MuxConfig>();
  if (const auto base = args.Option("base"); base && !LoadRecord(InputSource(*base), *cfg)) return kExitUnreadable;
  const auto image = ReadImage(InputSource(args.positional[0]));
  if (!image) return kExitUnreadable;
  int psiVersion = 0;
  const ParsedImage parsed = ParsePlayedBackImage(*image, *cfg, psiVersion);
  if (ReportBadMaps(parsed)) return kExitFailure;
  return SaveRecord(*args.Option("o"), *cfg) ? kExitOk : kExitFailure;
}

int RunShow(const Arguments& args) {
  if (args.positional.size() != 1) return UsageError("show", "give one MUXFILE");

  auto cfg = std::make_unique<MuxConfig>();
  if (!LoadRecord(InputSource(args.positional[0]), *cfg)) return kExitUnreadable;
  if (args.Has("json"))
    std::cout << JsonText(ConfigurationToJson(*cfg));
  else
    PrintRecordText(std::cout, *cfg);
  return kExitOk;
}

int RunPacing(const Arguments& args) {
  if (args.positional.size() != 1) return UsageError("pacing", "give one RATE in bit/s");
  const bool byteMode = !args.Has("pack");
  const auto rate = WholeNumber(args.positional[0], 1, kHighestBitRate);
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
  for (uint16_t gap : pacing.PacketGap) std::cout << ' ' << gap;
  std::cout << '\n';
  return kExitOk;
}
