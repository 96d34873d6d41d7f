/*
 * Builds MuxConfig records for tests by filling the program, service and ghost tables one slot
 * after another; each append takes its slot from the record's counts. VariedConfig drives
 * AddProgram and AddStreams through a PidBudget, which hands out PIDs and counts map entries, PCRs
 * and PCR adjusts, and then checks the whole record with ImageCapacityProblem. The network name
 * must be set before AddProgram, which copies it as the provider name.
 */
#include "RecordBuilders.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "image/Capacity.h"
#include "image/ImageParser.h"
#include "image/ImageWriter.h"

std::unique_ptr<MuxConfig> NewConfig() { return std::make_unique<MuxConfig>(); }

namespace {

// At most the 10 name bytes; the field's last byte stays the terminator.
void CopyName(char (&field)[kNameBytes + 1], const char* name) {
  // No terminator is copied, so the field must already be zero; each caller clears it first.
  std::memcpy(field, name, strnlen(name, kNameBytes));
}

}  // namespace

void SetNoStreams(ProgramEntry& program) {
  program.PcrPidIn = program.PcrPidOut = program.VideoPidIn = program.VideoPidOut = kNoPid;
  for (AudioStream& a : program.Audio) a.PidIn = a.PidOut = kNoPid;
  for (DataStream& d : program.Data) d.PidIn = d.PidOut = kNoPid;
}

ProgramEntry& AddProgram(MuxConfig& cfg, int16_t input, int16_t pmtPid, uint16_t serviceId, const char* name) {
  // k is the slot from before the count grows, so the service, the program and the per-slot arrays
  // all use the same index.
  const int k = cfg.A.ProgramCount++;
  cfg.A.InputOfProgram[k] = input;
  cfg.A.PmtPidOfProgram[k] = pmtPid;
  ServiceEntry& service = cfg.A.Services[k];
  // Clearing the whole service leaves its name fields zero for CopyName, so no old bytes remain
  // after a shorter name.
  service = ServiceEntry{};
  service.ServiceId = serviceId;
  CopyName(service.ServiceName, name);
  CopyName(service.ProviderName, cfg.A.NetworkName);
  ProgramEntry& p = cfg.A.Programs[k];
  p = ProgramEntry{};
  p.PmtPid = pmtPid;
  p.ServiceId = serviceId;
  SetNoStreams(p);
  p.GeneratePmt = 1;
  return p;
}

void AddGhost(MuxConfig& cfg, int16_t input, int16_t pidIn, int16_t pidOut) {
  GhostPidTable& g = cfg.B.GhostTable;
  g.Input[g.Count] = input;
  g.PidIn[g.Count] = pidIn;
  g.PidOut[g.Count] = pidOut;
  ++g.Count;
}

void SetNetworkName(MuxConfig& cfg, const char* name) {
  std::memset(cfg.A.NetworkName, 0, sizeof cfg.A.NetworkName);
  std::memcpy(cfg.A.NetworkName, name, strnlen(name, sizeof cfg.A.NetworkName - 1));
}

void SetServiceName(MuxConfig& cfg, int slot, const char* name) {
  char(&field)[kNameBytes + 1] = cfg.A.Services[slot].ServiceName;
  std::memset(field, 0, sizeof field);
  CopyName(field, name);
}

void SetProviderName(MuxConfig& cfg, int slot, const char* name) {
  char(&field)[kNameBytes + 1] = cfg.A.Services[slot].ProviderName;
  std::memset(field, 0, sizeof field);
  CopyName(field, name);
}

void SetPacing(MuxConfig& cfg, const Pacing& pacing) { StoreOutputPacing(cfg, pacing); }

namespace {

// Hands out unique PIDs and keeps each input's map and the PCR lists within what the device holds.
class PidBudget {
 public:
  int16_t NextOut() { return nextOut_++; }
  int16_t NextIn() { return nextIn_++; }
  // `later` programs still to come on the input need at least one entry each.
  bool Fits(int input, int entries, int later, bool pcr, bool adjust) const {
    // With kGhostsPerInput at 2, an input may hold at most 42 entries, counting one for each
    // `later` program. PCR and PCR-adjust totals must be below 54 and 32 before this program is
    // added.
    return mapEntries_[input - 1] + entries + later <= 44 - kGhostsPerInput && (!pcr || withPcr_ < 54) &&
           (!adjust || adjusted_ < 32);
  }
  void Take(int input, int entries, bool pcr, bool adjust) {
    mapEntries_[input - 1] += entries;
    withPcr_ += pcr;
    adjusted_ += adjust;
  }
  static constexpr int kGhostsPerInput = 2;

