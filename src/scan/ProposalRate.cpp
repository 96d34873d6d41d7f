/*
 * Estimates the output rate a configuration needs and picks a rate to store. Stream rates come
 * from the scan's timed measurements of each mapped PID, and table rates from the PSI layout the
 * device repeats. ChooseAutoRate adds the margin to their sum and searches upward in fixed steps
 * for the first rate whose pacing carries it.
 */
#include "scan/ProposalRate.h"

#include <algorithm>
#include <set>
#include <utility>

#include "config/Pacing.h"
#include "image/ControlPackets.h"
#include "image/ImageLayout.h"
#include "preview/PreviewMux.h"
#include "scan/Proposal.h"

namespace {

constexpr int64_t kBitsPerPacket = 8 * kPacketSize;

// Packets sent every `intervalTicks`, in bit/s rounded up.
int64_t RateOfPackets(int64_t packets, int64_t intervalTicks) {
  // Multiplies before dividing so that less than one packet per tick is not lost; the division
  // below rounds up.
  const int64_t bits = packets * kBitsPerPacket * kPcrClockHz;
  return (bits + intervalTicks - 1) / intervalTicks;
}

int64_t RoundUpTo(int64_t value, int64_t step) { return (value + step - 1) / step * step; }

// The PID as the scan measured it; null when its input was not scanned, or not timed (its rates
// are then no measure).
const ScannedPid* MeasuredPid(const ScanReport& scan, int input, int pid) {
  for (const InputScan& scanned : scan.inputs) {
    if (scanned.input != input || !scanned.timed) continue;
    const auto found = std::ranges::find(scanned.pids, pid, &ScannedPid::pid);
    if (found != scanned.pids.end()) return &*found;
  }
  return nullptr;
}

}  // namespace

int64_t TableRate(int programs) {
  if (programs <= 0) return 0;
  const PsiLayout layout = PsiLayout::ForPrograms(programs);
  // Each PMT takes one packet on top of the PAT's sections, and the SDT takes one packet plus its
  // continuations.
  return RateOfPackets(layout.patSections + programs, kPatPmtIntervalTicks) +
         RateOfPackets(1 + layout.sdtContinuations, kSdtIntervalTicks) + RateOfPackets(1, kNitIntervalTicks);
}

RateNeed RateNeeded(const MuxConfig& cfg, const ScanReport& scan) {
  RateNeed need;
  need.tables = TableRate(StoredProgramCount(cfg));
  for (int input = 1; input <= kAsiInputs; ++input) {
    std::set<int> counted;
    for (const MapEntry& entry : InputMapEntries(cfg, input - 1)) {
      // A PID that several map entries of one input take is counted once, by its first entry.
      if (!counted.insert(entry.pidIn).second) continue;
      // The larger of peak and carried, so that a PID arriving in bursts is given the rate that
      // sends it in time.
      if (const ScannedPid* measured = MeasuredPid(scan, input, entry.pidIn))
        need.streams += std::max(measured->rate.peak, measured->rate.carried);
      else
        need.unmeasured[input].push_back(entry.pidIn);
    }
  }
  return need;
}

AutoRate ChooseAutoRate(int64_t need, bool byteMode) {
  AutoRate result;
  // The margin is rounded up to a whole bit/s: with a margin of 10 percent, a need of 1001 gives
  // (110110 + 99) / 100 = 1102.
  result.wanted = (need * (100 + kAutoRateMarginPercent) + 99) / 100;
  const BitRateRange range = AcceptedBitRateRange(byteMode);
  for (int64_t rate = RoundUpTo(std::max(result.wanted, range.lowest), kAutoRateStep); rate <= range.highest;
       rate += kAutoRateStep) {
    // A rate the mode accepts may pace out below itself, so it is the rate the pacing gives that
    // must reach `wanted`.
    if (BitRateAccepted(rate, byteMode) && BitRateFromPacing(PacingForBitRate(rate, byteMode)) >= result.wanted) {
      result.rate = rate;
      return result;
    }
  }
  // No step fits, so the highest rate is stored and `enough` marks the shortfall.
  result.rate = range.highest;
  result.enough = false;
  return result;
}
