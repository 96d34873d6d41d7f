// The program list panel of the main window: the service names, typed here and configured in the
// program editor, and the buttons that work on them.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "config/Cp1252.h"
#include "config/RecordOps.h"
#include "editors/EditorHost.h"
#include "editors/ProgramCommitRules.h"
#include "shell/QR7714_Conf.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Fonts.h"
#include "ui/ListBox.h"
#include "ui/NameText.h"
#include "ui/PictureButton.h"

namespace {

// Picture buttons default to 81 by 41 pixels; the column at left 160 steps down 48 pixels (64,
// 112, 160, 208, 256), which leaves a 7-pixel gap under each button, and only Send passes its own
// 109 by 53.
constexpr int kPanelButtonWidth = 81;
constexpr int kPanelButtonHeight = 41;

// Reads the name from slot `slot` of the record's fixed-size Windows-1252 field;
// FillListFromRecord passes only slots below the program count, so list row i shows slot i right
// after a fill.
QString ServiceName(const MuxConfig& cfg, int slot) {
  const ServiceEntry& service = cfg.A.Services[slot];
  return ui::TextFromCp1252Field(service.ServiceName, sizeof service.ServiceName);
}

// The name without leading and trailing blanks, trimmed as the record's names are.
QString Trimmed(const QString& name) {
  return ui::TextFromCp1252(std::string(TrimBlanks(ui::Cp1252FromText(name))));
}

}  // namespace

// Builds the group box, name field, list and nine picture buttons on `client`; every button starts
// disabled, and within this file only Edit, Delete, Clear and Save are enabled again, by the
// handlers below.
void Tfrm_CfgMux::BuildProgramPanel(QWidget* client) {
  grp_Program = new QGroupBox(" Programs ", client);
  grp_Program->setFont(ui::PanelCaptionFont());
  grp_Program->setGeometry(256, 60, 393, 365);
  QWidget* panel = grp_Program;
  const QFont form = ui::FormFont();

  lbl_NameProg = new QLabel("Name:", panel);
  lbl_NameProg->move(8, 40);
  txt_NameProg = new ui::Edit(panel);
  txt_NameProg->setGeometry(56, 32, 89, 23);
  // Typing stops at kNameBytes, the size StoreName is given when Add renames a program, and only
  // Windows-1252 characters are taken, since names are stored as those bytes.
  txt_NameProg->setTypingLimit(kNameBytes);
  txt_NameProg->setCp1252Only(true);
  txt_NameProg->setEnabled(false);
  txt_NameProg->OnKeyPress = [this](char16_t& key) { txt_NameProgKeyPress(key); };

  lbl_Programs = new QLabel("Programs:", panel);
  lbl_Programs->move(248, 48);
  lst_Prog = new ui::ListBox(panel);
  lst_Prog->setGeometry(248, 64, 137, 233);
  lst_Prog->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click, or moving the selection with the keys, as the user does it.
  connect(lst_Prog, &QListWidget::itemClicked, this, [this] { lst_ProgClick(); });
  // This reacts only while the list has focus, because clear and DeselectList, run from the
  // buttons or the field, also move the current row and must not refill the name field.
  connect(lst_Prog, &QListWidget::currentRowChanged, this, [this] {
    if (lst_Prog->hasFocus()) lst_ProgClick();
  });

  // Set after every child exists so the form font replaces the caption font they would inherit
  // from the group box; the labels are sized afterwards to fit it.
  for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setFont(form);
  lbl_NameProg->adjustSize();
  lbl_Programs->adjustSize();

  const auto button = [panel](ui::Picture picture, const QString& caption, const QString& hint, int left,
                              int top, int width = kPanelButtonWidth, int height = kPanelButtonHeight) {
    auto* b = new ui::PictureButton(picture, caption, hint, panel);
    b->place(left, top, width, height);
    b->setEnabled(false);
    return b;
  };
  bt_Add = button(ui::Picture::Add, "Add", "Add new program in list", 160, 64);
  bt_Edit = button(ui::Picture::Edit, "Edit", "Configure Programs Pid", 160, 112);
  bt_Delete = button(ui::Picture::Delete, "Delete", "Delete Program selected", 160, 160);
  bt_Clear = button(ui::Picture::Clear, "Clear", "Delete all programs", 160, 208);
  bt_Ghost = button(ui::Picture::Ghost, "Ghost", "Configure ghost data", 160, 256);
  bt_Open = button(ui::Picture::Open, "Open", "Open file ", 24, 160);
  bt_Save = button(ui::Picture::Save, "Save", "Save in file", 24, 208);
  bt_Get = button(ui::Picture::Get, "Get", "Get data from Multiplexer", 24, 256);
  bt_Send = button(ui::Picture::Send, "Send Mux", "Send data to Mux", 72, 304, 109, 53);

  bt_Add->OnClick = [this] { bt_AddClick(); };
  bt_Edit->OnClick = [this] { bt_EditClick(); };
  bt_Delete->OnClick = [this] { bt_DeleteClick(); };
  bt_Clear->OnClick = [this] { bt_ClearClick(); };
  bt_Ghost->OnClick = [this] { bt_GhostClick(); };
  bt_Open->OnClick = [this] { bt_OpenClick(); };
  bt_Save->OnClick = [this] { bt_SaveClick(); };
  bt_Get->OnClick = [this] { bt_GetClick(); };
  bt_Send->OnClick = [this] { bt_SendClick(); };
}

