// Config > Preview output... from the main window: the configuration as Send would take it, the
// captures chosen for it, the run under the progress window, and the summary.
#include <QTemporaryDir>
#include <memory>

#include "preview/PreviewPrograms.h"
#include "shell/QR7714_Conf.h"
#include "shell/QR7714_Preview.h"
#include "shell/QR7714_PreviewSummary.h"
#include "sys/AtomicFile.h"
#include "ui/CancellableProgress.h"
#include "ui/Dialogs.h"

void Tfrm_CfgMux::mn_PreviewClick() {
  // The configuration as Send would take it, output fields included; the record
  // is left alone.
  auto cfg = std::make_unique<MuxConfig>(record_);
  TakeOutputFields(*cfg);
  const std::vector<int> inputs = InputsUsed(*cfg);
  if (inputs.empty()) {
    ui::MessageBox(
        "Nothing to preview: no program or ghost PID takes anything "
        "from an input.",
        ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  std::map<int, CaptureChoice>& chosenThisSession = CapturesChosenThisSession();
  Tfrm_Preview choice(this, inputs, chosenThisSession);
  if (ui::ShowModal(choice) != QDialog::Accepted) return;
  PreviewOptions options;
  std::vector<NamedInput> captures;
  for (const auto& [input, capture] : choice.Choices()) {
    chosenThisSession[input] = capture;
    options.inputs.push_back({input, capture.file.toStdString(), capture.rate});
    captures.push_back({capture.file.toStdString(), QString("the capture of input %1").arg(input)});
  }

  // The stream waits in a folder of its own until the summary goes; a cancelled
  // or failed run leaves nothing there.
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    ui::MessageBox("The preview cannot be made: no temporary folder (" + scratch.errorString() + ").", ui::kAppCaption,
                   ui::kMbStop);
    return;
  }
  const std::string streamPath = scratch.filePath("preview.ts").toStdString();
  PreviewReport report;
  FileResult written;
  ui::CancellableProgress progress(this, "Preview output", "Making the preview from the captures...");
  // The worker fills `report` and `written`; they are read here only once it has been joined.
  const bool finished = progress.run([&](ui::JobProgress& job) {
    PreviewOptions reporting = options;
    reporting.progress = [&job](const PreviewProgress& done) {
      job.report(done.inputBytesRead, done.inputBytesTotal);
      return !job.cancelRequested();
    };
    AtomicFileWriter writer(streamPath);
    report = RunPreview(*cfg, reporting, [&writer](std::span<const uint8_t> bytes) { return writer.Write(bytes); });
    written = report.error.empty() && !report.cancelled ? writer.Commit() : writer.result();
  });
  if (!finished) return;  // cancelled: the partial stream went with its writer
  if (!report.error.empty()) {
    ui::MessageBox("The preview cannot be made: " + QString::fromStdString(report.error) + ".", ui::kAppCaption,
                   ui::kMbStop);
    return;
  }
  if (!written) {
    ui::MessageBox("The preview cannot be made: the temporary file cannot be written (" +
                       QString::fromStdString(written.Reason()) + ").",
                   ui::kAppCaption, ui::kMbStop);
    return;
  }
  Tfrm_PreviewSummary summary(this, *cfg, report, QString::fromStdString(streamPath), std::move(captures));
  ui::ShowModal(summary);
}
