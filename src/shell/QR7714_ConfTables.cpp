// File > Export tables as TS...: the tables the next Send would load, as a transport stream for an
// analyser. Neither the record nor the PAT version Send counts on changes.
#include <memory>

#include "config/SharedRecord.h"
#include "image/TableStream.h"
#include "link/DeviceCommands.h"
#include "shell/FileDialogs.h"
#include "shell/OutputChoice.h"
#include "shell/QR7714_Conf.h"
#include "ui/Dialogs.h"

void Tfrm_CfgMux::mn_ExportTablesClick() {
  // The configuration as Send would take it, output fields included; what Send refuses is refused
  // before a file name is asked for.
  auto cfg = std::make_unique<MuxConfig>(record_);
  TakeOutputFields(*cfg);
  if (const std::optional<std::string> refusal = TableExportRefusal(*cfg)) {
    ui::MessageBox(QString::fromStdString(*refusal), ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  const std::optional<QString> path = ui::ChooseFile(ui::FileDialogKind::Save, TsFileDialog("Export tables as TS", FileNameBase()));
  if (!path || RefuseOutputOverInput(*path, ConfigFolderFiles(paths_))) return;
  const int nextVersion = NextPsiVersion(SharedPsiVersion());
  if (const FileResult written = WriteTableStreamFile(path->toStdString(), *cfg, nextVersion, kDefaultTableRepeats);
      !written) {
    ui::MessageBox(QString::fromStdString("The transport stream file cannot be written (" + written.Reason() + ")."),
                   ui::kAppCaption, ui::kMbStop);
    return;
  }
  ui::MessageBox("Tables exported.", ui::kAppCaption, ui::kMbInformation);
}