// The row of the one selected line, or -1 when none is selected; single selection allows at most
// one.
int Tfrm_CfgMux::SelectedLine() const {
  const QList<QListWidgetItem*> selected = lst_Prog->selectedItems();
  return selected.isEmpty() ? -1 : lst_Prog->row(selected.front());
}

// Drops both the selection and the current row, so SelectedLine gives -1 and Add appends rather
// than renames until a line is picked again.
void Tfrm_CfgMux::DeselectList() {
  lst_Prog->clearSelection();
  lst_Prog->setCurrentRow(-1);
}

// The record slot of the program named on `line`, found by ProgramNamed over the counted programs;
// `line` must be a valid row. When another line has the same trimmed name, e.g. "News" and " News
// ", no slot is returned, so Add renames and Delete removes only in the list.
std::optional<int16_t> Tfrm_CfgMux::ProgramOfLine(int line) const {
  const std::string name = ui::Cp1252FromText(lst_Prog->item(line)->text());
  // A name listed twice leaves its program to the other line.
  for (int other = 0; other < lst_Prog->count(); ++other) {
    if (other != line && TrimBlanks(ui::Cp1252FromText(lst_Prog->item(other)->text())) == TrimBlanks(name))
      return std::nullopt;
  }
  const MuxConfig& cfg = record_;
  return ProgramNamed(cfg, cfg.A.ProgramCount, name);
}

// Only Edit, Delete and Clear follow the list; Save and Send are set by the callers.
void Tfrm_CfgMux::SetListButtons(bool enabled) {
  for (QWidget* b : {bt_Edit, bt_Delete, bt_Clear}) b->setEnabled(enabled);
}

// Rebuilds the list from the record's first ProgramCount slots, in slot order.
void Tfrm_CfgMux::FillListFromRecord() {
  const MuxConfig& cfg = record_;
  lst_Prog->clear();
  for (int slot = 0; slot < cfg.A.ProgramCount; ++slot) lst_Prog->addItem(ServiceName(cfg, slot));
}

