// The scan of two captures whose tables are built to cost: a PAT of 64,768 programs in 256 full
// sections with 16,000 PMTs (every fourth program's, two on each of 8,000 PIDs), the whole PAT sent
// again after every 2,000 PMTs, and an SDT of a new version every cycle whose names are in GB 2312
// and Big5. Each capture is made here, cycle by cycle, and
// handed to the scan packet by packet as a capture file would be (no file is written); the figure is
// the best of three scans, beside the time a plain walk over the same packets takes.
// Run: <build>/bin/hostile_tables_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include "image/Crc32.h"
#include "image/DevicePacket.h"
#include "image/PsiSection.h"
#include "image/TsHeader.h"
#include "scan/InputScanner.h"
#include "ts/PsiTables.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kPatSections = 256;
constexpr int kProgramsPerSection = 253;  // a full section: 1021 bytes
constexpr int kPmtPids = 8000;
constexpr int kPmts = 16'000;
constexpr int kProgramsPerPmt = 4;   // a PMT for every fourth program
constexpr int kPmtsPerCycle = 2'000;  // the PAT is sent again after these
constexpr int kFirstPmtPid = 0x20;
constexpr int kAudioPid = 0x1FF0;
constexpr int kPatCycles = 228;  // 151 MB
constexpr int kSdtSections = 8;
constexpr int kServicesPerSection = 36;
constexpr int kSdtCycles = 5'600;  // 50 MB
constexpr int kRuns = 3;

Bytes Section(uint8_t tableId, uint16_t extension, const Bytes& body, int version, int number, int last) {
  const std::size_t length = kSectionHeadRestSize + body.size() + kCrcSize;
  Bytes section(kSectionHeaderSize + length);
  section[0] = tableId;
  section[1] = static_cast<uint8_t>(kSiLengthFlags | length >> 8);
  section[2] = static_cast<uint8_t>(length);
  section[3] = static_cast<uint8_t>(extension >> 8);
  section[4] = static_cast<uint8_t>(extension);
  section[5] = static_cast<uint8_t>(kVersionByteBase | (version & kMaxPsiVersion) << 1);
  section[6] = static_cast<uint8_t>(number);
  section[7] = static_cast<uint8_t>(last);
  std::copy(body.begin(), body.end(), section.begin() + kSectionHeaderSize + kSectionHeadRestSize);
  const std::size_t crcAt = section.size() - kCrcSize;
  const uint32_t crc = Crc32Mpeg2(std::span(section).first(crcAt));
  for (std::size_t i = 0; i < kCrcSize; ++i) section[crcAt + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return section;
}

// The packets of one section on `pid`, the last padded; continuity counters are set as they are fed.
void AddPackets(std::vector<DevicePacket>& packets, int pid, const Bytes& section) {
  Bytes payload{0x00};  // pointer_field
  payload.insert(payload.end(), section.begin(), section.end());
  for (std::size_t at = 0; at < payload.size(); at += kTsPayloadSize) {
    DevicePacket& p = packets.emplace_back();
    p.fill(0xFF);
    StartTablePacket(p, static_cast<int16_t>(pid), at == 0);
    std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(at), std::min(kTsPayloadSize, payload.size() - at),
                p.begin() + kTsHeaderSize);
  }
}

void Put16(Bytes& b, int value) {
  b.push_back(static_cast<uint8_t>(value >> 8));
  b.push_back(static_cast<uint8_t>(value));
}

int PmtPidOf(int program) { return kFirstPmtPid + (program - 1) / kProgramsPerPmt % kPmtPids; }

// The whole PAT, then PMTs `first` to `first` + kPmtsPerCycle - 1 of the 16,000.
std::vector<DevicePacket> PatCycle(int first) {
  std::vector<DevicePacket> packets;
  for (int s = 0; s < kPatSections; ++s) {
    Bytes body;
    for (int i = 0; i < kProgramsPerSection; ++i) {
      const int program = s * kProgramsPerSection + i + 1;
      Put16(body, program);
      Put16(body, 0xE000 | PmtPidOf(program));
    }
    AddPackets(packets, kPatPid, Section(kPatTableId, 1, body, 0, s, kPatSections - 1));
  }
  for (int pmt = first; pmt < first + kPmtsPerCycle; ++pmt) {
    const int program = 1 + pmt * kProgramsPerPmt;
    Bytes body;
    Put16(body, 0xE000 | kNullPid);
    Put16(body, 0xF000);
    body.push_back(0x03);
    Put16(body, 0xE000 | kAudioPid);
    Put16(body, 0xF000);
    AddPackets(packets, PmtPidOf(program), Section(kPmtTableId, static_cast<uint16_t>(program), body, 0, 0, 0));
  }
  return packets;
}

