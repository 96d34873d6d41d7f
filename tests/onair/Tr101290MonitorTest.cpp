// The indicators the fixture's damages do not reach, each from a few hand-made packets at known
// times: what fires it, and its near miss that must not.

#include <gtest/gtest.h>

#include <functional>

#include "CaptureBuilders.h"
#include "image/PsiSection.h"
#include "onair/Tr101290Monitor.h"

namespace {

// PCR clock ticks in one millisecond, so the times below read as milliseconds of the stream's
// clock.
constexpr int64_t kMs = kPcrClockHz / 1000;
constexpr int kPid = 0x300;

// Makes a unit-start packet whose payload opens with a PES header carrying a PTS. Every such
// packet has the same header, so a PTS gap comes only from the time handed to Packet.
DevicePacket WithPts(int counter) {
  DevicePacket p = TsPacket(kPid, counter);
  p[1] |= kUnitStart;
  const uint8_t pes[] = {0, 0, 1, 0xE0, 0, 0, 0x80, 0x80, 5, 0x21, 0, 1, 0, 1};
  std::copy(std::begin(pes), std::end(pes), p.begin() + kTsHeaderSize);
  return p;
}

// Byte 5 is the adaptation field's flags byte, so this only means something on a packet with an
// adaptation field, as PcrPacket's are.
DevicePacket Discontinuous(DevicePacket p) {
  p[5] |= 0x80;  // discontinuity_indicator
  return p;
}

// Each case feeds a fresh monitor, then checks the total of one indicator only; the others may
// count anything.
struct MonitorCase {
  const char* name;
  std::function<void(Tr101290Monitor&)> feed;
  Indicator indicator;
  int64_t count;
};

const MonitorCase kMonitorCases[] = {
    {"a packet sent twice is no continuity error",
     [](Tr101290Monitor& m) {
       // A counter repeated once is a duplicate and passes, while the same counter three times in
       // a row (the next case) counts one error.
       for (int cc : {0, 1, 1, 2}) m.Packet(TsPacket(kPid, cc), 0, 0);
     },
     Indicator::Continuity, 0},
    {"a packet sent three times is",
     [](Tr101290Monitor& m) {
       for (int cc : {0, 1, 1, 1, 2}) m.Packet(TsPacket(kPid, cc), 0, 0);
     },
     Indicator::Continuity, 1},
    {"the transport_error_indicator",
     [](Tr101290Monitor& m) {
       DevicePacket p = TsPacket(kPid, 0);
       // Sets transport_error_indicator, the top bit of byte 1.
       p[1] |= 0x80;
       m.Packet(p, 0, 0);
     },
     Indicator::Transport, 1},
    // Its counter cannot be trusted, so its PID's count starts again at the next packet.
    {"a packet with a transport error leaves no continuity error behind",
     [](Tr101290Monitor& m) {
       DevicePacket damaged = TsPacket(kPid, 2);
       damaged[1] |= 0x80;
       for (const DevicePacket& p : {TsPacket(kPid, 0), TsPacket(kPid, 1), damaged, TsPacket(kPid, 3)}) m.Packet(p, 0, 0);
     },
     Indicator::Continuity, 0},
    {"one on another PID leaves this PID's count as it was",
     [](Tr101290Monitor& m) {
       // The damaged packet is on the next PID, so this PID still goes 0, 1, 3 and one gap is
       // counted.
       DevicePacket damaged = TsPacket(kPid + 1, 2);
       damaged[1] |= 0x80;
       for (const DevicePacket& p : {TsPacket(kPid, 0), TsPacket(kPid, 1), damaged, TsPacket(kPid, 3)}) m.Packet(p, 0, 0);
     },
     Indicator::Continuity, 1},
    {"PCRs 40 ms apart", [](Tr101290Monitor& m) {
       m.Packet(PcrPacket(kPid, 0, 0), 0, 0);
       // 40 ms between PCRs passes and 41 ms fires, so the limit lies between them.
       m.Packet(PcrPacket(kPid, 1, 40 * kMs), 100, 40 * kMs);
     },
     Indicator::PcrRepetition, 0},
    {"PCRs 41 ms apart", [](Tr101290Monitor& m) {
       m.Packet(PcrPacket(kPid, 0, 0), 0, 0);
       m.Packet(PcrPacket(kPid, 1, 41 * kMs), 100, 41 * kMs);
     },
     Indicator::PcrRepetition, 1},
    {"PCRs 40 ms apart in the stream that arrived 300 ms apart", [](Tr101290Monitor& m) {
       // A braced time gives stream time first and arrival time second. PCR repetition is judged
       // on stream time: 40 ms passes however late it arrived, and 41 ms fires though it arrived
       // at once.
       m.Packet(PcrPacket(kPid, 0, 0), 0, {0, 0});
       m.Packet(PcrPacket(kPid, 1, 40 * kMs), 100, {40 * kMs, 300 * kMs});
     },
     Indicator::PcrRepetition, 0},
    {"PCRs 41 ms apart in the stream that arrived together", [](Tr101290Monitor& m) {
       m.Packet(PcrPacket(kPid, 0, 0), 0, {0, 0});
       m.Packet(PcrPacket(kPid, 1, 41 * kMs), 100, {41 * kMs, 0});
     },
     Indicator::PcrRepetition, 1},
    {"a PCR 150 ms on", [](Tr101290Monitor& m) {
       // The PCR moves 150 ms while 30 ms pass, which is a jump. The discontinuity_indicator
       // excuses it, and a PCR that goes backwards fires too.
       m.Packet(PcrPacket(kPid, 0, 0), 0, 0);
       m.Packet(PcrPacket(kPid, 1, 150 * kMs), 100, 30 * kMs);
     },
     Indicator::PcrDiscontinuity, 1},
    {"a PCR 150 ms on with the discontinuity_indicator", [](Tr101290Monitor& m) {
       m.Packet(PcrPacket(kPid, 0, 0), 0, 0);
       m.Packet(Discontinuous(PcrPacket(kPid, 1, 150 * kMs)), 100, 30 * kMs);
     },
     Indicator::PcrDiscontinuity, 0},
    {"a PCR running back", [](Tr101290Monitor& m) {
       m.Packet(PcrPacket(kPid, 0, 100 * kMs), 0, 0);
       m.Packet(PcrPacket(kPid, 1, 90 * kMs), 100, 30 * kMs);
     },
     Indicator::PcrDiscontinuity, 1},
    {"PTSs 0.7 s apart, then 0.8 s", [](Tr101290Monitor& m) {
       // Gaps of 0.7 s then 0.8 s, with one error expected, so only the second gap is over the
       // limit.
       m.Packet(WithPts(0), 0, 0);
       m.Packet(WithPts(1), 0, 700 * kMs);
       m.Packet(WithPts(2), 0, 1500 * kMs);
     },
     Indicator::Pts, 1},
    {"a stream the PMT names silent 6 s", [](Tr101290Monitor& m) {
       m.StreamPidNamed(kPid);
       m.Packet(TsPacket(kPid, 0), 0, 0);
       m.Packet(TsPacket(kPid, 1), 0, 6000 * kMs);
     },
     Indicator::Pid, 1},
    {"a stream the PMT names that arrived after 6 s of nothing, 1 s on in the stream", [](Tr101290Monitor& m) {
       // Silence on a PID the PMT names is counted from arrival: 6 s of waiting fires even though
       // the stream moved on only 1 s, whereas a PTS gap (the next case) is judged on stream time.
       m.StreamPidNamed(kPid);
       m.Packet(TsPacket(kPid, 0), 0, {0, 0});
       m.Packet(TsPacket(kPid, 1), 0, {1000 * kMs, 6000 * kMs});
     },
     Indicator::Pid, 1},
    {"PTSs 0.7 s apart in the stream that arrived 2 s apart", [](Tr101290Monitor& m) {
       m.Packet(WithPts(0), 0, {0, 0});
       m.Packet(WithPts(1), 0, {700 * kMs, 2000 * kMs});
     },
     Indicator::Pts, 0},
    {"PMTs 0.4 s apart in the stream that arrived 2 s apart", [](Tr101290Monitor& m) {
       m.PmtPidNamed(kPid, {0, 0});
       m.Section(kPid, 0x02, {400 * kMs, 2000 * kMs});
     },
     Indicator::Pmt, 0},
    {"a PMT 0.6 s after the PAT named it", [](Tr101290Monitor& m) {
       // 0.4 s of stream time passes and 0.6 s fires, so the PMT limit lies between the two.
       m.PmtPidNamed(kPid, 0);
       m.Section(kPid, 0x02, 600 * kMs);
     },
     Indicator::Pmt, 1},
    {"a PMT scrambled", [](Tr101290Monitor& m) {
       m.PmtPidNamed(kPid, 0);
       DevicePacket p = TsPacket(kPid, 0);
       // Setting the top bit of byte 3 marks the packet scrambled, which counts against the PMT.
       p[3] |= 0x80;
       m.Packet(p, 0, 0);
     },
     Indicator::Pmt, 1},
    {"another table on the PAT's PID", [](Tr101290Monitor& m) { m.Section(0, 0x02, 0); }, Indicator::Pat, 1},
    {"one missing sync byte", [](Tr101290Monitor& m) { m.Skipped(188, 0); }, Indicator::SyncByte, 1},
    {"one missing sync byte is no loss of sync", [](Tr101290Monitor& m) { m.Skipped(188, 0); }, Indicator::TsSyncLoss, 0},
    {"two packets' bytes passed over", [](Tr101290Monitor& m) { m.Skipped(400, 0); }, Indicator::TsSyncLoss, 1},
};

TEST(Tr101290Monitor, EachIndicatorFiresOnItsFaultAndNotOnItsNearMiss) {
  for (const MonitorCase& c : kMonitorCases) {
    SCOPED_TRACE(c.name);
    // A new monitor for each case, so no count carries over from the one before.
    Tr101290Monitor monitor({kPid}, 5 * kPcrClockHz);
    c.feed(monitor);
    // totals() is indexed by the indicator's enum value.
    EXPECT_EQ(monitor.totals()[static_cast<int>(c.indicator)].count, c.count);
  }
}

}  // namespace
