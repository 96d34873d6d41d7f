/*
 * Drives the program editor form through its widgets and checks the results. The form is opened
 * over a shared MuxConfig and a stub main window, then tests type, paste, click and pick. Each
 * test then checks the stored record, the program table and the message boxes raised. Boxes are
 * expected in order through the dialogs fixture, so an unexpected box fails the test. The
 * ProgramEditor fixture opens the form with a list of service names and commits by choosing a name
 * and clicking Ok. A final group checks the buttons' accessible names and tab order.
 */
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QRadioButton>
#include <cstring>
#include <memory>

#include "EditorTestSupport.h"
#include "editors/QR7714_Ghost.h"
#include "editors/QR7714_Prog.h"
#include "ui/Edit.h"
#include "ui/ListCombo.h"
#include "ui/PictureButton.h"

namespace {

using editors_test::kPidRangeWarning;

class ProgramEditor : public editors_test::EditorFormTest {
 protected:
  // Sets the names the main window offers, builds a fresh form over the shared config and shows it
  // active. Calling it again replaces the previous form, so a test can change the record and
  // reopen.
  Tfrm_CfgProg& Open(QStringList names = {QStringLiteral("ONE"), QStringLiteral("TWO"), QStringLiteral("THREE")}) {
    mainWindow.names = std::move(names);
    form = std::make_unique<Tfrm_CfgProg>(nullptr, SharedMuxConfig(), mainWindow.Access());
    ShowActive(*form);
    return *form;
  }

  // The fields every commit needs, set directly: service id, PMT, PCR In and an audio pair.
  void FillRequired(const QString& serviceId = QStringLiteral("100")) {
    form->txt_ServiceID->setText(serviceId);
    form->txt_PidPmt->setText(QStringLiteral("256"));
    form->pcr.in->setText(QStringLiteral("300"));
    form->audio[0].in->setText(QStringLiteral("301"));
    // Audio 1 Out is filled only when empty, so a value a test typed there beforehand survives the
    // fill.
    if (form->audio[0].out->text().isEmpty()) form->audio[0].out->setText(QStringLiteral("301"));
  }

  // Commits the fields as they stand for the name at `nameIndex`.
  void Commit(int nameIndex) {
    form->cb_NameProg->setItemIndex(nameIndex);
    Click(form->bt_Ok);
  }

  // Fills the required fields with the given service id, then commits under the name at nameIndex.
  void CommitProgram(int nameIndex, const QString& serviceId) {
    FillRequired(serviceId);
    Commit(nameIndex);
  }

