#include "image/Pmt.h"

#include <algorithm>
#include <array>
#include <optional>

#include "config/StreamTypes.h"
#include "image/ImageLayout.h"
#include "image/PsiSection.h"

namespace {

// system_clock_descriptor (external reference 0, accuracy 0) and smoothing_buffer_descriptor
// (sb_leak_rate 27500 = 11,000,000 bit/s, sb_size 1536 bytes).
constexpr std::array<uint8_t, 12> kProgramInfo{0x0B, 0x02, 0x40, 0x1F, 0x10, 0x06,
                                               0xC0, 0x6B, 0x6C, 0xC0, 0x06, 0x00};
// AC-3 descriptor with component_type 0x52.
constexpr std::array<uint8_t, 5> kAc3Descriptor{0x6A, 0x03, 0x80, 0x52, 0x00};

// A PMT on the null PID names its own PID in the packet's last two bytes.
constexpr std::size_t kPmtPidTailAt = kPacketSize - 2;

constexpr uint8_t kStreamIdentifierDescriptor = 0x52;
constexpr uint8_t kStreamIdentifierLength = 1;
constexpr uint8_t kSubtitleComponentTag = 0x06;
constexpr uint8_t kIso639LanguageDescriptor = 0x0A;
constexpr std::size_t kLanguageBytes = sizeof(DataStream::LanguageCode) - 1;  // ISO 639-2: three letters
constexpr uint8_t kIso639LanguageLength = kLanguageBytes + 1;  // the language and audio_type
constexpr uint8_t kSubtitlingDescriptor = 0x59;
constexpr uint8_t kSubtitlingLength = kLanguageBytes + 1 + 2 + 2;  // language, type, both page ids
constexpr uint16_t kCompositionPageId = 0x0004;
constexpr uint16_t kAncillaryPageId = 0x0005;
// The descriptor loops of a subtitled data stream: the ISO 639 language descriptor alone (0x82), or
// stream identifier, ISO 639 language and subtitling descriptors (0x06).
constexpr std::size_t kPrivateSectionsSubtitleInfoLength = kDescriptorHeaderSize + kIso639LanguageLength;
constexpr std::size_t kDvbSubtitleInfoLength = (kDescriptorHeaderSize + kStreamIdentifierLength) +
                                               (kDescriptorHeaderSize + kIso639LanguageLength) +
                                               (kDescriptorHeaderSize + kSubtitlingLength);
// Where the reader takes the language and subtitling type back from in each of those loops: the ISO
// 639 descriptor's body, or the subtitling descriptor's, the last of the three.
constexpr std::size_t kPrivateSectionsLanguageAt = kDescriptorHeaderSize;
constexpr std::size_t kDvbSubtitleLanguageAt = kDvbSubtitleInfoLength - kSubtitlingLength;

void WriteEsInfoLength(ByteWriter& w, std::size_t length) { w.U16(static_cast<uint16_t>(0xF000 | length)); }

void WriteStreamHead(ByteWriter& w, uint8_t streamType, int16_t pid) {
  w.U8(streamType);
  w.SectionPid(pid);
}

void WriteDataStream(ByteWriter& w, const DataStream& data) {
  const uint8_t type = StreamTypeFor(StreamKind::Data, data.Type);
  const auto subtitlingType = static_cast<uint8_t>(data.SubtitlingType & 0xFF);
  WriteStreamHead(w, type, data.PidOut);
  if (!data.SubtitleEnabled) {
    WriteEsInfoLength(w, 0);
  } else if (type == kPrivateSectionsStreamType) {
    WriteEsInfoLength(w, kPrivateSectionsSubtitleInfoLength);
    w.U8(kIso639LanguageDescriptor);
    w.U8(kIso639LanguageLength);
    w.Text(data.LanguageCode, kLanguageBytes);
    w.U8(subtitlingType);  // in the audio_type position
  } else {
    WriteEsInfoLength(w, kDvbSubtitleInfoLength);
    w.U8(kStreamIdentifierDescriptor);
    w.U8(kStreamIdentifierLength);
    w.U8(kSubtitleComponentTag);
    w.U8(kIso639LanguageDescriptor);
    w.U8(kIso639LanguageLength);
    w.Text(data.LanguageCode, kLanguageBytes);
    w.U8(0x00);
    w.U8(kSubtitlingDescriptor);
    w.U8(kSubtitlingLength);
    w.Text(data.LanguageCode, kLanguageBytes);
    w.U8(subtitlingType);
    w.U16(kCompositionPageId);
    w.U16(kAncillaryPageId);
  }
}


// The subtitle fields of a data stream, taken from where WriteDataStream puts them inside the
// stream's descriptors; descriptors laid out any other way announce no subtitles that we can read.
void ReadSubtitle(const PacketReader& p, uint8_t streamType, std::size_t infoAt, std::size_t infoLength,
                  DataStream& data) {
  const bool dvbSubtitles = streamType != kPrivateSectionsStreamType;
  const std::size_t languageAt = dvbSubtitles ? kDvbSubtitleLanguageAt : kPrivateSectionsLanguageAt;
  data.SubtitleEnabled = infoLength >= languageAt + kLanguageBytes + 1 ? 1 : 0;
  if (!data.SubtitleEnabled) return;
  ByteReader r(p, infoAt + languageAt);
  for (std::size_t i = 0; i < kLanguageBytes; ++i) data.LanguageCode[i] = static_cast<char>(r.U8());
  data.LanguageCode[kLanguageBytes] = '\0';
  data.SubtitlingType = r.U8();
}

// The first of `slots` that no stream of this PMT has claimed yet, now claimed; none when all are.
template <typename Stream, std::size_t N>
Stream* ClaimFreeSlot(Stream (&slots)[N], std::array<bool, N>& claimed) {
  const auto free = std::find(claimed.begin(), claimed.end(), false);
  if (free == claimed.end()) return nullptr;
  *free = true;
  return &slots[free - claimed.begin()];
}

}  // namespace

