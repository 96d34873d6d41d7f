// The image's tables as a standard demultiplexer reads them: libdvbpsi decodes the packets we write.
// The image gives every packet continuity counter 0, so the tests push them renumbered per PID.

#include <gtest/gtest.h>

#include "DvbpsiDecoder.h"  // dvbpsi.h, which refuses a second inclusion, before the table headers

extern "C" {
#include <dvbpsi/demux.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/sdt.h>
}

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "image/ImageLayout.h"
#include "image/ImageParser.h"
#include "image/ImageWriter.h"
#include "image/Nit.h"
#include "image/Pat.h"
#include "image/Pmt.h"
#include "image/PsiSection.h"
#include "image/Sdt.h"
#include "image/TableStream.h"

namespace {

// What OnPat collected. tables counts callbacks, so a PAT split over several sections must still
// arrive as exactly one table. version stays -1 until a table arrives.
struct DecodedPat {
  int tables = 0;
  uint16_t tsid = 0;
  int version = -1;
  std::vector<std::pair<uint16_t, uint16_t>> programs;  // number, PID
};

// libdvbpsi hands the decoded PAT to this callback. It copies the ID, the version and the program
// list in order, then deletes the table.
void OnPat(void* data, dvbpsi_pat_t* pat) {
  auto* out = static_cast<DecodedPat*>(data);
  ++out->tables;
  out->tsid = pat->i_ts_id;
  out->version = pat->i_version;
  for (dvbpsi_pat_program_t* p = pat->p_first_program; p; p = p->p_next) out->programs.emplace_back(p->i_number, p->i_pid);
  dvbpsi_pat_delete(pat);
}

class PatSections : public ::testing::TestWithParam<int> {};

// n programs from VariedConfig at version 21. The PAT's sections are cut from the image at
// kPatIndex and pushed through one decoder.
TEST_P(PatSections, DecodeToEveryProgramAndParseBackTheSame) {
  const int n = GetParam();
  auto cfg = VariedConfig(n);
  const std::vector<DevicePacket> image = BuildImagePackets(*cfg, 21);
  const int sections = PatSectionCount(n);
  const std::vector<DevicePacket> pat(image.begin() + kPatIndex, image.begin() + kPatIndex + sections);

  DecodedPat decoded;
  {
    Decoder decoder;
    ASSERT_TRUE(dvbpsi_pat_attach(decoder.get(), &OnPat, &decoded));
    decoder.Push(pat);
    dvbpsi_pat_detach(decoder.get());
    EXPECT_EQ(Messages(), "");
  }
  ASSERT_EQ(decoded.tables, 1) << "the PAT of " << n << " programs did not arrive whole";
  EXPECT_EQ(decoded.tsid, static_cast<uint16_t>(cfg->A.TransportStreamId));
  EXPECT_EQ(decoded.version, 21);
  // The first entry is program 0 pointing at the NIT PID 0x10. Each program's service ID and PMT
  // PID follow in order, giving n + 1 entries.
  ASSERT_EQ(decoded.programs.size(), static_cast<std::size_t>(n + 1));
  EXPECT_EQ(decoded.programs[0], std::make_pair(uint16_t{0}, uint16_t{0x10}));
  for (int k = 0; k < n; ++k)
    EXPECT_EQ(decoded.programs[static_cast<std::size_t>(k + 1)],
              std::make_pair(cfg->A.Programs[k].ServiceId, static_cast<uint16_t>(cfg->A.PmtPidOfProgram[k])))
        << "program " << k;

  // The whole image, parsed back into a fresh record, must give the same record byte for byte.
  auto back = NewConfig();
  int version = 0;
  const ParsedImage parsed = ParsePlayedBackImage(Flatten(image), *back, version);
  EXPECT_EQ(parsed.programCount, n);
  EXPECT_TRUE(SameRecord(*back, *cfg));
}

// 41 programs fit one section, 42 and 83 need two, and 84 and 100 need three.
INSTANTIATE_TEST_SUITE_P(MoreThan41Programs, PatSections, ::testing::Values(41, 42, 50, 83, 84, 100));

// streams and descriptorTags run in parallel, with one entry for each elementary stream.
struct DecodedPmt {
  int tables = 0;
  uint16_t pcrPid = 0;
  std::vector<std::pair<uint8_t, uint16_t>> streams;  // stream_type, PID
  std::vector<std::vector<uint8_t>> descriptorTags;
};

// Records each elementary stream's type and PID and the tags of its descriptors, then deletes the
// table it was handed.
void OnPmt(void* data, dvbpsi_pmt_t* pmt) {
  auto* out = static_cast<DecodedPmt*>(data);
  ++out->tables;
  out->pcrPid = pmt->i_pcr_pid;
  for (dvbpsi_pmt_es_t* es = pmt->p_first_es; es; es = es->p_next) {
    out->streams.emplace_back(es->i_type, es->i_pid);
    std::vector<uint8_t>& tags = out->descriptorTags.emplace_back();
    for (dvbpsi_descriptor_t* d = es->p_first_descriptor; d; d = d->p_next) tags.push_back(d->i_tag);
  }
  dvbpsi_pmt_delete(pmt);
}

TEST(Pmts, DecodeWithTheirStreamsAndDescriptors) {
  auto cfg = VariedConfig(6);  // one program of each kind
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE("program " + std::to_string(k));
    const ProgramEntry& p = cfg->A.Programs[k];
    DevicePacket pmt = BuildPmt(*cfg, k);
    if (!p.GeneratePmt) {  // a decoder filters on the PMT PID, which such a packet names only at its end
      // Moves the PMT PID, with the payload start bit 0x40, into the header and turns the trailing
      // bytes back into stuffing.
      pmt[1] = static_cast<uint8_t>(0x40 | p.PmtPid >> 8);
      pmt[2] = static_cast<uint8_t>(p.PmtPid & 0xFF);
      pmt[186] = pmt[187] = 0xFF;
    }
    DecodedPmt decoded;
    {
      Decoder decoder;
      // The PMT decoder is bound to the program number, which is the service ID here.
      ASSERT_TRUE(dvbpsi_pmt_attach(decoder.get(), p.ServiceId, &OnPmt, &decoded));
      decoder.Push({pmt});
      dvbpsi_pmt_detach(decoder.get());
      EXPECT_EQ(Messages(), "");
    }
    ASSERT_EQ(decoded.tables, 1);
    EXPECT_EQ(decoded.pcrPid, p.PcrPidOut);
    std::vector<std::pair<uint8_t, uint16_t>> expected;
    // Video and audio stream types are copied from what was decoded, so only their PIDs and order
    // are checked. Data types are checked: 0x82 for code 1 and 0x06 otherwise.
    if (p.VideoPidOut != kNoPid) expected.emplace_back(decoded.streams.at(0).first, p.VideoPidOut);
    for (const AudioStream& a : p.Audio)
      if (a.PidOut != kNoPid) expected.emplace_back(decoded.streams.at(expected.size()).first, a.PidOut);
    for (const DataStream& d : p.Data)
      if (d.PidOut != kNoPid) {
        expected.emplace_back(d.Type == 1 ? 0x82 : 0x06, d.PidOut);
        const std::vector<uint8_t> tags = decoded.descriptorTags.at(expected.size() - 1);
        // Subtitles off gives no descriptors. Code 1 gives one 0x0A descriptor, and other codes
        // give 0x52, 0x0A and 0x59 in that order.
        if (!d.SubtitleEnabled) EXPECT_TRUE(tags.empty());
        else if (d.Type == 1) EXPECT_EQ(tags, std::vector<uint8_t>({0x0A}));
        else EXPECT_EQ(tags, std::vector<uint8_t>({0x52, 0x0A, 0x59}));
      }
    EXPECT_EQ(decoded.streams, expected);
  }
}