 private:
  // Input and output PIDs come from separate series, each rising by one per call, so PIDs are
  // unique within each side.
  int16_t nextOut_ = 0x200;
  int16_t nextIn_ = 0x1000;
  int mapEntries_[kAsiInputs] = {};
  int withPcr_ = 0;
  int adjusted_ = 0;
};

void AddStreams(ProgramEntry& p, int input, int later, int variant, PidBudget& pids) {
  // Each helper calls NextIn and then NextOut, so the order of calls below fixes the PIDs. The
  // first program, variant 0, gets video 0x1000 -> 0x200 and audio 0x1001 -> 0x201.
  auto audio = [&](int j, int16_t type) {
    p.Audio[j].Type = type;
    p.Audio[j].PidIn = pids.NextIn();
    p.Audio[j].PidOut = pids.NextOut();
  };
  auto subtitledData = [&](int j, int16_t type, const char* language, int32_t subtitlingType) {
    DataStream& d = p.Data[j];
    d.Type = type;
    d.PidIn = pids.NextIn();
    d.PidOut = pids.NextOut();
    d.SubtitleEnabled = language != nullptr;
    if (language) std::memcpy(d.LanguageCode, language, 4);
    d.SubtitlingType = language ? subtitlingType : 0;
  };
  auto video = [&](int16_t type) {
    p.VideoType = type;
    p.VideoPidIn = pids.NextIn();
    p.VideoPidOut = pids.NextOut();
  };

  // Map entries, PCR and PCR adjust of each variant, so a variant that does not fit falls back to
  // the cheapest one (one audio stream, no PCR).
  struct Cost {
    int entries;
    bool pcr;
    bool adjust;
  };
  constexpr Cost kCosts[] = {{3, true, true}, {4, true, false}, {3, true, true},
                             {8, true, false}, {1, false, false}, {4, true, false}};
  // For example, an input at 36 entries with 2 later programs cannot take variant 3's 8 entries
  // (46 > 42), so it gets variant 4's single entry.
  if (!pids.Fits(input, kCosts[variant].entries, later, kCosts[variant].pcr, kCosts[variant].adjust)) variant = 4;
  pids.Take(input, kCosts[variant].entries, kCosts[variant].pcr, kCosts[variant].adjust);

  switch (variant) {
    case 0:  // MPEG-2 video carrying the PCR, adjusted; MPEG-1 audio
      video(0);
      p.PcrPidIn = p.VideoPidIn;
      p.PcrPidOut = p.VideoPidOut;
      p.PcrAdjust = 1;
      audio(0, 0);
      break;
    case 1:  // H.264 with the PCR on its own PID, AC-3 audio, DVB subtitles
      video(1);
      p.PcrPidIn = pids.NextIn();
      p.PcrPidOut = pids.NextOut();
      audio(0, 4);
      subtitledData(0, 0, "por", 0x10);
      break;
    case 2:  // radio: PCR on the AAC audio, teletext-style 0x82 subtitles, PMT on the null PID
      audio(0, 3);
      p.PcrPidIn = p.Audio[0].PidIn;
      p.PcrPidOut = p.Audio[0].PidOut;
      p.PcrAdjust = 1;
      subtitledData(0, 1, "eng", 0x20);
      p.GeneratePmt = 0;
      break;
    case 3:  // MPEG-4 video carrying the PCR, four audio types, two data streams without subtitles
      video(2);
      p.PcrPidIn = p.VideoPidIn;
      p.PcrPidOut = p.VideoPidOut;
      audio(0, 0);
      audio(1, 1);
      audio(2, 2);
      audio(3, 4);
      subtitledData(0, 0, nullptr, 0);
      subtitledData(1, 1, nullptr, 0);
      break;
    case 4:  // one HE-AAC audio, no PCR
      audio(0, 2);
      break;
    default:  // MPEG-2 audio carrying the PCR, both subtitle kinds
      audio(0, 1);
      p.PcrPidIn = p.Audio[0].PidIn;
      p.PcrPidOut = p.Audio[0].PidOut;
      subtitledData(0, 1, "spa", 0x01);
      subtitledData(1, 0, "deu", 0x14);
      break;
  }
}

}  // namespace

