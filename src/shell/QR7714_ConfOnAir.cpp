// Config > On-air check... from the main window: the configuration as Send would take it, the source
// chosen for it, the check under the progress window, and what it found in the check's list.
#include <QFileInfo>
#include <chrono>
#include <memory>
#include <stop_token>

#include "config/Pacing.h"
#include "image/DevicePacket.h"
#include "onair/OnAirCheck.h"
#include "onair/OnAirRun.h"
#include "shell/OnAirReportLines.h"
#include "shell/QR7714_Check.h"
#include "shell/QR7714_Conf.h"
#include "shell/QR7714_OnAir.h"
#include "sys/WakeEvent.h"
#include "ts/OpenPacketSource.h"
#include "ts/TsFields.h"
#include "ts/TsFileReader.h"
#include "ui/CancellableProgress.h"
#include "ui/Dialogs.h"

namespace {

// The progress bar moves this often, in packets: often enough to look smooth, rarely enough to cost nothing.
constexpr int64_t kPacketsPerProgress = 256;

// What the worker found; read on the UI thread once it has been joined.
struct OnAirOutcome {
  std::string error;  // the source's, when it could not be opened or failed on the way
  bool anyPacket = false;
  int64_t skippedBytes = 0;
  OnAirReport report;
};

OnAirOutcome RunCheck(const MuxConfig& cfg, const OnAirSource& chosen, int64_t fileBytes, ui::JobProgress& job) {
  OnAirOutcome outcome;
  // Cancel ends a live source's wait at once, and a capture's reading at its next block.
  WakeEvent stop;
  const std::stop_callback onCancel(job.stopToken(), [&stop] { stop.Signal(); });
  const std::chrono::seconds duration(chosen.seconds);
  LiveSourceOptions live;
  live.stop = &stop;
  if (chosen.live) live.duration = duration;
  const auto source = OpenPacketSource(chosen.Text().toStdString(), live);
  if (!source->error().empty()) {
    outcome.error = source->error();
    return outcome;
  }
  OnAirCheck check(cfg);
  OnAirRunOptions run;
  if (chosen.live) run.duration = chosen.seconds * kPcrClockHz;
  run.stopAsked = [&job] { return job.cancelRequested(); };
  const auto start = std::chrono::steady_clock::now();
  int64_t packets = 0;
  run.afterPacket = [&](const OnAirCheck&) {
    if (++packets % kPacketsPerProgress != 0) return true;
    if (chosen.live) {
      const auto elapsed = std::chrono::steady_clock::now() - start;
      job.report(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(),
                 std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    } else {
      // The packets' bytes and those passed over; a capture's timestamps or Reed-Solomon bytes are
      // not counted, so the bar then lags a little and jumps at the end.
      job.report(packets * kPacketSize + source->skippedBytes(), fileBytes);
    }
    return true;
  };
  outcome.anyPacket = RunOnAirCheck(*source, check, run);
  outcome.error = source->error();
  outcome.skippedBytes = source->skippedBytes();
  if (outcome.anyPacket) {
    check.Finish();
    outcome.report = check.Report();
  }
  job.report(1, 1);
  return outcome;
}

void ShowReport(QWidget* owner, const QString& source, const OnAirReport& report) {
  Tfrm_Check form(OnAirHeading(source, report), owner);
  for (const Finding& finding : report.findings) form.AddFinding(finding);
  for (const QString& line : OnAirIndicatorLines(report)) form.AddLine(line);
  form.AddLine(OnAirRateLine(report));
  ui::ShowModal(form);
}

}  // namespace

void Tfrm_CfgMux::mn_OnAirClick() {
  // The configuration as Send would take it, output fields included; the record is left alone.
  auto cfg = std::make_unique<MuxConfig>(record_);
  TakeOutputFields(*cfg);
  if (IsEmptyConfiguration(*cfg) || BitRateFromPacing(ActivePacing(*cfg)) <= 0) {
    ui::MessageBox("Nothing to check on air: the configuration sends nothing (no programs, no ghost PIDs, or no rate).",
                   ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  Tfrm_OnAir choice(this, OnAirSourceThisSession());
  if (ui::ShowModal(choice) != QDialog::Accepted) return;
  const OnAirSource chosen = choice.Choice();
  OnAirSourceThisSession() = chosen;
  const int64_t fileBytes = chosen.live ? 0 : QFileInfo(chosen.file).size();

  OnAirOutcome outcome;
  ui::CancellableProgress progress(this, "On-air check",
                                   chosen.live
                                       ? QString("Listening to %1 for %2 s...").arg(chosen.address).arg(chosen.seconds)
                                       : QString("Reading the capture..."));
  // The worker fills `outcome`; it is read here only once the worker has been joined.
  if (!progress.run([&](ui::JobProgress& job) { outcome = RunCheck(*cfg, chosen, fileBytes, job); })) return;

  const QString cannot = "The on-air check cannot be made: ";
  if (!outcome.anyPacket) {
    const QString why = !outcome.error.empty() ? QString::fromStdString(outcome.error)
                                               : QString("%1: no transport stream packets (%2 bytes passed over)")
                                                     .arg(chosen.Text())
                                                     .arg(outcome.skippedBytes);
    ui::MessageBox(cannot + why + ".", ui::kAppCaption, ui::kMbStop);
    return;
  }
  // A capture of mostly bytes in no packet gets the verdict the command line and the scan give it.
  if (!chosen.live && IsNoTransportStream(outcome.report.packets, outcome.report.skippedBytes)) {
    ui::MessageBox(cannot + QString("%1: no transport stream (%2 bytes passed over, %3 packets found).")
                                .arg(chosen.Text())
                                .arg(outcome.report.skippedBytes)
                                .arg(outcome.report.packets),
                   ui::kAppCaption, ui::kMbStop);
    return;
  }
  // What was read is reported even when the source failed on the way.
  if (!outcome.error.empty())
    ui::MessageBox("The on-air check stopped early: " + QString::fromStdString(outcome.error) +
                       "; the findings cover what came before.",
                   ui::kAppCaption, ui::kMbExclamation);
  ShowReport(this, chosen.live ? chosen.address : QFileInfo(chosen.file).fileName(), outcome.report);
}
