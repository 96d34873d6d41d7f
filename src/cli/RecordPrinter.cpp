#include "cli/RecordPrinter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "config/EscapedText.h"
#include "config/Cp1252.h"
#include "config/Pacing.h"

namespace {

// A name as people see it: control characters and backslashes escaped.
template <std::size_t N>
std::string PrintedName(const char (&field)[N]) {
  return EscapedText(FieldUtf8(field), "\\");
}

// `text` followed by blanks up to `width` characters: a column of names lines up on a terminal
// whatever letters they hold (printf pads by bytes, and "São" is four of them in UTF-8).
std::string PaddedToCharacters(std::string text, std::size_t width) {
  const auto characters = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

// A PID for people: "-" where the field holds no PID.
std::string PidText(int16_t pid) { return pid == kNoPid ? "-" : std::to_string(pid); }

}  // namespace

void PrintRecordText(std::ostream& out, const MuxConfig& cfg) {
  const int n = StoredProgramCount(cfg);
  const int ghosts = StoredGhostCount(cfg);
  const Pacing pacing = ActivePacing(cfg);
  out << "Network name:        " << PrintedName(cfg.A.NetworkName) << '\n'
      << "Transport stream id: " << cfg.A.TransportStreamId << '\n'
      << "Bit rate:            " << ActiveBitRate(cfg) << " bit/s (pacing gives " << BitRateFromPacing(pacing)
      << ", " << (pacing.ByteGap != 0 ? "Byte" : "Pack") << " mode)\n"
      << "Programs:            " << n << '\n';
  char line[160];
  if (n > 0) {
    out << "  #  name        in  sid    pmt   pcr   video  audio 1..4              data 1..2\n";
    for (int k = 0; k < n; ++k) {
      const ProgramEntry& p = cfg.A.Programs[k];
      std::snprintf(line, sizeof line, "%3d  %s  %2d  %5u  %-5s %-5s %-6s %-5s %-5s %-5s %-5s %-5s %-5s\n", k + 1,
                    PaddedToCharacters(PrintedName(cfg.A.Services[k].ServiceName), 10).c_str(), cfg.A.InputOfProgram[k], p.ServiceId,
                    PidText(cfg.A.PmtPidOfProgram[k]).c_str(), PidText(p.PcrPidOut).c_str(),
                    PidText(p.VideoPidOut).c_str(), PidText(p.Audio[0].PidOut).c_str(),
                    PidText(p.Audio[1].PidOut).c_str(), PidText(p.Audio[2].PidOut).c_str(),
                    PidText(p.Audio[3].PidOut).c_str(), PidText(p.Data[0].PidOut).c_str(),
                    PidText(p.Data[1].PidOut).c_str());
      out << line;
    }
  }
  out << "Ghost PIDs:          " << ghosts << '\n';
  for (int i = 0; i < ghosts; ++i)
    out << "  input " << cfg.B.GhostTable.Input[i] << ": " << cfg.B.GhostTable.PidIn[i] << " -> "
        << cfg.B.GhostTable.PidOut[i] << '\n';
}
