#include "onair/PcrLine.h"

#include <cmath>
#include <utility>

#include "ts/TsFields.h"

namespace {
constexpr double kLimitTicks = static_cast<double>(kPcrAccuracyLimitNs) * kPcrClockHz / 1e9;
}  // namespace

void PcrLine::Judge(int at, const OnJudged& onJudged) {
  // Least squares through the others, relative to the judged point so the sums stay small.
  const Point& judged = points_[at];
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < size_; ++i) {
    if (i == at || points_[i].off) continue;
    const auto x = static_cast<double>(points_[i].slot - judged.slot);
    const auto y = static_cast<double>(points_[i].pcr - judged.pcr);
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  points_[at].judged = true;
  const double spread = n * sxx - sx * sx;
  if (n < 2 || spread <= 0) return;  // no line yet: two PCRs at least, in different packets
  const double slope = (n * sxy - sx * sy) / spread;
  const double intercept = (sy - slope * sx) / n;  // the line's value at the judged slot, less its PCR
  const double offset = -intercept;
  points_[at].off = std::fabs(offset) > kLimitTicks;
  onJudged(judged.ticks, offset);
}

void PcrLine::Add(int64_t slot, int64_t pcrTicks, int64_t ticks, const OnJudged& onJudged) {
  if (size_ == kPcrWindow) {
    std::move(points_.begin() + 1, points_.end(), points_.begin());
    --size_;
  }
  points_[size_++] = {slot, pcrTicks, ticks, false, false};
  if (size_ < kPcrWindow) return;
  // The window's middle is judged with as many PCRs after it as before; the first window's front
  // half has none before it.
  constexpr int middle = kPcrWindow / 2;
  for (int i = 0; i <= middle; ++i)
    if (!points_[i].judged) Judge(i, onJudged);
}

void PcrLine::Close(const OnJudged& onJudged) {
  for (int i = 0; i < size_; ++i)
    if (!points_[i].judged) Judge(i, onJudged);
  size_ = 0;
}