std::unique_ptr<MuxConfig> VariedConfig(int programs) {
  auto cfg = NewConfig();
  SetNetworkName(*cfg, "Example TV");
  cfg->A.TransportStreamId = static_cast<int16_t>(0x7000 + programs);
  Pacing pacing;
  // Pacing depends on `programs`, so records of different sizes also differ here. For 10 programs
  // the gaps are 310, 317, 324 and so on, and ByteGap is 1.
  for (int i = 0; i < kPacingCycle; ++i) pacing.PacketGap[i] = static_cast<uint16_t>(300 + 7 * i + programs);
  pacing.ByteGap = static_cast<int16_t>(programs % 3);
  SetPacing(*cfg, pacing);

  PidBudget pids;
  for (int k = 0; k < programs; ++k) {
    // Inputs cycle from 1, so program k shares its input with program k + kAsiInputs. That is why
    // `later` counts the programs after k on the same input. k % 6 takes every variant in turn.
    const auto input = static_cast<int16_t>(1 + k % kAsiInputs);
    char name[16];
    // Even slots get names like "Channel000" (10 characters) and odd slots names like "Prog 001";
    // both fit in the 16-byte buffer.
    std::snprintf(name, sizeof name, k % 2 ? "Prog %03d" : "Channel%03d", k);
    ProgramEntry& p = AddProgram(*cfg, input, static_cast<int16_t>(0x100 + k), static_cast<uint16_t>(1000 + 3 * k), name);
    cfg->A.Services[k].EitPresentFollowing = static_cast<uint8_t>(k % 2);
    // Present/following is on for odd k, and the schedule is on for k = 2, 3, 6, 7 and so on, so
    // all four combinations occur in every four programs.
    cfg->A.Services[k].EitSchedule = static_cast<uint8_t>((k / 2) % 2);
    AddStreams(p, input, (programs - 1 - k) / kAsiInputs, k % 6, pids);
  }
  // Ghosts draw PIDs after all the programs have, so they clash with no stream. Two per input is
  // the room that Fits keeps back.
  for (int16_t input : {int16_t{1}, int16_t{3}, int16_t{4}})
    for (int g = 0; g < PidBudget::kGhostsPerInput; ++g) AddGhost(*cfg, input, pids.NextIn(), pids.NextOut());
  if (auto problem = ImageCapacityProblem(*cfg)) throw std::logic_error("fixture exceeds the device: " + *problem);
  return cfg;
}

std::vector<uint8_t> Flatten(const std::vector<DevicePacket>& packets) {
  std::vector<uint8_t> bytes;
  for (const DevicePacket& p : packets) bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

std::unique_ptr<MuxConfig> ReadBack(const MuxConfig& cfg) {
  auto back = NewConfig();
  int psiVersion = 0;
  // The parsed PSI version is not needed and is dropped.
  ParsePlayedBackImage(Flatten(BuildImagePackets(cfg, 1)), *back, psiVersion);
  return back;
}

std::unique_ptr<MuxConfig> OneProgramExample() {
  auto cfg = NewConfig();
  ProgramEntry& p = AddProgram(*cfg, 2, 0x100, 1, "One");
  p.PcrPidIn = p.VideoPidIn = 101;
  p.PcrPidOut = p.VideoPidOut = 201;
  p.Audio[0].PidIn = 102;
  p.Audio[0].PidOut = 202;
  p.PcrAdjust = 1;
  return cfg;
}

void AddSimpleProgram(MuxConfig& cfg, const char* name) {
  // k is read before AddProgram increments ProgramCount, so SetProviderName names the new slot.
  // For k = 2 this gives PMT 0x120, service 3, video 0x121 -> 0x921 and audio 0x122 -> 0x922.
  const int k = cfg.A.ProgramCount;
  const auto base = static_cast<int16_t>(0x100 + 0x10 * k);
  ProgramEntry& p = AddProgram(cfg, 1, base, static_cast<uint16_t>(k + 1), name);
  SetProviderName(cfg, k, "Corvane");
  p.PcrPidIn = p.VideoPidIn = static_cast<int16_t>(base + 1);
  p.PcrPidOut = p.VideoPidOut = static_cast<int16_t>(base + 0x801);
  p.Audio[0].PidIn = static_cast<int16_t>(base + 2);
  p.Audio[0].PidOut = static_cast<int16_t>(base + 0x802);
}