// A name of `letters` two-byte characters, valid in both GB 2312 and Big5 (lead and trail bytes
// in the ranges they share).
Bytes WideName(uint8_t selector, int seed, int letters) {
  Bytes name{selector};
  for (int i = 0; i < letters; ++i) {
    name.push_back(static_cast<uint8_t>(0xB0 + (seed + i) % 0x20));
    name.push_back(static_cast<uint8_t>(0xA1 + (seed * 7 + i) % 0x3E));
  }
  return name;
}

std::vector<DevicePacket> SdtCycle(int version) {
  std::vector<DevicePacket> packets;
  for (int s = 0; s < kSdtSections; ++s) {
    Bytes body;
    Put16(body, 1);  // original_network_id
    body.push_back(0xFF);
    for (int i = 0; i < kServicesPerSection; ++i) {
      const int service = s * kServicesPerSection + i + 1;
      const Bytes provider = WideName(0x13, service, 3), name = WideName(0x14, service + version, 5);
      Bytes descriptor{kServiceDescriptorTag, static_cast<uint8_t>(3 + provider.size() + name.size()), 0x01,
                       static_cast<uint8_t>(provider.size())};
      descriptor.insert(descriptor.end(), provider.begin(), provider.end());
      descriptor.push_back(static_cast<uint8_t>(name.size()));
      descriptor.insert(descriptor.end(), name.begin(), name.end());
      Put16(body, service);
      body.push_back(0xFC);
      Put16(body, 0x8000 | static_cast<int>(descriptor.size()));
      body.insert(body.end(), descriptor.begin(), descriptor.end());
    }
    AddPackets(packets, kSdtPid, Section(kSdtActualTableId, 1, body, version, s, kSdtSections - 1));
  }
  return packets;
}

struct Result {
  double seconds = 0;
  int64_t packets = 0;
  std::size_t services = 0;
  int64_t damaged = 0;
};

// Feeds every cycle `cycleOf` makes to `take`, the continuity counters running on from one to the next.
template <class Take>
int64_t Feed(int cycles, const std::function<const std::vector<DevicePacket>&(int)>& cycleOf, Take take) {
  std::vector<int> counters(kPidCount, 0);
  int64_t packets = 0;
  for (int cycle = 0; cycle < cycles; ++cycle)
    for (DevicePacket p : cycleOf(cycle)) {
      SetContinuity(p, counters[static_cast<std::size_t>(TsPid(p))]++);
      take(p);
      ++packets;
    }
  return packets;
}

Result Time(int cycles, const std::function<const std::vector<DevicePacket>&(int)>& cycleOf, bool scan) {
  Result best;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Result result;
    if (scan) {
      InputScanner scanner({.input = 1, .capture = "hostile", .untilTicks = 0});
      result.packets = Feed(cycles, cycleOf, [&](const DevicePacket& p) { scanner.Take(p); });
      const InputScan found = scanner.Finish(0, kPacketSize);
      result.services = found.services.size();
      result.damaged = found.damagedSections;
    } else {
      int64_t sum = 0;
      result.packets = Feed(cycles, cycleOf, [&](const DevicePacket& p) { sum += TsPid(p); });
      result.damaged = sum < 0;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run == 0 || result.seconds < best.seconds) best = result;
  }
  return best;
}

void Report(const char* what, int cycles, const std::function<const std::vector<DevicePacket>&(int)>& cycleOf) {
  const Result walk = Time(cycles, cycleOf, false);
  const Result scan = Time(cycles, cycleOf, true);
  std::printf("%-44s %8.1f MB  scan %7.2f s  (walk %5.2f s)  %zu services, %lld damaged sections\n", what,
              static_cast<double>(scan.packets) * kPacketSize / 1e6, scan.seconds, walk.seconds, scan.services,
              static_cast<long long>(scan.damaged));
}

}  // namespace

int main() {
  std::vector<std::vector<DevicePacket>> pat;
  for (int first = 0; first < kPmts; first += kPmtsPerCycle) pat.push_back(PatCycle(first));
  Report("PAT of 64768 programs, 16000 PMTs", kPatCycles, [&pat](int cycle) -> const std::vector<DevicePacket>& {
    return pat[static_cast<std::size_t>(cycle) % pat.size()];
  });
  std::vector<std::vector<DevicePacket>> sdt;
  for (int version = 0; version <= kMaxPsiVersion; ++version) sdt.push_back(SdtCycle(version));
  Report("SDT of a new version each cycle, GB 2312/Big5", kSdtCycles,
         [&sdt](int cycle) -> const std::vector<DevicePacket>& {
           return sdt[static_cast<std::size_t>(cycle) % sdt.size()];
         });
  return 0;
}
