// The program editor's commands on the record: commit (Ok), Delete and Clear.
#include <QGroupBox>
#include <QCheckBox>

#include "config/Cp1252.h"
#include "config/Pacing.h"
#include "config/ReceiverText.h"
#include "config/RecordOps.h"
#include "editors/EditorMessageBoxes.h"
#include "editors/QR7714_Prog.h"
#include "editors/SubtitleRules.h"
#include "ui/Edit.h"
#include "ui/ListCombo.h"
#include "ui/NameText.h"
#include "ui/PictureButton.h"
#include "ui/ReportView.h"

namespace {

// Raw In and Out texts of one stream group, unparsed; DecideCommit reads them with the radix.
StreamPidTexts TextsOf(const StreamPidFields& fields) {
  return {fields.in->text().toStdString(), fields.out->text().toStdString()};
}

// True when the field is empty or holds only what TrimBlanks removes.
bool BlankAfterTrim(const ui::Edit* field) { return TrimBlanks(field->text().toStdString()).empty(); }

}  // namespace

// Gathers the raw text of every PID field for DecideCommit; nothing is parsed or checked here.
ProgramEntryTexts Tfrm_CfgProg::EntryTexts() const {
  ProgramEntryTexts t;
  t.serviceId = txt_ServiceID->text().toStdString();
  t.pmt = txt_PidPmt->text().toStdString();
  t.pcr = TextsOf(pcr);
  t.video = TextsOf(video);
  for (int j = 0; j < kAudioStreams; ++j) t.audio[j] = TextsOf(audio[j]);
  for (int j = 0; j < kDataStreams; ++j) t.data[j] = TextsOf(data[j]);
  return t;
}

// The names are converted to Windows-1252 bytes. The input is the leading number of the combo
// text, so "3" gives 3. Video and audio types are combo indexes, not codes.
ProgramEntryChoices Tfrm_CfgProg::EntryChoices() const {
  ProgramEntryChoices c;
  c.name = ui::Cp1252FromText(cb_NameProg->currentText());
  c.networkName = ui::Cp1252FromText(mainWindow_.networkNameText ? mainWindow_.networkNameText() : QString());
  c.input = static_cast<int16_t>(LeadingDecimal(cb_InAsi->currentText().toStdString()));
  c.videoType = static_cast<int16_t>(cb_VidType->itemIndex());
  for (int j = 0; j < kAudioStreams; ++j) c.audioTypes[j] = static_cast<int16_t>(cb_AudType[j]->itemIndex());
  c.present = ckb_Present->isChecked();
  c.schedule = ckb_Schedule->isChecked();
  c.generatePmt = ckb_genPMT->isChecked();
  c.pcrAdjust = ckb_Pcr->isChecked();
  return c;
}

// DecideCommit returns a refusal, a program to write, or neither when the replacement question is
// answered no. A refusal shows a stop or exclamation box and returns before anything is written.
void Tfrm_CfgProg::bt_OkClick() {
  const CommitDecision decision = DecideCommit(cfg_, TableState(), EntryTexts(), EntryChoices(), Radix(),
                                               [] { return AskYes(kReplaceProgramQuestion); });
  if (const auto* refusal = std::get_if<CommitRefusal>(&decision)) {
    ShowFormMessage(refusal->message, refusal->icon == CommitIcon::Stop ? ui::kMbStop : ui::kMbExclamation);
    return;
  }
  const auto* program = std::get_if<ProgramToWrite>(&decision);
  if (program == nullptr) return;  // the replacement was declined
  WriteProgram(cfg_, *program);
  // A program new under its name takes the subtitles chosen for the name before its commit.
  if (!program->target.found) {
    ProgramEntry& written = cfg_.A.Programs[program->target.slot];
    for (int j = 0; j < kDataStreams; ++j)
      if (pendingSubtitles_[j]) CopySubtitleFields(written.Data[j], *pendingSubtitles_[j]);
  }
  // Dropped after every commit, including a replacement, because they belonged to the entry just
  // written.
  pendingSubtitles_ = {};
  // A found slot updates its own row, otherwise the selected row is updated, otherwise a row is
  // appended.
  ShowProgramRow(program->target.slot, program->target.found);
  SetTableEmptyState(false);
  // The names are checked as stored in the slot's service entry after the write.
  WarnOfNamesReceiversShowOtherwise(cfg_.A.Services[program->target.slot]);
}

// The program is stored as typed; the operator learns what viewers will read of its names, since the
// SDT carries them as Windows-1252 bytes that receivers read in DVB's default character table.
void Tfrm_CfgProg::WarnOfNamesReceiversShowOtherwise(const ServiceEntry& service) {
  std::string lines;
  const auto add = [&lines](const char* what, const char* field, std::size_t capacity) {
    // Each field is read up to its byte capacity and trimmed; a line is added only for a name that
    // receivers render differently.
    const std::string_view carried = TrimBlanks(FieldText(field, capacity));
    if (!ReceiversShowOtherwise(carried)) return;
    lines += std::string("Receivers will show the ") + what + " \"" + Cp1252ToUtf8(carried) + "\" as \"" +
             AsReceiversShow(carried) + "\".\n";
  };
  add("name", service.ServiceName, sizeof service.ServiceName);
  add("provider", service.ProviderName, sizeof service.ProviderName);
  if (!lines.empty()) ShowFormMessage(lines + std::string(kNamesCarriedInWindows1252));
}

// Needs a selected row and at least one of PMT, PCR In or PCR Out not blank. The slot is then
// removed from the record, the table is rebuilt from the record and the fields are cleared.
void Tfrm_CfgProg::bt_DeleteClick() {
  const int index = lst_Progs->selectedRow();
  if ((BlankAfterTrim(txt_PidPmt) && BlankAfterTrim(pcr.in) && BlankAfterTrim(pcr.out)) || index < 0) {
    ShowFormMessage(kChooseItem);
    return;
  }
  RemoveProgram(cfg_, static_cast<int16_t>(index), cfg_.A.ProgramCount);
  RebuildTable();
  ClearEntryFields();
  // Removing the last row disables Delete and Clear and unlocks the radix.
  if (lst_Progs->rowCount() == 0) SetTableEmptyState(true);
}

void Tfrm_CfgProg::bt_ClearClick() {
  if (lst_Progs->rowCount() == 0) {
    ShowFormMessage(kListIsEmpty);
    return;
  }
  if (!AskYes(kDeleteAllItems)) return;
  // Only the count is zeroed here; the slot contents stay in the record.
  cfg_.A.ProgramCount = 0;
  // -1 leaves no name chosen when the name list is empty.
  cb_NameProg->setItemIndex(cb_NameProg->count() > 0 ? 0 : -1);
  cb_InAsi->setItemIndex(0);
  lst_Progs->clearRows();
  SetTableEmptyState(true);
}

// Delete and Clear act on rows, and all rows share one radix: both follow whether the table is empty.
void Tfrm_CfgProg::SetTableEmptyState(bool empty) {
  bt_Delete->setEnabled(!empty);
  bt_Clear->setEnabled(!empty);
  rdg_PidEdit->setEnabled(empty);
}
