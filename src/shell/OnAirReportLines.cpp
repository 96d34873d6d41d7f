/*
 * Turns an on-air measurement report into text. It builds a heading with the source, the duration
 * and the outcome, one line for each TR 101 290 indicator that was raised, and a line comparing
 * the measured output rate with the configured one.
 */
#include "shell/OnAirReportLines.h"

#include <cmath>

namespace {

QString SecondsOf(int64_t ticks) { return QString::fromStdString(SecondsText(ticks)); }

// Rounds to whole bit/s: 1234567.6 gives "1234568 bit/s".
QString BitRate(double rate) { return QString("%1 bit/s").arg(std::llround(rate)); }

}  // namespace

QString OnAirHeading(const QString& source, const OnAirReport& report) {
  QString outcome = "matches the configuration, no TR 101 290 error";
  if (!report.findings.empty()) {
    outcome = QString::fromStdString(FindingsSummary(report.findings));
    outcome.chop(1);  // the summary's full stop: the heading is no sentence
  }
  // The duration is shown with one decimal, so 12.34 s gives "12.3".
  return QString("%1, %2 s: %3").arg(source, QString::number(report.Seconds(), 'f', 1), outcome);
}

QStringList OnAirIndicatorLines(const OnAirReport& report) {
  QStringList lines;
  // Lines come in indicator order, and an indicator never raised gets no line.
  for (int i = 0; i < kIndicatorCount; ++i) {
    const IndicatorTally& tally = report.indicators[static_cast<std::size_t>(i)];
    if (tally.count == 0) continue;
    const IndicatorInfo& info = InfoOf(static_cast<Indicator>(i));
    const QString name = QString::fromUtf8(info.number.data(), static_cast<qsizetype>(info.number.size())) + " " +
                         QString::fromUtf8(info.name.data(), static_cast<qsizetype>(info.name.size()));
    // A single occurrence gives one time; more than one give the count with the first and the last
    // time.
    lines << (tally.count == 1 ? QString("%1: 1 time, at %2").arg(name, SecondsOf(tally.firstTicks))
                               : QString("%1: %2 times, first at %3, last at %4")
                                     .arg(name)
                                     .arg(tally.count)
                                     .arg(SecondsOf(tally.firstTicks), SecondsOf(tally.lastTicks)));
  }
  return lines;
}

QString OnAirRateLine(const OnAirReport& report) {
  const QString configured = BitRate(static_cast<double>(report.configuredRate)) + " configured";
  // Without a measured rate, the line has no tolerance part.
  if (!report.measuredRate) return "Output rate: not measured (no two PCRs of one PID), " + configured + ".";
  return QString("Output rate: %1 measured, %2, %3 allowed either side.")
      .arg(BitRate(*report.measuredRate), configured, BitRate(report.rateTolerance));
}
