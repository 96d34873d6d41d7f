// Export JSON... and Import JSON... of the main window: the configuration as a JSON document.
#include <memory>
#include <string>

#include "json/ConfigurationJson.h"
#include "json/JsonText.h"
#include "shell/FileDialogs.h"
#include "shell/OutputChoice.h"
#include "shell/QR7714_Conf.h"
#include "sys/AtomicFile.h"
#include "sys/InputFile.h"
#include "ui/Dialogs.h"
#include "ui/RadioGroup.h"

namespace {

// Problems beyond these are counted, so that the message still fits on the screen.
constexpr qsizetype kProblemsListed = 20;

QString ProblemsMessage(const std::vector<JsonProblem>& problems) {
  QStringList lines;
  for (const JsonProblem& problem : problems) lines << QString::fromStdString(ProblemLine(problem));
  return "The file cannot be imported; the configuration is unchanged.\n" +
         ui::FirstLinesAndCount(lines, kProblemsListed);
}

}  // namespace

void Tfrm_CfgMux::mn_ExportJsonClick() {
  // A rate the bit-rate field refused is refused as Send refuses it: no import would take it back.
  if (BitRateFieldRefuses()) {
    ShowBitRateRange();
    return;
  }
  const std::optional<QString> path = ui::ChooseFile(ui::FileDialogKind::Save, JsonFileDialog("Export JSON", FileNameBase()));
  if (!path || RefuseOutputOverInput(*path, ConfigFolderFiles(paths_))) return;
  const std::string text = JsonText(ConfigurationToJson(RecordAsSaved()));
  if (!WriteFileAtomically(path->toStdString(), {reinterpret_cast<const uint8_t*>(text.data()), text.size()})) {
    ui::MessageBox("Error at Save.", ui::kAppCaption, ui::kMbStop);
    return;
  }
  ui::MessageBox("File save successful!", ui::kAppCaption, ui::kMbExclamation);
}

void Tfrm_CfgMux::mn_ImportJsonClick() {
  const std::optional<QString> path = ui::ChooseFile(ui::FileDialogKind::Open, JsonFileDialog("Import JSON"));
  if (!path) return;
  const InputBytes file = ReadInputFile(path->toStdString(), kLongestJsonDocument + 1);
  if (!file.result || file.bytes.size() > kLongestJsonDocument) {
    ui::MessageBox("Cannot open input file.", ui::kAppCaption, ui::kMbStop);
    return;
  }
  const auto imported = std::make_unique<ConfigurationImport>(
      ConfigurationFromJson({reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()}));
  if (!imported->Imported()) {
    ui::MessageBox(ProblemsMessage(imported->problems), ui::kAppCaption, ui::kMbStop);
    return;
  }
  ClearRecordView();
  record_ = imported->record;
  // The bit-rate field computes the pacing again in the chosen mode: choose the document's first.
  if (const Pacing pacing = ActivePacing(imported->record); pacing != Pacing{})
    rdg_Mode->setItemIndex(pacing.ByteGap != 0 ? kModeByte : kModePack);
  ShowRecordView();
}
