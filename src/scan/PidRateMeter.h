#pragma once
// The rate of every PID of one input, on the input's own clock: its PCRs (as ts/PcrTimeline reads
// them) or a constant rate the operator gives. Packets are counted per PID between clock readings;
// each stretch then puts its packets, whole, in the seconds their times fall in (seconds counted from
// the first packet), and a second is folded into each PID's running peak as soon as it is over. A
// stretch too long to keep its packets' order (over a million packets before the PCRs give a first
// rate) is spread evenly over its seconds instead. Each PID's last second is kept in runs of at least
// 10 ms too, to find the rate its bursts need. What it holds does not grow with the capture: one
// counter set per PID and one per group of PIDs, and the PIDs of one stretch's packets.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "scan/ScanReport.h"
#include "ts/PcrTimeline.h"

class PidRateMeter {
 public:
  // `constantRate` > 0 times the input at that rate (bit/s) instead of by its PCRs.
  explicit PidRateMeter(int64_t constantRate = 0);

  // Counts the next packet. It first reads the clock the packet may carry: when that ends a stretch
  // at or after `untilTicks` (> 0) from the first packet, the packet is left uncounted and false
  // says the part to read is over. A packet with a transport error takes its slot of time only.
  bool Count(std::span<const uint8_t> packet, int64_t untilTicks = 0);
  // Ends the count: the packets since the last clock reading are timed at the rate found last.
  void Finish();

  // A set of PIDs whose sum's peak is followed too (a service); replaced when `key` is given again,
  // its peak kept. Seconds that ended before it was given do not count for its peak.
  void FollowGroup(int key, std::vector<int> pids);

  // Whether a time was found: a constant rate given, or two PCRs on one PID at a rate an input runs at.
  bool timed() const { return constantRate_ > 0 || clock_.timed(); }
  int64_t packets() const { return packets_; }
  int64_t timedTicks() const { return timedTicks_; }  // from the first packet to the end of the last timed
  int64_t PacketsOf(int pid) const { return pids_[static_cast<std::size_t>(pid)].total; }
  MeasuredRate RateOf(int pid) const;
  // The mean of `packets` over the time measured, and the peak of group `key`.
  MeasuredRate GroupRate(int key, int64_t packets) const;
  // The PID the input was timed by; when it was not, the PID of the refused rate; -1 when none (a
  // constant rate, or no PCR that gave a rate).
  int clockPid() const { return constantRate_ > 0 ? -1 : clock_.clockPid(); }
  // The rate the PCRs gave that no input runs at, when they gave one (for the message that the
  // input could not be timed); 0 otherwise.
  int64_t refusedRate() const { return clock_.refusedRate(); }

 private:
  // Packets of one PID over [start, end) of the clock; runs shorter than a slot are joined.
  struct Run {
    int64_t start = 0;
    int64_t end = 0;
    int64_t packets = 0;
  };
  struct PidCount {
    int64_t total = 0;
    int32_t stretch = 0;   // since the last clock reading
    double second = 0;     // packets in the bucket under way
    double peak = 0;       // the most packets in a whole bucket
    std::vector<Run> runs;  // over the last second, for `carried`
    double carried = 0;     // packets a second that send every run within the longest wait
  };
  struct Group {
    std::vector<int> pids;
    double peak = 0;
  };

  // Where the stretch under way ends when `packet`, before it is counted, ends it; nothing otherwise.
  std::optional<int64_t> StretchEnd(std::span<const uint8_t> packet);
  // A timed stretch that holds as many packets as are kept in order ends before the next.
  bool StretchTooLong() const;
  // Puts the packets counted since the last reading in the seconds of [stretchStart_, end).
  void EndStretch(int64_t end);
  // Each packet in the second its time falls in: packet k of n is at start + k x (end - start) / n.
  void PlaceInOrder(int64_t end);
  // Each PID's packets spread evenly over the stretch, for a stretch whose order was not kept.
  void SpreadEvenly(int64_t end);
  // Adds that share of each PID's stretch to the bucket under way.
  void Spread(double share);
  void CloseSecond();
  // Closes the bucket under way; the next is the one `time` falls in.
  void CloseSecondBefore(int64_t time);
  // Adds the stretch [stretchStart_, end) of `count` to its runs, and raises its carried rate to what
  // each span from a run's start to `end` needs.
  void FollowBursts(PidCount& count, int64_t end);
  int64_t Mean(int64_t packets) const;
  int64_t Peak(double packetsPerSecond, int64_t mean) const;

  std::array<PidCount, 8192> pids_{};
  std::vector<uint16_t> inStretch_;  // PIDs with packets in the stretch under way
  std::vector<uint16_t> inSecond_;   // PIDs with packets in the bucket under way
  std::vector<uint16_t> stretchOrder_;  // the PIDs of the stretch's packets as they came, while they fit
  std::map<int, Group> groups_;  // by key
  int64_t constantRate_;
  int64_t constantStretch_;  // packets per stretch at the constant rate
  int64_t packets_ = 0;
  int64_t stretchStart_ = 0;  // when the stretch under way began, in ticks from the first packet
  int64_t stretchFirst_ = 0;  // its first packet's index
  int64_t secondEnd_ = 0;     // where the bucket under way ends
  int64_t timedTicks_ = 0;
  bool wholeSecond_ = false;  // a bucket has been closed
  PcrTimeline clock_;
};
