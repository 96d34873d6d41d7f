/*
 * Runs one scan of an input. Take counts each packet on the rate meter first and then pushes PSI
 * packets into the tables. When a push reports a change, FollowServices gives the meter each
 * service's PIDs as a group, so the group's summed peak is followed from then on. Finish closes
 * the meter and builds the report from the meter and the tables, marking which PIDs the PAT and
 * PMTs name. ScanCapture and ScanSource run that loop over a file or a live source and add an
 * error when the result does not look like a transport stream.
 */
#include "scan/InputScanner.h"

#include <algorithm>
#include <bitset>
#include <set>

#include "image/PsiSection.h"
#include "scan/ComponentKinds.h"
#include "ts/InputRate.h"
#include "ts/TsFileReader.h"
#include "ts/TsFields.h"

namespace {

// The first language a stream announces, from its ISO 639, subtitling or teletext descriptors.
std::string LanguageOf(const PmtStream& stream) {
  // Precedence: an ISO 639 language comes first, then a subtitling entry's language, then a
  // teletext entry's; none gives an empty string.
  if (!stream.languages.empty()) return stream.languages.front().code;
  if (!stream.subtitles.empty()) return stream.subtitles.front().language;
  if (!stream.teletexts.empty()) return stream.teletexts.front().language;
  return {};
}

// The CA_PID of a CA descriptor (ECMs in a PMT): announced by it as much as a stream is.
std::optional<int> CaPidOf(const Descriptor& descriptor) {
  if (descriptor.tag != kCaDescriptorTag || descriptor.data.size() < 4) return std::nullopt;
  // The first two bytes are skipped and the top three bits of the third are masked off. For
  // example, bytes 0xE1 0x00 give (0x01 << 8) | 0x00 = 256.
  return (descriptor.data[2] & 0x1F) << 8 | descriptor.data[3];
}

// The PIDs a program's PMT names (its PCR, streams and CA streams), with the PMT's own.
std::vector<int> PidsOfProgram(int pmtPid, const PmtSection& pmt) {
  // The set holds each PID once, so a PCR carried on the video PID is counted a single time, and
  // the returned vector comes out sorted.
  std::set<int> pids{pmtPid, pmt.pcrPid};
  auto addCa = [&pids](const std::vector<Descriptor>& descriptors) {
    for (const Descriptor& d : descriptors)
      if (const auto ca = CaPidOf(d)) pids.insert(*ca);
  };
  addCa(pmt.programDescriptors);
  for (const PmtStream& stream : pmt.streams) {
    pids.insert(stream.pid);
    addCa(stream.descriptors);
  }
  // This runs after every insert, because either the PCR PID or a CA PID can be the null PID.
  pids.erase(kNullPid);  // a PCR PID of 0x1FFF: the program has no PCR
  return {pids.begin(), pids.end()};
}

}  // namespace

InputScanner::InputScanner(const ScanSettings& settings)
    : settings_(settings),
      meter_(settings.constantRate),
      untimedPacketLimit_(static_cast<int64_t>(static_cast<double>(settings.untilTicks) * kHighestInputRate /
                                               (double{kBitsPerPacket} * kPcrClockHz))) {}

bool InputScanner::Take(std::span<const uint8_t> packet) {
  // Without a clock, the part to read ends where it would at the highest rate an input runs at.
  if (settings_.untilTicks > 0 && !meter_.timed() && meter_.packets() >= untimedPacketLimit_) return false;
  // False here means this packet ended a stretch at or after untilTicks; the packet is not
  // counted.
  if (!meter_.Count(packet, settings_.untilTicks)) return false;
  // Its PID, its counter and its data cannot be trusted: the section readers pass it over too.
  if (HasTransportError(packet)) {
    // The meter has already counted this packet's slot, but the tables never see it; the scan goes
    // on.
    ++transportErrors_;
    return true;
  }
  const int pid = TsPid(packet);
  if (tables_.Reads(pid) && tables_.Push(pid, packet)) FollowServices();
  return true;
}

void InputScanner::FollowServices() {
  const auto follow = [this](uint16_t program) {
    const std::optional<int> pmtPid = tables_.PmtPidOf(program);
    // Program 0 (the NIT) is skipped, and so is a program whose PMT has not yet come whole.
    const PmtSection* pmt = program != 0 && pmtPid ? tables_.PmtOf(program) : nullptr;
    // A group given again under the same key is replaced, but its peak is kept, so following a
    // program more than once is harmless.
    if (pmt) meter_.FollowGroup(program, PidsOfProgram(*pmtPid, *pmt));
  };
  // The PAT's change may touch any program; a PMT's, only its own.
  if (tables_.patChanged()) {
    for (const PatEntry& entry : tables_.patEntries()) follow(entry.programNumber);
  } else {
    for (const uint16_t program : tables_.pmtsChanged()) follow(program);
  }
}