  // The open form, replaced on every Open and reset where a test needs the old one gone first.
  std::unique_ptr<Tfrm_CfgProg> form;
};

// A name receivers will read otherwise is stored as typed, and the commit says what they will show;
// names they read as typed commit without a word.
TEST_F(ProgramEditor, ACommitSaysWhatReceiversWillShowOfItsNames) {
  // The network name serves as the provider name. One message lists each name receivers will show
  // differently, followed by the fixed note.
  mainWindow.networkName = QStringLiteral("Pa\u00eds");
  Open({QStringLiteral("R\u00e1dio"), QStringLiteral("NEWS")});
  dialogs.expectMessage(QString::fromStdString("Receivers will show the name \"R\u00e1dio\" as \"R\u00c6dio\".\n"
                                               "Receivers will show the provider \"Pa\u00eds\" as \"Pa\u0166s\".\n" +
                                               std::string(kNamesCarriedInWindows1252)),
                        ui::kMbExclamation);
  CommitProgram(0, QStringLiteral("100"));
  ASSERT_EQ(Record().A.ProgramCount, 1);
  // The record keeps the typed name in its single-byte form, not the form receivers show.
  EXPECT_STREQ(Record().A.Services[0].ServiceName, "R\xE1" "dio");

  mainWindow.networkName = QStringLiteral("NET");
  // Reopening with a plain network name shows that the message depends on the names, not on this
  // being a second commit.
  form.reset();
  Open({QStringLiteral("R\u00e1dio"), QStringLiteral("NEWS")});
  CommitProgram(1, QStringLiteral("101"));  // no message: a second one would fail the test
  EXPECT_EQ(Record().A.ProgramCount, 2);
}

// A PID typed into Audio 1 Out, leaving the field, and what the commit stores.
struct TypedPidCase {
  const char* name;
  bool hexadecimal;
  const char* typed;
  const char* shown;  // the field's text after the key filter
  bool warns;
  int16_t stored;
};

void PrintTo(const TypedPidCase& c, std::ostream* out) { *out << c.name; }

class TypedPid : public ProgramEditor, public ::testing::WithParamInterface<TypedPidCase> {};

// Hexadecimal is chosen before typing because the key filter depends on the radix.
TEST_P(TypedPid, KeyFilterExitCheckAndStoredValue) {
  const TypedPidCase& c = GetParam();
  Open();
  if (c.hexadecimal) Click(form->rdg_PidEditHexa);
  TypeInto(form->audio[0].out, QString::fromUtf8(c.typed));
  EXPECT_EQ(form->audio[0].out->text().toStdString(), c.shown);
  // The warning comes only when focus leaves the field. It neither edits the text nor keeps the
  // focus.
  if (c.warns) dialogs.expectMessage(kPidRangeWarning, ui::kMbExclamation);
  FocusTo(form->audio[0].in);
  EXPECT_EQ(form->audio[0].out->text().toStdString(), c.shown) << "the text stays as typed";
  EXPECT_EQ(form->audio[0].in, QApplication::focusWidget()) << "the focus moves on";

  CommitProgram(0, QStringLiteral("100"));
  ASSERT_EQ(Record().A.ProgramCount, 1);
  EXPECT_EQ(Record().A.Programs[0].Audio[0].PidOut, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TypedPid,
    ::testing::Values(TypedPidCase{"dec31", false, "31", "31", true, 31},
                      TypedPidCase{"dec29", false, "29", "29", true, 8191},
                      TypedPidCase{"dec32", false, "32", "32", false, 32},
                      TypedPidCase{"dec8191", false, "8191", "8191", true, 8191},
                      TypedPidCase{"dec12point5", false, "12.5", "12.5", true, 8191},
                      TypedPidCase{"decLettersDiscarded", false, "3a0F0", "300", false, 300},
                      TypedPidCase{"hex18", true, "18", "18", true, 24},
                      TypedPidCase{"hex17", true, "17", "17", true, 8191},
                      TypedPidCase{"hex1FFF", true, "1FFF", "1FFF", true, 8191},
                      TypedPidCase{"hexFFFF", true, "FFFF", "FFFF", true, 8191},
                      TypedPidCase{"hexLowerCase", true, "1fGe", "1fe", false, 0x1FE},
                      TypedPidCase{"fiveCharactersCut", false, "12345", "1234", false, 1234}),
    [](const ::testing::TestParamInfo<TypedPidCase>& param) { return std::string(param.param.name); });

// Shift+Insert pastes "-1f42"; in decimal both fields drop the minus sign and the letter, which
// leaves "142".
TEST_F(ProgramEditor, PastedPidsAndServiceIdKeepOnlyTheCharactersTheKeysWouldType) {
  Open();
  QApplication::clipboard()->setText(QStringLiteral("-1f42"));
  for (ui::Edit* field : {form->audio[0].out, form->txt_ServiceID}) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("142")) << field->objectName().toStdString();
  }
  Click(form->rdg_PidEditHexa);
  // Cleared first so the paste shows only what the hexadecimal filter lets through.
  form->audio[0].out->clear();
  form->audio[0].out->setFocus();
  QTest::keyClick(form->audio[0].out, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(form->audio[0].out->text(), QStringLiteral("1f42")) << "hexadecimal digits pass in hexadecimal";
  form->txt_ServiceID->clear();
  // The service id keeps its decimal filter even after the PID radix turns hexadecimal.
  QTest::keyClick(form->txt_ServiceID, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(form->txt_ServiceID->text(), QStringLiteral("142")) << "the service id stays decimal";
}

// While Rep Out is ticked, each key typed in an input field is echoed into the matching out field.
// After unticking, the out field keeps its last text.
TEST_F(ProgramEditor, RepOutMirrorsEveryInputTypedWhileTicked) {
  Open();
  Click(form->ckb_Duplicate);
  TypeInto(form->video.in, QStringLiteral("2"));
  EXPECT_EQ(form->video.out->text(), QStringLiteral("2"));
  TypeInto(form->video.in, QStringLiteral("5"));
  EXPECT_EQ(form->video.out->text(), QStringLiteral("25"));
  TypeInto(form->video.in, QStringLiteral("6"));
  EXPECT_EQ(form->video.out->text(), QStringLiteral("256"));
  TypeInto(form->data[1].in, QStringLiteral("77"));
  EXPECT_EQ(form->data[1].out->text(), QStringLiteral("77"));
  Click(form->ckb_Duplicate);
  TypeInto(form->video.in, QStringLiteral("7"));
  EXPECT_EQ(form->video.in->text(), QStringLiteral("2567"));
  EXPECT_EQ(form->video.out->text(), QStringLiteral("256"));
}

// Leaving the service id runs the range check on the PMT field, whose 20 warns. Moving from PCR In
// to PCR Out raises no box, because an unexpected one would fail the test.
TEST_F(ProgramEditor, LeavingServiceIdChecksThePmtField) {
  Open();
  form->txt_PidPmt->setText(QStringLiteral("20"));
  TypeInto(form->txt_ServiceID, QStringLiteral("100"));
  dialogs.expectMessage(kPidRangeWarning, ui::kMbExclamation);
  FocusTo(form->pcr.in);
  // Input fields have no exit check.
  TypeInto(form->pcr.in, QStringLiteral("5"));
  FocusTo(form->pcr.out);
}

// In hexadecimal the service id still takes only decimal digits and stores 1234. The PMT and PID
// fields read as hexadecimal, so "100" stores 0x100 and "12D" stores 0x12D.
TEST_F(ProgramEditor, ServiceIdTakesDecimalDigitsInEitherRadix) {
  Open();
  Click(form->rdg_PidEditHexa);
  TypeInto(form->txt_ServiceID, QStringLiteral("1aF234"));
  EXPECT_EQ(form->txt_ServiceID->text(), QStringLiteral("1234"));
  form->txt_PidPmt->setText(QStringLiteral("100"));
  form->pcr.in->setText(QStringLiteral("12C"));
  form->audio[0].in->setText(QStringLiteral("12D"));
  form->audio[0].out->setText(QStringLiteral("12D"));
  Commit(0);
  ASSERT_EQ(Record().A.ProgramCount, 1);
  EXPECT_EQ(Record().A.Programs[0].ServiceId, 1234);
  EXPECT_EQ(Record().A.Programs[0].PmtPid, 0x100);
  EXPECT_EQ(Record().A.Programs[0].Audio[0].PidOut, 0x12D);
  // The table shows it in the PID radix; the field gets it back in decimal.
  EXPECT_EQ(form->lst_Progs->cellText(0, 4), QStringLiteral("04D2"));
  ClickRow(form->lst_Progs, 0);
  EXPECT_EQ(form->txt_ServiceID->text(), QStringLiteral("1234"));
}

// Typed keys never change the selection of any of these combos, including a letter and a digit
// matching item texts.
TEST_F(ProgramEditor, NameAndTypeCombosIgnoreTyping) {
  Open();
  for (ui::ListCombo* combo : {form->cb_NameProg, form->cb_InAsi, form->cb_VidType, form->cb_AudType[2]}) {
    const int before = combo->itemIndex();
    TypeInto(combo, QStringLiteral("2T"));
    EXPECT_EQ(combo->itemIndex(), before) << combo->objectName().toStdString();
  }
}

// A form over an empty record lets the radix be chosen and starts in decimal. Delete and Clear
// start enabled even though the list is empty.
TEST_F(ProgramEditor, OpeningWithoutProgramsShowsTheInitialState) {
  Open();
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8(ui::kAppCaption));
  EXPECT_EQ(form->cb_NameProg->count(), 3);
  EXPECT_EQ(form->cb_NameProg->currentText(), QStringLiteral("ONE"));
  EXPECT_EQ(form->cb_InAsi->currentText(), QStringLiteral("1"));
  EXPECT_EQ(form->lst_Progs->rowCount(), 0);
  EXPECT_TRUE(form->rdg_PidEdit->isEnabled());
  EXPECT_TRUE(form->rdg_PidEditDecimal->isChecked());
  EXPECT_TRUE(form->bt_Delete->isEnabled());
  EXPECT_TRUE(form->bt_Clear->isEnabled());
  EXPECT_FALSE(form->ckb_Duplicate->isChecked());
  EXPECT_TRUE(form->ckb_genPMT->isChecked());
  EXPECT_TRUE(form->ckb_Pcr->isChecked());
  EXPECT_EQ(form->cb_VidType->currentText(), QStringLiteral("MPEG2"));
  for (ui::ListCombo* combo : form->cb_AudType) {
    EXPECT_EQ(combo->itemIndex(), 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("MPEG1"));
  }
  // The service id takes five typed characters and the PMT field four.
  EXPECT_EQ(form->txt_ServiceID->typingLimit(), 5);
  EXPECT_EQ(form->txt_PidPmt->typingLimit(), 4);
  EXPECT_EQ(form->lst_Progs->columnCount(), 14);
}

TEST_F(ProgramEditor, NoNamesLeavesTheNameComboEmpty) {
  Open({});
  EXPECT_EQ(form->cb_NameProg->count(), 0);
  EXPECT_TRUE(form->cb_NameProg->currentText().isEmpty());
}

// Unfilled PID fields store 8191. The network name is trimmed and stored both as provider and as
// network name. Input item 2 is stored as input 3.
TEST_F(ProgramEditor, NewProgramIsAppendedWithUnfilledPidsAsNoPid) {
  Open();
  form->cb_AudType[1]->setItemIndex(4);
  Click(form->ckb_Schedule);
  mainWindow.networkName = QStringLiteral("  Rede Sul ");
  form->txt_PidPmt->setText(QStringLiteral("256"));
  form->txt_ServiceID->setText(QStringLiteral("100"));
  form->pcr.in->setText(QStringLiteral("300"));
  form->audio[0].in->setText(QStringLiteral("301"));
  form->audio[0].out->setText(QStringLiteral("301"));
  PickItem(form->cb_InAsi, 2);
  Commit(1);

  const MuxConfig& cfg = Record();
  ASSERT_EQ(cfg.A.ProgramCount, 1);
  EXPECT_STREQ(cfg.A.Services[0].ServiceName, "TWO");
  EXPECT_STREQ(cfg.A.Services[0].ProviderName, "Rede Sul");
  EXPECT_STREQ(cfg.A.NetworkName, "Rede Sul");
  EXPECT_EQ(cfg.A.InputOfProgram[0], 3);
  EXPECT_EQ(cfg.A.Services[0].EitSchedule, 1);
  const ProgramEntry& p = cfg.A.Programs[0];
  EXPECT_EQ(p.PcrPidIn, 300);
  EXPECT_EQ(p.PcrPidOut, 8191);
  EXPECT_EQ(p.VideoPidIn, 8191);
  EXPECT_EQ(p.VideoPidOut, 8191);
  EXPECT_EQ(p.Audio[1].PidIn, 8191);
  EXPECT_EQ(p.Data[1].PidOut, 8191);
  EXPECT_EQ(p.VideoType, 0);
  EXPECT_EQ(p.Audio[0].Type, 0);
  EXPECT_EQ(p.Audio[1].Type, 4);
  EXPECT_EQ(p.GeneratePmt, 1);
  EXPECT_EQ(p.PcrAdjust, 1);

  EXPECT_EQ(form->lst_Progs->rowCount(), 1);
  // Once the record holds a program, the radix choice locks.
  EXPECT_FALSE(form->rdg_PidEdit->isEnabled());
  EXPECT_EQ(form->txt_PidPmt->text(), QStringLiteral("256")) << "the fields keep their content";
}

// Three refusals in the order their checks run. An empty service id gives the fill-fields message,
// and an id already listed gives the duplicate message. A PMT of 20 gives the stop message. The
// memcmp shows the record stayed unchanged byte for byte.
TEST_F(ProgramEditor, RefusalsShowTheirMessageAndChangeNothing) {
  Open();
  CommitProgram(0, QStringLiteral("100"));
  const MuxConfig before = Record();

  form->txt_ServiceID->clear();
  dialogs.expectMessage("Fill PMT and PCR fields, please.", ui::kMbExclamation);
  Commit(1);
  form->txt_ServiceID->setText(QStringLiteral("100"));
  dialogs.expectMessage("Service ID number is in the list, change it please.", ui::kMbExclamation);
  Commit(1);
  form->txt_ServiceID->setText(QStringLiteral("101"));
  form->txt_PidPmt->setText(QStringLiteral("20"));
  dialogs.expectMessage("Value PID PMT is incorrect!", ui::kMbStop);
  Commit(1);

  EXPECT_EQ(0, std::memcmp(&before, &Record(), sizeof before));
  EXPECT_EQ(form->lst_Progs->rowCount(), 1);
  // A refused commit leaves the typed text in the fields.
  EXPECT_EQ(form->txt_PidPmt->text(), QStringLiteral("20"));
}

// Committing under a name already stored asks first. No keeps the old program. Yes rewrites it in
// its own slot with the new service id and video PID, and the count stays 2.
TEST_F(ProgramEditor, ExistingNameAsksBeforeReplacing) {
  Open();
  CommitProgram(0, QStringLiteral("100"));
  CommitProgram(1, QStringLiteral("200"));

  form->txt_ServiceID->setText(QStringLiteral("300"));
  form->video.in->setText(QStringLiteral("400"));
  form->video.out->setText(QStringLiteral("400"));
  dialogs.expectMessage("This program is in the list, Do you wish change it?", ui::kMbYesNo, ui::kIdNo);
  Commit(0);
  EXPECT_EQ(Record().A.Programs[0].ServiceId, 100);

  dialogs.expectMessage("This program is in the list, Do you wish change it?", ui::kMbYesNo, ui::kIdYes);
  Commit(0);
  EXPECT_EQ(Record().A.ProgramCount, 2);
  EXPECT_EQ(Record().A.Programs[0].ServiceId, 300);
  EXPECT_EQ(Record().A.Programs[0].VideoPidOut, 400);
  EXPECT_EQ(form->lst_Progs->rowCount(), 2);
  EXPECT_EQ(form->lst_Progs->cellText(0, 4), QStringLiteral(" 300"));
}

TEST_F(ProgramEditor, SelectedRowIsRewrittenUnderANewName) {
  Open();
  CommitProgram(0, QStringLiteral("100"));
  CommitProgram(1, QStringLiteral("200"));
  // Clicking a row loads it and puts its name in the name box.
  ClickRow(form->lst_Progs, 1);
  EXPECT_EQ(form->cb_NameProg->currentText(), QStringLiteral("TWO"));
  // Picking a name no program has clears the fields but keeps the row selected.
  PickItem(form->cb_NameProg, 2);
  EXPECT_TRUE(form->txt_PidPmt->text().isEmpty());
  EXPECT_EQ(form->lst_Progs->selectedRow(), 1);
  CommitProgram(2, QStringLiteral("100"));  // a selected row skips the duplicate service id test
  EXPECT_EQ(Record().A.ProgramCount, 2);
  EXPECT_STREQ(Record().A.Services[1].ServiceName, "THREE");
  EXPECT_EQ(Record().A.Programs[1].ServiceId, 100);
  EXPECT_EQ(form->lst_Progs->selectedRow(), -1);
  EXPECT_EQ(form->lst_Progs->cellText(1, 2), QStringLiteral("THREE"));
}

// Picking a stored name selects its row and loads every field, checkboxes included.
TEST_F(ProgramEditor, PickingAStoredNameLoadsItsProgram) {
  Open();
  Click(form->ckb_Present);
  CommitProgram(1, QStringLiteral("222"));
  form->ClearEntryFields();
  PickItem(form->cb_NameProg, 1);
  EXPECT_EQ(form->lst_Progs->selectedRow(), 0);
  EXPECT_EQ(form->txt_ServiceID->text(), QStringLiteral("222"));
  EXPECT_TRUE(form->ckb_Present->isChecked());
  // "TWO" sits in slot 0 although it is the second name: the box keeps the program's own name,
  // so the next commit rewrites it without renaming it.
  EXPECT_EQ(form->cb_NameProg->currentText(), QStringLiteral("TWO"));
  dialogs.expectMessage("This program is in the list, Do you wish change it?", ui::kMbYesNo, ui::kIdYes);
  Click(form->bt_Ok);
  EXPECT_STREQ(Record().A.Services[0].ServiceName, "TWO");
  EXPECT_EQ(Record().A.ProgramCount, 1);
}

// The record is filled to kMaxPrograms by hand, so the next commit is refused with the limit
// message and the count stays the same.
TEST_F(ProgramEditor, HundredAndFirstProgramIsRefused) {
  MuxConfig& cfg = Record();
  cfg.A.ProgramCount = kMaxPrograms;
  for (int k = 0; k < kMaxPrograms; ++k) {
    std::snprintf(cfg.A.Services[k].ServiceName, sizeof cfg.A.Services[k].ServiceName, "P%d", k);
    cfg.A.Programs[k].ServiceId = static_cast<uint16_t>(1000 + k);
    cfg.A.InputOfProgram[k] = 1;
  }
  Open({QStringLiteral("NEW")});
  EXPECT_EQ(form->lst_Progs->rowCount(), kMaxPrograms);
  FillRequired();
  dialogs.expectMessage("Limited 100 Programs.", ui::kMbExclamation);
  Commit(0);
  EXPECT_EQ(cfg.A.ProgramCount, kMaxPrograms);
}

// Stored names lose their surrounding spaces in the table. Decimal PIDs are padded to four
// characters, and 8191 is shown in table cells, not blanked.
TEST_F(ProgramEditor, TableCellsFollowTheRadix) {
  MuxConfig& cfg = Record();
  const auto store = [&cfg] {
    cfg.A.ProgramCount = 1;
    std::strcpy(cfg.A.NetworkName, " NET ");
    std::strcpy(cfg.A.Services[0].ServiceName, " ONE");
    cfg.A.InputOfProgram[0] = 2;
    ProgramEntry& p = cfg.A.Programs[0];
    p.ServiceId = 65535;
    p.PmtPid = cfg.A.PmtPidOfProgram[0] = 32;
    p.VideoPidOut = 8191;
    p.PcrPidOut = 33;
    for (AudioStream& a : p.Audio) a.PidOut = 8191;
    p.Audio[0].PidOut = 34;
    for (DataStream& d : p.Data) d.PidOut = 8191;
  };
  store();
  Open();
  EXPECT_EQ(RowTexts(form->lst_Progs, 0),
            (QStringList{"1", "NET", "ONE", "2", "65535", "  32", "8191", "  33", "  34", "8191", "8191", "8191",
                         "8191", "8191"}));

  // In an editor emptied and switched to hexadecimal, a commit renders its row in hexadecimal.
  form.reset();
  // The shared record is reset to blank so the hexadecimal commit starts an empty list.
  SharedMuxConfig() = MuxConfig{};
  Open({QStringLiteral("ONE")});
  Click(form->rdg_PidEditHexa);
  form->txt_ServiceID->setText(QStringLiteral("65535"));
  form->txt_PidPmt->setText(QStringLiteral("20"));
  form->pcr.out->setText(QStringLiteral("21"));
  form->audio[0].in->setText(QStringLiteral("22"));
  form->audio[0].out->setText(QStringLiteral("22"));
  Commit(0);
  EXPECT_EQ(RowTexts(form->lst_Progs, 0),
            (QStringList{"1", "NET", "ONE", "1", "FFFF", "0020", "1FFF", "0021", "0022", "1FFF", "1FFF", "1FFF",
                         "1FFF", "1FFF"}));
  // Loading the row back shows PMT in hexadecimal and the service id in decimal, and blanks the
  // 1FFF video out.
  ClickRow(form->lst_Progs, 0);
  EXPECT_EQ(form->txt_PidPmt->text(), QStringLiteral("0020"));
  EXPECT_EQ(form->txt_ServiceID->text(), QStringLiteral("65535"));
  EXPECT_TRUE(form->video.out->text().isEmpty());
}

// Loading leaves fields empty for PIDs stored as 8191 and loads out values as stored, even with
// Rep Out ticked. Type and input numbers become their combo texts.
TEST_F(ProgramEditor, LoadingAProgramLeavesNoPidFieldsEmptyAndKeepsOutValues) {
  MuxConfig& cfg = Record();
  cfg.A.ProgramCount = 1;
  std::strcpy(cfg.A.Services[0].ServiceName, "ONE");
  cfg.A.InputOfProgram[0] = 4;
  ProgramEntry& p = cfg.A.Programs[0];
  p.ServiceId = 7;
  p.PmtPid = cfg.A.PmtPidOfProgram[0] = 32;
  p.PcrPidIn = 100;
  p.PcrPidOut = 8191;
  p.VideoPidIn = 200;
  p.VideoPidOut = 201;
  p.VideoType = 1;
  for (AudioStream& a : p.Audio) a = {3, 8191, 8191, 0, 0};
  p.Audio[0].PidIn = 300;
  p.Audio[0].PidOut = 310;
  for (DataStream& d : p.Data) d.PidIn = d.PidOut = 8191;
  p.PcrAdjust = 0;
  p.GeneratePmt = 0;
  cfg.A.Services[0].EitSchedule = 1;

  Open({QStringLiteral("ONE")});
  Click(form->ckb_Duplicate);
  ClickRow(form->lst_Progs, 0);
  EXPECT_EQ(form->txt_PidPmt->text(), QStringLiteral("32"));
  EXPECT_EQ(form->pcr.in->text(), QStringLiteral("100"));
  EXPECT_TRUE(form->pcr.out->text().isEmpty());
  EXPECT_EQ(form->video.out->text(), QStringLiteral("201"));
  EXPECT_EQ(form->audio[0].out->text(), QStringLiteral("310"));
  EXPECT_TRUE(form->audio[1].in->text().isEmpty());
  EXPECT_TRUE(form->data[0].out->text().isEmpty());
  EXPECT_EQ(form->cb_InAsi->currentText(), QStringLiteral("4"));
  EXPECT_EQ(form->cb_VidType->currentText(), QStringLiteral("H.264"));
  EXPECT_EQ(form->cb_AudType[3]->currentText(), QStringLiteral("AAC"));
  EXPECT_FALSE(form->ckb_Pcr->isChecked());
  EXPECT_FALSE(form->ckb_genPMT->isChecked());
  EXPECT_TRUE(form->ckb_Schedule->isChecked());
  EXPECT_TRUE(form->ckb_Duplicate->isChecked()) << "loading leaves Rep Out alone";
  EXPECT_EQ(form->lst_Progs->selectedRow(), 0);
}

// A Get leaves input 0 on a program no map entry matched: no input is shown for it, and a commit
// keeps the input the record has.
TEST_F(ProgramEditor, ProgramWithoutAnInputShowsNoneAndItsCommitKeepsIt) {
  Open({QStringLiteral("ONE"), QStringLiteral("TWO")});
  CommitProgram(0, QStringLiteral("100"));
  PickItem(form->cb_InAsi, 2);
  CommitProgram(1, QStringLiteral("200"));
  MuxConfig& cfg = Record();
  // The first program's input is set to 0 directly in the record, bypassing the form.
  cfg.A.InputOfProgram[0] = 0;
  form->ClearEntryFields();

  ClickRow(form->lst_Progs, 1);
  EXPECT_EQ(form->cb_InAsi->currentText(), QStringLiteral("3"));
  ClickRow(form->lst_Progs, 0);
  // Input 0 matches no combo item, so the combo has no selection.
  EXPECT_EQ(form->cb_InAsi->itemIndex(), -1);
  EXPECT_TRUE(form->cb_InAsi->currentText().isEmpty());

  dialogs.expectMessage("This program is in the list, Do you wish change it?", ui::kMbYesNo, ui::kIdYes);
  Click(form->bt_Ok);
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(cfg.A.InputOfProgram[0], 0) << "the commit kept the record's input";
  EXPECT_EQ(cfg.A.InputOfProgram[1], 3);
}

// Delete needs a selected row and filled PMT and PCR fields, and each refusal shows the same
// message. After a delete, rows renumber from 1, the fields empty and the radix stays locked while
// programs remain. Deleting the last program disables Delete and Clear and unlocks the radix.
TEST_F(ProgramEditor, DeleteRemovesTheSelectedProgram) {
  Open();
  CommitProgram(0, QStringLiteral("100"));
  CommitProgram(1, QStringLiteral("200"));

  dialogs.expectMessage("Choose item, please.", ui::kMbExclamation);
  Click(form->bt_Delete);  // no row selected
  ClickRow(form->lst_Progs, 0);
  form->txt_PidPmt->clear();
  form->pcr.in->clear();
  dialogs.expectMessage("Choose item, please.", ui::kMbExclamation);
  Click(form->bt_Delete);  // PMT and PCR fields empty
  EXPECT_EQ(Record().A.ProgramCount, 2);

  ClickRow(form->lst_Progs, 0);
  Click(form->bt_Delete);
  EXPECT_EQ(Record().A.ProgramCount, 1);
  EXPECT_STREQ(Record().A.Services[0].ServiceName, "TWO");
  ASSERT_EQ(form->lst_Progs->rowCount(), 1);
  EXPECT_EQ(form->lst_Progs->caption(0), QStringLiteral("1"));
  EXPECT_EQ(form->lst_Progs->cellText(0, 2), QStringLiteral("TWO"));
  EXPECT_TRUE(form->txt_PidPmt->text().isEmpty());
  EXPECT_FALSE(form->rdg_PidEdit->isEnabled());

  ClickRow(form->lst_Progs, 0);
  Click(form->bt_Delete);
  EXPECT_EQ(Record().A.ProgramCount, 0);
  EXPECT_EQ(form->lst_Progs->rowCount(), 0);
  EXPECT_FALSE(form->bt_Delete->isEnabled());
  EXPECT_FALSE(form->bt_Clear->isEnabled());
  EXPECT_TRUE(form->rdg_PidEdit->isEnabled());
  EXPECT_TRUE(form->pcr.in->text().isEmpty());
}

// Clear on an empty list only warns. After Yes it sets the count to 0 and resets the name and
// input combos, but leaves the stored slots and the entry fields as they were.
TEST_F(ProgramEditor, ClearEmptiesTheProgramsAfterConfirmation) {
  Open();
  dialogs.expectMessage("List is empty!", ui::kMbExclamation);
  Click(form->bt_Clear);

  CommitProgram(0, QStringLiteral("100"));
  CommitProgram(1, QStringLiteral("200"));
  PickItem(form->cb_InAsi, 3);
  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdNo);
  Click(form->bt_Clear);
  EXPECT_EQ(Record().A.ProgramCount, 2);
  EXPECT_EQ(form->lst_Progs->rowCount(), 2);

  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdYes);
  Click(form->bt_Clear);
  EXPECT_EQ(Record().A.ProgramCount, 0);
  EXPECT_STREQ(Record().A.Services[1].ServiceName, "TWO") << "slots keep their bytes";
  EXPECT_EQ(form->lst_Progs->rowCount(), 0);
  EXPECT_EQ(form->cb_NameProg->itemIndex(), 0);
  EXPECT_EQ(form->cb_InAsi->currentText(), QStringLiteral("1"));
  EXPECT_FALSE(form->bt_Delete->isEnabled());
  EXPECT_FALSE(form->bt_Clear->isEnabled());
  EXPECT_TRUE(form->rdg_PidEdit->isEnabled());
  EXPECT_EQ(form->txt_PidPmt->text(), QStringLiteral("256")) << "the entry fields keep their text";
}

