// Open and Save of .MUX files from the main window.
#include <QFileInfo>
#include <QListWidget>

#include "config/MuxFile.h"
#include "config/Pacing.h"
#include "shell/FileDialogs.h"
#include "shell/OutputChoice.h"
#include "shell/QR7714_Conf.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/NameText.h"
#include "ui/PictureButton.h"

namespace {

// The name is read from the record's fixed-size CP1252 field, bounded by that field's byte size.
QString NetworkName(const MuxConfig& cfg) {
  return ui::TextFromCp1252Field(cfg.A.NetworkName, sizeof cfg.A.NetworkName);
}

}  // namespace

// A dismissed dialog does nothing; a chosen path goes to OpenMuxFile.
void Tfrm_CfgMux::bt_OpenClick() {
  const std::optional<QString> path = ui::ChooseFile(ui::FileDialogKind::Open, MuxFileDialog("Open"));
  if (path) OpenMuxFile(*path);
}

void Tfrm_CfgMux::OpenMuxFile(const QString& path) {
  // The view and openedFile_ are reset first, and openedFile_ is set again only on Loaded, so
  // after a failed load FileNameBase falls back to the network name.
  ClearRecordView();
  MuxConfig& cfg = record_;
  switch (LoadMuxFile(path.toStdString(), cfg)) {
    case MuxLoadResult::Loaded:
      openedFile_ = path;
      break;
    case MuxLoadResult::CannotOpen:
      ui::MessageBox("Cannot open input file.", ui::kAppCaption, ui::kMbStop);
      break;
    case MuxLoadResult::Corrupted:
      ui::ShowMessage("File corrupted!");
      break;
  }
  // The window shows the record whether or not the file was read.
  ShowRecordView();
}

// Only the view, the list, the buttons and the remembered path are reset; record_ itself is not
// touched here.
void Tfrm_CfgMux::ClearRecordView() {
  for (ui::Edit* edit : {txt_NetName, txt_BitRate, txt_TSID}) edit->setText(QString());
  lst_Prog->clear();
  openedFile_.clear();
  SetListButtons(false);
  bt_Save->setEnabled(false);
  bt_Send->setEnabled(false);
}

void Tfrm_CfgMux::ShowRecordView() {
  const MuxConfig& cfg = record_;
  // Programs come first: with any program the TSID, rate and list are shown; with only ghost PIDs
  // just the name and rate; with neither, nothing is filled and Save and Send stay as they were.
  if (cfg.A.ProgramCount > 0) {
    txt_NetName->setText(NetworkName(cfg));
    txt_TSID->setText(QString::number(cfg.A.TransportStreamId));
    txt_BitRate->setText(QString::number(cfg.A.NetworkParams.BitRate));
    // Rewrites the shown rate as its effective value and stores the pacing for the current mode
    // into record_; a refused rate brings up the range message.
    txt_BitRateExit();
    FillListFromRecord();
    SetListButtons(true);
    bt_Save->setEnabled(true);
    bt_Send->setEnabled(true);
  } else if (cfg.B.GhostTable.Count > 0) {
    txt_NetName->setText(NetworkName(cfg));
    txt_BitRate->setText(QString::number(cfg.B.NetworkParamsCopy.BitRate));
    txt_BitRateExit();
    bt_Save->setEnabled(true);
    bt_Send->setEnabled(true);
  }
}

QString Tfrm_CfgMux::FileNameBase() const {
  // With an opened file, its name loses only the last suffix, so "a.b.mux" suggests "a.b".
  return openedFile_.isEmpty() ? txt_NetName->text().trimmed() : QFileInfo(openedFile_).completeBaseName();
}

MuxConfig Tfrm_CfgMux::RecordAsSaved() const {
  MuxConfig saved = record_;
  saved.A.TransportStreamId = static_cast<int16_t>(LeadingDecimal(txt_TSID->text().toStdString()));
  saved.A.NetworkParams.BitRate = LeadingDecimal(txt_BitRate->text().toStdString());
  return saved;
}

void Tfrm_CfgMux::bt_SaveClick() {
  const std::optional<QString> path = ui::ChooseFile(ui::FileDialogKind::Save, MuxFileDialog("Save", FileNameBase()));
  // A dismissed dialog or a refused path ends Save before anything is written.
  if (!path || RefuseOutputOverInput(*path, ConfigFolderFiles(paths_))) return;
  // The two output fields are taken over only when the file was written.
  const MuxConfig saved = RecordAsSaved();
  if (!SaveMuxFile(path->toStdString(), saved)) {
    ui::MessageBox("Error at Save.", ui::kAppCaption, ui::kMbStop);
    return;
  }
  record_ = saved;
  // Later saves suggest this file's base name.
  openedFile_ = *path;
  ui::MessageBox("File save successful!", ui::kAppCaption, ui::kMbExclamation);
}