InputScan InputScanner::Finish(int64_t skippedBytes, std::size_t packetStride) {
  // This must run first: it times the packets after the last clock reading, and packets(),
  // timedTicks() and the rates read below all depend on it.
  meter_.Finish();
  InputScan scan;
  scan.input = settings_.input;
  scan.capture = settings_.capture;
  scan.transportStreamId = tables_.transportStreamId();
  scan.patSectionsMissing = tables_.PatSectionsMissing();
  scan.packets = meter_.packets();
  scan.transportErrors = transportErrors_;
  scan.seconds27MHz = meter_.timedTicks();
  // This is true whenever no rate was given, even if the PCRs gave no time; scan.timed says
  // whether any time was found.
  scan.timedByPcr = settings_.constantRate == 0;
  scan.givenRate = settings_.constantRate;
  scan.timed = meter_.timed();
  scan.clockPid = meter_.clockPid();
  scan.refusedRate = meter_.refusedRate();
  scan.packetStride = packetStride;
  scan.damagedSections = tables_.damagedSections();
  scan.skippedBytes = skippedBytes;

  const auto described = tables_.SdtServicesById();
  std::bitset<kPidCount> announced;
  // The PAT and null PIDs are always counted as announced, so they never appear in unannounced.
  announced.set(kPatPid);
  announced.set(kNullPid);
  for (const PatEntry& entry : tables_.patEntries()) {
    // PAT PIDs are checked against the bitset's range here; the PIDs set at the later loop come
    // from PidsOfProgram without such a check.
    if (entry.pid >= 0 && entry.pid < static_cast<int>(kPidCount)) announced.set(static_cast<std::size_t>(entry.pid));
    if (entry.programNumber == 0) continue;  // the NIT's PID
    ScannedService& service = scan.services.emplace_back();
    service.serviceId = entry.programNumber;
    service.pmtPid = entry.pid;
    if (const auto sdt = described.find(entry.programNumber); sdt != described.end()) {
      service.inSdt = true;
      service.name = sdt->second->name;
      service.provider = sdt->second->provider;
      service.nameBytes = sdt->second->nameBytes;
      service.providerBytes = sdt->second->providerBytes;
      service.scrambled = sdt->second->freeCaMode;
    }
    const PmtSection* pmt = tables_.PmtOf(entry.programNumber);
    if (!pmt) continue;
    service.pmtFound = true;
    service.pcrPid = pmt->pcrPid;
    // A service counts as scrambled if the SDT's free_CA_mode says so or if its PMT does.
    service.scrambled = service.scrambled || pmt->scrambled();
    for (const PmtStream& stream : pmt->streams) {
      ScannedStream& scanned = service.streams.emplace_back();
      scanned.pid = stream.pid;
      scanned.streamType = stream.streamType;
      scanned.kind = KindOf(stream);
      scanned.language = LanguageOf(stream);
      if (!stream.subtitles.empty()) scanned.subtitlingType = stream.subtitles.front().type;
      // A stream counts as scrambled when it carries a CA descriptor of its own.
      scanned.scrambled = stream.hasDescriptor(kCaDescriptorTag);
      scanned.descriptors = stream.descriptors;
      scanned.rate = meter_.RateOf(stream.pid);
    }
    const std::vector<int> pids = PidsOfProgram(entry.pid, *pmt);
    int64_t packets = 0;
    for (const int pid : pids) {
      announced.set(static_cast<std::size_t>(pid));
      // Each PID of the program (PMT, PCR, streams and ECMs) is summed once, because PidsOfProgram
      // deduplicates, and that sum gives the service's mean rate.
      packets += meter_.PacketsOf(pid);
    }
    service.rate = meter_.GroupRate(entry.programNumber, packets);
  }

  // Every PID with at least one packet is listed in PID order; any that no PAT or PMT named is
  // also listed as unannounced.
  for (int pid = 0; pid < static_cast<int>(kPidCount); ++pid) {
    const int64_t packets = meter_.PacketsOf(pid);
    if (packets == 0) continue;
    scan.pids.push_back({pid, packets, meter_.RateOf(pid)});
    if (!announced[static_cast<std::size_t>(pid)]) scan.unannounced.push_back(pid);
  }
  return scan;
}

CaptureScan ScanCapture(const std::filesystem::path& path, const ScanSettings& settings,
                        const ScanReadProgress& progress) {
  const TsFileReader* reading = nullptr;  // the reader asks after its blocks, once it is there
  std::function<bool()> afterBlock;
  // The lambda captures `reading` by reference, so it sees the reader's address once the line
  // after construction sets it.
  if (progress) afterBlock = [&] { return progress(reading->bytesRead(), reading->fileBytes()); };
  TsFileReader reader(path, afterBlock);
  reading = &reader;
  // If the file cannot be opened, the result holds an empty scan with the error.
  if (!reader.result()) return {{}, settings.capture + ": " + reader.result().Reason()};
  InputScanner scanner(settings);
  // The loop ends on an empty span (the end of the file or a read error) or when Take reports that
  // the part to read is over.
  for (std::span<const uint8_t> packet = reader.Next(); !packet.empty() && scanner.Take(packet); packet = reader.Next()) {
  }
  CaptureScan result{scanner.Finish(reader.skippedBytes(), reader.packetStride()), {}};
  // The scan is kept even when an error is set. The checks run in order: a read failure first,
  // then an empty file, then the judgment from packets and skipped bytes.
  if (!reader.result())
    result.error = settings.capture + ": " + reader.result().Reason();
  else if (reader.fileBytes() == 0)
    result.error = settings.capture + " is empty";
  else if (IsNoTransportStream(result.scan.packets, result.scan.skippedBytes))
    result.error = settings.capture + " is no transport stream: " + std::to_string(result.scan.skippedBytes) +
                   " of the bytes read are in no packet, " + std::to_string(result.scan.packets) + " packets found";
  return result;
}

CaptureScan ScanSource(PacketSource& source, const ScanSettings& settings) {
  InputScanner scanner(settings);
  for (std::span<const uint8_t> packet = source.Next(); !packet.empty() && scanner.Take(packet); packet = source.Next()) {
  }
  // The source's own error is kept as it is. Only when the source reports none is the scan judged
  // from its packets and skipped bytes, and the stride is always kPacketSize.
  CaptureScan result{scanner.Finish(source.skippedBytes(), kPacketSize), source.error()};
  if (result.error.empty() && IsNoTransportStream(result.scan.packets, result.scan.skippedBytes))
    result.error = settings.capture + " carried no transport-stream packets";
  return result;
}