// Only Exit updates the main window's Send state, enabling it when the record holds programs;
// closing by the window box leaves it unchanged.
TEST_F(ProgramEditor, ExitEnablesSendOnlyWithPrograms) {
  Open();
  Click(form->bt_Exit);
  EXPECT_FALSE(mainWindow.sendEnabled);
  EXPECT_FALSE(form->isVisible());

  Open();
  CommitProgram(0, QStringLiteral("100"));
  form->close();  // the close box skips Exit
  EXPECT_FALSE(mainWindow.sendEnabled);

  Open();
  Click(form->bt_Exit);
  EXPECT_TRUE(mainWindow.sendEnabled);
}

// The count alone decides the rows: the table gets one per slot, and the radix locks at decimal.
TEST_F(ProgramEditor, OpeningWithProgramsLocksTheRadixAtDecimal) {
  Record().A.ProgramCount = 2;
  Open();
  EXPECT_EQ(form->lst_Progs->rowCount(), 2);
  EXPECT_EQ(form->lst_Progs->caption(1), QStringLiteral("2"));
  EXPECT_FALSE(form->rdg_PidEdit->isEnabled());
  EXPECT_TRUE(form->rdg_PidEditDecimal->isChecked());
}

// With no name selected, the subtitle buttons open nothing, so slot 0 keeps subtitles off.
TEST_F(ProgramEditor, SubtitleButtonsNeedAName) {
  Open({});
  Click(form->bt_Sub1);  // no name selected: no dialog opens (the hook would fail on one)
  Click(form->bt_Sub2);
  EXPECT_EQ(Record().A.Programs[0].Data[0].SubtitleEnabled, 0);
}