void Tfrm_CfgMux::bt_AddClick() {
  const QString name = txt_NameProg->text();
  if (Trimmed(name).isEmpty()) {
    ui::MessageBox("Enter name, please.", ui::kAppCaption, ui::kMbExclamation);
  } else {
    for (int line = 0; line < lst_Prog->count(); ++line) {
      if (lst_Prog->item(line)->text() != name) continue;
      if (ui::MessageBox("Name already exist. \n Do you replace them?", ui::kAppCaption, ui::kMbYesNo) ==
          ui::kIdYes)
        return;  // everything stays as it is
    }
    // With a line selected, Yes renames: the record's program, when ProgramOfLine finds one, and
    // the line both take the trimmed name; No appends the name untrimmed, as when nothing is
    // selected.
    const int selected = SelectedLine();
    if (selected < 0) {
      lst_Prog->addItem(name);
    } else if (ui::MessageBox("Do you wish change Program Name?", ui::kAppCaption, ui::kMbYesNo) == ui::kIdYes) {
      const QString trimmed = Trimmed(name);
      if (const auto slot = ProgramOfLine(selected)) {
        ServiceEntry& service = record_.A.Services[*slot];
        StoreName(service.ServiceName, kNameBytes, kNameBytes, ui::Cp1252FromText(trimmed));
      }
      lst_Prog->item(selected)->setText(trimmed);
    } else {
      lst_Prog->addItem(name);
    }
    txt_NameProg->setText(QString());
  }
  // Also runs after the blank-name warning, so a non-empty list leaves Edit, Delete, Clear and
  // Save enabled when Add ends here.
  if (lst_Prog->count() > 0) {
    SetListButtons(true);
    bt_Save->setEnabled(true);
  }
  DeselectList();
}

// Enter in the name field runs Add; the key is cleared through the reference first.
void Tfrm_CfgMux::txt_NameProgKeyPress(char16_t& key) {
  if (key != ui::kKeyEnter) return;
  key = 0;
  bt_AddClick();
}

// Copies the selected line's name into the field, where Add can then rename it.
void Tfrm_CfgMux::lst_ProgClick() {
  const int selected = SelectedLine();
  if (selected >= 0) txt_NameProg->setText(lst_Prog->item(selected)->text());
}

void Tfrm_CfgMux::bt_EditClick() { OpenProgramEditor(this, record_, EditorAccess()); }

void Tfrm_CfgMux::bt_GhostClick() { OpenGhostEditor(this, record_, EditorAccess()); }

void Tfrm_CfgMux::bt_DeleteClick() {
  const int position = SelectedLine();
  if (position < 0) {
    ui::MessageBox("Choose item, please.", ui::kAppCaption, ui::kMbExclamation);
  } else {
    MuxConfig& cfg = record_;
    // The slot is looked up before takeItem, because ProgramOfLine reads this line's text and
    // compares it with the others; a line with no record program, or with a duplicate name, only
    // leaves the list.
    if (const auto slot = ProgramOfLine(position)) RemoveProgram(cfg, *slot, cfg.A.ProgramCount);
    delete lst_Prog->takeItem(position);
    // As in any list box, deleting the selected line leaves none selected.
    DeselectList();
    if (lst_Prog->count() == 0) {
      SetListButtons(false);
      // Save and Send stay enabled while the record still holds programs or ghost entries, so an
      // empty list alone does not disable them.
      if (cfg.A.ProgramCount < 1 && cfg.B.GhostTable.Count < 1) {
        bt_Save->setEnabled(false);
        bt_Send->setEnabled(false);
      }
    }
  }
  txt_NameProg->setText(QString());
}

// Yes empties the list and resets the program count and transport stream ID, leaving the ghost
// table untouched; No keeps everything, the typed name included.
void Tfrm_CfgMux::bt_ClearClick() {
  if (ui::MessageBox("Delete all items?", ui::kAppCaption, ui::kMbYesNo) != ui::kIdYes) return;
  lst_Prog->clear();
  MuxConfig& cfg = record_;
  cfg.A.ProgramCount = 0;
  cfg.A.TransportStreamId = 0;
  SetListButtons(false);
  bt_Save->setEnabled(false);
  bt_Send->setEnabled(false);
}