// Shared by OnSdt and OnNit, with a separate counter for each table kind.
struct DecodedSi {
  int sdtTables = 0;
  int nitTables = 0;
  std::vector<uint16_t> serviceIds;
  std::vector<std::string> serviceNames;
  std::string networkName;
};

// Collects service IDs and, from each 0x48 descriptor of at least 23 bytes, the 10 bytes at offset
// 13. Before them come the type (1 byte), the provider name length (1), the provider name (10) and
// the name length (1).
void OnSdt(void* data, dvbpsi_sdt_t* sdt) {
  auto* out = static_cast<DecodedSi*>(data);
  ++out->sdtTables;
  for (dvbpsi_sdt_service_t* s = sdt->p_first_service; s; s = s->p_next) {
    out->serviceIds.push_back(s->i_service_id);
    for (dvbpsi_descriptor_t* d = s->p_first_descriptor; d; d = d->p_next)
      if (d->i_tag == 0x48 && d->i_length >= 23)  // service name: after type and the provider name
        out->serviceNames.emplace_back(reinterpret_cast<const char*>(d->p_data + 13), 10);
  }
  dvbpsi_sdt_delete(sdt);
}

// Takes the network name from the NIT's 0x40 descriptor, all i_length bytes of it.
void OnNit(void* data, dvbpsi_nit_t* nit) {
  auto* out = static_cast<DecodedSi*>(data);
  ++out->nitTables;
  for (dvbpsi_descriptor_t* d = nit->p_first_descriptor; d; d = d->p_next)
    if (d->i_tag == 0x40) out->networkName.assign(reinterpret_cast<const char*>(d->p_data), d->i_length);
  dvbpsi_nit_delete(nit);
}