// Names at position kMaxPrograms and above have no program slot, so the subtitle buttons do
// nothing for them.
TEST_F(ProgramEditor, SubtitleButtonsDoNothingForANameAtPosition100OrMore) {
  QStringList names;
  for (int i = 0; i < kMaxPrograms + 2; ++i) names << QStringLiteral("P%1").arg(i);
  Open(names);
  for (int position : {kMaxPrograms, kMaxPrograms + 1}) {
    form->cb_NameProg->setItemIndex(position);
    Click(form->bt_Sub1);  // no dialog opens (the hook would fail on one)
    Click(form->bt_Sub2);
  }
  EXPECT_TRUE(dialogs.allConsumed());
}

// Escape would drop the editor's work without a word: the editors stay open and keep it.
TEST_F(ProgramEditor, EscapeClosesNeitherEditor) {
  Open();
  form->txt_ServiceID->setText(QStringLiteral("100"));
  form->bt_Ok->setFocus();
  // Escape is sent both to the form and to its focused button, so neither path may close it.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  QTest::keyClick(form->bt_Ok, Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->txt_ServiceID->text(), QStringLiteral("100"));

  // The ghost editor is opened over the same record for the same Escape check.
  auto ghost = std::make_unique<Tfrm_CfgGhost>(nullptr, SharedMuxConfig(), mainWindow.Access());
  ShowActive(*ghost);
  ghost->txt_PidInGhost->setText(QStringLiteral("50"));
  QTest::keyClick(ghost.get(), Qt::Key_Escape);
  QTest::keyClick(ghost->bt_Exit, Qt::Key_Escape);
  EXPECT_TRUE(ghost->isVisible());
  EXPECT_EQ(ghost->txt_PidInGhost->text(), QStringLiteral("50"));
}

