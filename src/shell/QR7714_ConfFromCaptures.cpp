// Config > Programs from captures... from the main window: the captures chosen, their scan under the
// progress window, the services found and the ones checked committed into the record.
#include <QListWidget>

#include "config/Cp1252.h"
#include "config/Pacing.h"
#include "config/RecordOps.h"
#include "editors/PidText.h"
#include "shell/QR7714_Conf.h"
#include "shell/QR7714_FromCaptures.h"
#include "shell/QR7714_Preview.h"
#include "ui/CancellableProgress.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/NameText.h"
#include "ui/PictureButton.h"
#include "ui/RadioGroup.h"

namespace {

const CaptureRequest kScanRequest{"Programs from captures",
                                  "A capture (.ts) of each input to scan, any of them; a rate only for a capture "
                                  "without PCRs:",
                                  false};

}  // namespace

void Tfrm_CfgMux::mn_FromCapturesClick() {
  std::map<int, CaptureChoice>& chosenThisSession = CapturesChosenThisSession();
  Tfrm_Preview choice(this, {1, 2, 3, 4}, chosenThisSession, kScanRequest);
  if (ui::ShowModal(choice) != QDialog::Accepted) return;
  std::vector<CaptureToScan> captures;
  for (const auto& [input, capture] : choice.Choices()) {
    chosenThisSession[input] = capture;
    captures.push_back({input, capture.file.toStdString(), capture.rate});
  }

  ScanOutcome outcome;
  ui::CancellableProgress progress(this, "Programs from captures", "Scanning the captures...");
  // The worker fills `outcome`; it is read here only once the worker has been joined.
  const bool finished = progress.run([&](ui::JobProgress& job) {
    outcome = ScanInputCaptures(captures, [&job](int64_t done, int64_t total) {
      job.report(done, total);
      return !job.cancelRequested();
    });
  });
  if (!finished) return;
  if (const auto* error = std::get_if<std::string>(&outcome)) {
    ui::MessageBox("The captures cannot be scanned: " + QString::fromStdString(*error) + ".", ui::kAppCaption,
                   ui::kMbStop);
    return;
  }

  // The output rate as Send would take it from the field; none while it holds no rate Send accepts.
  std::optional<int64_t> outputRate;
  const int64_t typed = LeadingDecimal(txt_BitRate->text().toStdString());
  if (typed != 0 && BitRateAccepted(typed, rdg_Mode->itemIndex() == kModeByte))
    outputRate = EffectiveBitRate(static_cast<int32_t>(typed));
  ProgramsFromCapturesHost host;
  host.networkNameText = [this] { return txt_NetName->text(); };
  host.programCommitted = [this](const std::string& name) { ShowProgramCommitted(name); };
  Tfrm_FromCaptures services(this, std::get<ScanReport>(std::move(outcome)), outputRate, record_, std::move(host));
  ui::ShowModal(services);
}

void Tfrm_CfgMux::ShowProgramCommitted(const std::string& name) {
  bool listed = false;
  for (int line = 0; line < lst_Prog->count() && !listed; ++line)
    listed = TrimBlanks(ui::Cp1252FromText(lst_Prog->item(line)->text())) == TrimBlanks(name);
  if (!listed) lst_Prog->addItem(ui::TextFromCp1252(name));
  SetListButtons(true);
  bt_Save->setEnabled(true);
  bt_Send->setEnabled(true);
}