// Called by the demultiplexer for each new table_id and extension. It attaches an SDT decoder for
// 0x42 and a NIT decoder for 0x40, and leaves all other tables unattached.
void OnNewSubtable(dvbpsi_t* handle, uint8_t tableId, uint16_t extension, void* data) {
  if (tableId == 0x42) dvbpsi_sdt_attach(handle, tableId, extension, &OnSdt, data);
  if (tableId == 0x40) dvbpsi_nit_attach(handle, tableId, extension, &OnNit, data);
}

// 33 services fill DVB's limit of 1024 bytes per SI section. libdvbpsi's demultiplexer reads longer
// sections as well (TableStreamDecoded has 100 services).
TEST(SiTables, SdtAcrossContinuationPacketsAndNitDecode) {
  // 33 services make an SDT section of 12 + 30·33 = 1002 bytes.
  auto cfg = VariedConfig(33);
  DecodedSi decoded;
  {
    // SDT and NIT go to separate handles, one for each PID, each with its own demultiplexer.
    Decoder sdt;
    ASSERT_TRUE(dvbpsi_AttachDemux(sdt.get(), &OnNewSubtable, &decoded));
    sdt.Push(BuildSdt(*cfg));
    dvbpsi_DetachDemux(sdt.get());
    Decoder nit;
    ASSERT_TRUE(dvbpsi_AttachDemux(nit.get(), &OnNewSubtable, &decoded));
    nit.Push({BuildNit(*cfg)});
    dvbpsi_DetachDemux(nit.get());
    EXPECT_EQ(Messages(), "");
  }
  ASSERT_EQ(decoded.sdtTables, 1);
  ASSERT_EQ(decoded.nitTables, 1);
  EXPECT_EQ(decoded.networkName, "Example TV");
  ASSERT_EQ(decoded.serviceIds.size(), 33u);
  ASSERT_EQ(decoded.serviceNames.size(), 33u);
  for (int k = 0; k < 33; ++k) {
    EXPECT_EQ(decoded.serviceIds[static_cast<std::size_t>(k)], cfg->A.Services[k].ServiceId);
    // Names are compared as the full 10-byte field, zero padding included.
    EXPECT_EQ(decoded.serviceNames[static_cast<std::size_t>(k)], std::string(cfg->A.Services[k].ServiceName, 10));
  }
}