TEST_F(ProgramEditor, OpenProgramEditorShowsAModalEditor) {
  mainWindow.names = {QStringLiteral("ONE")};
  // The modal hook checks the dialog while it runs and clicks Exit, which lets OpenProgramEditor
  // return.
  dialogs.expectModal([](QDialog& dialog) {
    auto& editor = dynamic_cast<Tfrm_CfgProg&>(dialog);
    EXPECT_EQ(editor.cb_NameProg->currentText(), QStringLiteral("ONE"));
    editor.bt_Exit->click();
  });
  OpenProgramEditor(nullptr, SharedMuxConfig(), mainWindow.Access());
}

}  // namespace

namespace {

// Checks each picture button's accessible name and description, then walks Tab from the last data
// out field.
TEST_F(ProgramEditor, ButtonsSayTheirNamesAndTabReachesThem) {
  Tfrm_CfgProg& editor = Open();
  struct Spoken {
    const ui::PictureButton* button;
    const char* name;
    const char* description;
  };
  for (const Spoken& spoken : {Spoken{editor.bt_Ok, "Ok", "Insert item into Programs"},
                               Spoken{editor.bt_Exit, "Exit", "Exit"},
                               Spoken{editor.bt_Sub1, "Subtitle of data 1", ""},
                               Spoken{editor.bt_Sub2, "Subtitle of data 2", ""}}) {
    EXPECT_EQ(spoken.button->accessibleName(), spoken.name);
    EXPECT_EQ(spoken.button->accessibleDescription(), spoken.description);
  }
  // From the last PID field on, Tab reaches the subtitle and command buttons, then the table.
  editor.data[1].out->setFocus(Qt::TabFocusReason);
  std::vector<const QWidget*> expected{editor.bt_Sub2, editor.bt_Ok};
  // Delete, Clear and Exit join the expected order only when enabled, since disabled widgets take
  // no tab focus.
  for (const QWidget* button : {editor.bt_Delete, editor.bt_Clear, editor.bt_Exit})
    if (button->isEnabled()) expected.push_back(button);
  expected.push_back(editor.lst_Progs);
  std::vector<const QWidget*> visited;
  // Presses Tab exactly once per expected widget, recording where focus lands each time.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, expected);
}

}  // namespace
