/*
 * Builds scan results by hand for the proposal tests. Each stream helper goes through Stream,
 * which sets the PID, the stream type, the kind and a rate whose two fields both hold the given
 * peak. The DVB private-data helpers use stream type 0x06 and add an empty descriptor whose tag
 * names the kind. Service wraps the streams as found in the SDT with a whole PMT. Input gathers
 * the services' PMT, PCR and stream PIDs into the input's measured PID list.
 */
#include "ProposalScanBuilders.h"

#include <algorithm>
#include <map>

#include "config/MuxConfig.h"
#include "ts/PsiTables.h"

namespace {

// One 188-byte packet is 1,504 bits, so ten a second make 15,040 bit/s.
constexpr int64_t kTablePeak = 15'040;  // ten packets a second

ScannedStream Stream(int pid, uint8_t streamType, ComponentKind kind, int64_t peak) {
  ScannedStream s;
  s.pid = pid;
  s.streamType = streamType;
  s.kind = kind;
  s.rate = {peak, peak};
  return s;
}

}  // namespace

ScannedStream Video(int pid, uint8_t streamType, int64_t peak) {
  return Stream(pid, streamType, ComponentKind::Video, peak);
}

ScannedStream Audio(int pid, uint8_t streamType, int64_t peak) {
  return Stream(pid, streamType, ComponentKind::Audio, peak);
}

ScannedStream DvbAc3(int pid) {
  ScannedStream s = Stream(pid, 0x06, ComponentKind::Audio, kStreamPeak);
  s.descriptors.push_back({kAc3DescriptorTag, {}});
  return s;
}

ScannedStream Subtitles(int pid, const std::string& language, uint8_t subtitlingType) {
  ScannedStream s = Stream(pid, 0x06, ComponentKind::Subtitle, kStreamPeak);
  s.language = language;
  s.subtitlingType = subtitlingType;
  s.descriptors.push_back({kSubtitlingDescriptorTag, {}});
  return s;
}

ScannedStream Teletext(int pid, const std::string& language) {
  ScannedStream s = Stream(pid, 0x06, ComponentKind::Teletext, kStreamPeak);
  s.language = language;
  s.descriptors.push_back({kTeletextDescriptorTag, {}});
  return s;
}

ScannedStream Data(int pid, uint8_t streamType) { return Stream(pid, streamType, ComponentKind::Data, kStreamPeak); }

ScannedService Service(uint16_t serviceId, const std::string& name, int pmtPid, int pcrPid,
                       std::vector<ScannedStream> streams) {
  ScannedService s;
  s.serviceId = serviceId;
  s.name = name;
  // The raw bytes are kept beside the name, so a test can hand in bytes that are not valid UTF-8.
  s.nameBytes.assign(name.begin(), name.end());
  s.inSdt = true;
  s.pmtPid = pmtPid;
  s.pcrPid = pcrPid;
  s.pmtFound = true;
  s.streams = std::move(streams);
  return s;
}

InputScan Input(int input, std::vector<ScannedService> services, uint16_t transportStreamId) {
  InputScan scan;
  scan.input = input;
  scan.capture = "input" + std::to_string(input) + ".ts";
  scan.transportStreamId = transportStreamId;
  scan.timed = true;  // its rates are measured
  // A std::map holds each PID once and walks the PIDs in ascending order. emplace leaves an
  // existing entry alone while [] overwrites it, so a PCR on the video PID ends with the video's
  // peak: with PCR and video both on 100, PID 100 first gets 15,040 and then 1,000,000.
  std::map<int, int64_t> peaks;
  for (const ScannedService& s : services) {
    peaks.emplace(s.pmtPid, kTablePeak);
    if (s.pcrPid != kNoPid) peaks.emplace(s.pcrPid, kTablePeak);
    for (const ScannedStream& stream : s.streams) peaks[stream.pid] = stream.rate.peak;
  }
  for (const auto& [pid, peak] : peaks) scan.pids.push_back({pid, 1000, {peak, peak}});
  scan.services = std::move(services);
  return scan;
}