// The exported table stream pushed with the counters it carries, each PID to its own decoder as a
// demultiplexer routes them: every table arrives and no packet is reported out of step.
class TableStreamDecoded : public ::testing::TestWithParam<int> {};

// Decoders are keyed by PID: PAT, NIT and SDT always, plus one PMT decoder for each program whose
// PMT is generated. A packet on any other PID fails the test.
TEST_P(TableStreamDecoded, EveryTableArrivesWithoutAContinuityError) {
  const int n = GetParam();
  auto cfg = VariedConfig(n);
  DecodedPat pat;
  DecodedSi si;
  std::map<int, DecodedPmt> pmts;  // by PMT PID
  std::map<int, std::unique_ptr<Decoder>> decoders;
  for (int pid : {kPatPid, kNitPid, kSdtPid}) decoders[pid] = std::make_unique<Decoder>();
  ASSERT_TRUE(dvbpsi_pat_attach(decoders[kPatPid]->get(), &OnPat, &pat));
  ASSERT_TRUE(dvbpsi_AttachDemux(decoders[kNitPid]->get(), &OnNewSubtable, &si));
  ASSERT_TRUE(dvbpsi_AttachDemux(decoders[kSdtPid]->get(), &OnNewSubtable, &si));
  for (int k = 0; k < n; ++k) {
    const ProgramEntry& p = cfg->A.Programs[k];
    if (!p.GeneratePmt) continue;
    decoders[p.PmtPid] = std::make_unique<Decoder>();
    ASSERT_TRUE(dvbpsi_pmt_attach(decoders[p.PmtPid]->get(), p.ServiceId, &OnPmt, &pmts[p.PmtPid]));
  }

  // PushAsIs keeps the continuity counters the stream carries, so a counter out of step would show
  // in the messages.
  for (const DevicePacket& packet : BuildTableStream(*cfg, 9, kDefaultTableRepeats)) {
    // The 13-bit PID: the low five bits of byte 1, then byte 2.
    const int pid = (packet[1] & 0x1F) << 8 | packet[2];
    ASSERT_TRUE(decoders.count(pid)) << "a packet on PID " << pid << ", which carries no expected table";
    decoders[pid]->PushAsIs(packet);
  }
  dvbpsi_pat_detach(decoders[kPatPid]->get());
  dvbpsi_DetachDemux(decoders[kNitPid]->get());
  dvbpsi_DetachDemux(decoders[kSdtPid]->get());
  for (auto& [pid, decoded] : pmts) dvbpsi_pmt_detach(decoders[pid]->get());
  EXPECT_EQ(Messages(), "");

  // Each table must come out once, although the stream is built with kDefaultTableRepeats.
  EXPECT_EQ(pat.tables, 1);
  EXPECT_EQ(pat.version, 9);
  EXPECT_EQ(pat.programs.size(), static_cast<std::size_t>(n + 1));
  EXPECT_EQ(si.nitTables, 1);
  EXPECT_EQ(si.sdtTables, 1);
  ASSERT_EQ(si.serviceNames.size(), static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    EXPECT_EQ(si.serviceNames[static_cast<std::size_t>(k)], std::string(cfg->A.Services[k].ServiceName, 10));
  for (auto& [pid, decoded] : pmts) EXPECT_EQ(decoded.tables, 1) << "the PMT on PID " << pid;
}

// From one program with a one-packet SDT up to 100 programs, with three PAT sections and a long
// SDT.
INSTANTIATE_TEST_SUITE_P(Programs, TableStreamDecoded, ::testing::Values(1, 12, 41, 100));

}  // namespace