DevicePacket BuildPmt(const MuxConfig& cfg, int k) {
  const ProgramEntry& program = cfg.A.Programs[k];
  const bool generate = program.GeneratePmt != 0;
  DevicePacket packet;
  StartTablePacket(packet, program.PmtPid);
  const SectionHead head{kPmtTableId, program.ServiceId};  // program_number
  ByteWriter w = BeginSection(packet, head, kPsiLengthFlags);
  w.SectionPid(program.PcrPidOut);  // written even when it holds no PID
  WriteEsInfoLength(w, kProgramInfo.size());
  w.Bytes(kProgramInfo);

  if (program.VideoPidOut != kNoPid) {
    WriteStreamHead(w, StreamTypeFor(StreamKind::Video, program.VideoType), program.VideoPidOut);
    WriteEsInfoLength(w, 0);
  }
  for (const AudioStream& audio : program.Audio) {
    if (audio.PidOut == kNoPid) continue;
    const uint8_t type = StreamTypeFor(StreamKind::Audio, audio.Type);
    WriteStreamHead(w, type, audio.PidOut);
    if (type == kAc3StreamType) {
      WriteEsInfoLength(w, kAc3Descriptor.size());
      w.Bytes(kAc3Descriptor);
    } else {
      WriteEsInfoLength(w, 0);
    }
  }
  for (const DataStream& data : program.Data)
    if (data.PidOut != kNoPid) WriteDataStream(w, data);
  FinishSection(packet, w);

  if (!generate) {
    // The device is not to generate this PMT: the packet moves to the null PID (bytes 1 and 2 carry
    // only the PID, no start flag) and the PMT PID, with the start flag, takes the last two bytes.
    std::copy_n(packet.begin() + kTsPidAt, 2, packet.begin() + kPmtPidTailAt);
    ByteWriter(packet, kTsPidAt).U16(static_cast<uint16_t>(kNullPid));
  }
  return packet;
}

uint16_t PmtProgramNumber(std::span<const uint8_t> packets) {
  return PacketReader(packets).U16(kSectionOffset + kSectionHeaderSize);
}

std::optional<ProgramEntry> ReadPmt(std::span<const uint8_t> packets, int16_t pmtPid, ProgramEntry program) {
  const std::optional<PacketReader> packet = PacketIn(packets, 0);
  if (!packet) return std::nullopt;
  const PacketReader& p = *packet;
  // Streams go into the first free slots in PMT order; the claims are this read's scratch state.
  std::array<bool, 4> audioClaimed{};
  std::array<bool, 2> dataClaimed{};

  int16_t pid = p.SectionPid(kTsPidAt);
  uint8_t generate = 1;
  if (pid == kNullPid) {
    pid = p.SectionPid(kPmtPidTailAt);
    generate = 0;
  }
  if (p.U8(0) != kTsSync || pid != pmtPid || !SectionIsWhole(p.Bytes(0, kPacketSize), kPmtTableId))
    return std::nullopt;
  ByteReader r(p, kSectionOffset);
  program.ServiceId = ReadSectionHead(r).extension;
  const int16_t pcrPid = r.SectionPid();
  // The program descriptors are skipped whatever their length; a length that runs past the section
  // leaves the whole PMT unread, as a section that runs past its packet does.
  const auto programInfoLength = static_cast<std::size_t>(r.Length12());
  const std::size_t loopEnd = SectionCrcOffset(p.Bytes(0, kPacketSize));
  if (r.Position() > loopEnd || programInfoLength > loopEnd - r.Position()) return std::nullopt;
  r.Skip(programInfoLength);
  program.GeneratePmt = generate;
  program.PmtPid = pid;
  program.PcrPidOut = pcrPid;

  while (r.Position() + kEsEntryHeaderSize <= loopEnd) {
    const uint8_t streamType = r.U8();
    const int16_t esPid = r.SectionPid();
    const auto infoLength = static_cast<std::size_t>(r.Length12());
    const std::size_t infoAt = r.Position();
    if (infoLength > loopEnd - infoAt) break;  // descriptors that run past the section end the loop
    r.Skip(infoLength);

    const std::optional<ClassifiedStream> stream = ClassifyStreamType(streamType);
    if (!stream) continue;
    switch (stream->kind) {
      case StreamKind::Video:
        program.VideoPidOut = esPid;
        program.VideoType = stream->code;
        break;
      case StreamKind::Audio:
        if (AudioStream* audio = ClaimFreeSlot(program.Audio, audioClaimed)) {
          audio->PidOut = esPid;
          audio->Type = stream->code;
        }
        break;
      case StreamKind::Data:
        if (DataStream* data = ClaimFreeSlot(program.Data, dataClaimed)) {
          data->PidOut = esPid;
          data->Type = stream->code;
          ReadSubtitle(p, streamType, infoAt, infoLength, *data);
        }
        break;
    }
  }
  return program;
}
