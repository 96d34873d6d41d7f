/*
 * Turns each stored program of the configuration into a summary of its output PIDs, and answers
 * questions about a finished preview's report through those summaries: packets per PID, content
 * packets, and the PCR accuracy on a program's PCR PID.
 */
#include "preview/PreviewPrograms.h"

#include <algorithm>

#include "config/Cp1252.h"

std::vector<ProgramSummary> ProgramsOf(const MuxConfig &cfg) {
  std::vector<ProgramSummary> programs;
  for (int k = 0; k < StoredProgramCount(cfg); ++k) {
    const ProgramEntry &p = cfg.A.Programs[k];
    ProgramSummary s;
    s.name = FieldUtf8(cfg.A.Services[k].ServiceName);
    s.serviceId = p.ServiceId;
    s.input = cfg.A.InputOfProgram[k];
    // Keeps only the first sighting of each PID and skips kNoPid, so the PMT PID leads the list
    // and a stream that shares the PCR PID is listed once.
    auto add = [&s](int16_t pid) {
      if (pid != kNoPid && std::find(s.pids.begin(), s.pids.end(), pid) == s.pids.end()) s.pids.push_back(pid);
    };
    add(p.PmtPid);
    add(p.PcrPidOut);
    add(p.VideoPidOut);
    for (const AudioStream &a : p.Audio) add(a.PidOut);
    for (const DataStream &d : p.Data) add(d.PidOut);
    if (p.PmtPid != kNoPid) s.pmtPid = p.PmtPid;
    if (p.PcrPidOut != kNoPid) s.pcrPid = p.PcrPidOut;
    s.pcrAdjusted = p.PcrAdjust != 0;
    programs.push_back(s);
  }
  return programs;
}

int64_t PacketsOf(const PreviewReport &report, int pid) {
  const auto it = report.packetsPerPid.find(pid);
  return it == report.packetsPerPid.end() ? 0 : it->second;
}

int64_t PayloadPackets(const PreviewReport &report) {
  // Every slot is a null, table or content packet, so content is what remains.
  return report.packets - report.nullPackets - report.tablePackets;
}

PcrAccuracy PcrAccuracyOf(const PreviewReport &report, const ProgramSummary &program) {
  const auto found = report.pcrPerPid.find(program.pcrPid);
  return found == report.pcrPerPid.end() ? PcrAccuracy{} : found->second;
}

int64_t StreamPacketsOf(const PreviewReport &report, const ProgramSummary &program) {
  int64_t packets = 0;
  for (int pid : program.pids)
    if (pid != program.pmtPid) packets += PacketsOf(report, pid);
  return packets;
}
