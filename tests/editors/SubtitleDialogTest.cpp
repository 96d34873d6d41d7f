/*
 * Drives the subtitle dialog that the program editor opens from its per-data-stream "..." buttons,
 * and checks what ends up in the shared MuxConfig record. Each test prepares the record through
 * the fixture and opens the editor on it. RunDialog registers a handler for the modal dialog
 * before clicking the button, so the handler acts while the dialog is shown and must close it
 * itself. Assertions made after RunDialog read the data stream back from the record, so they check
 * stored state rather than widgets, and a second RunDialog checks that the dialog reopens on what
 * was stored. A derived fixture covers a name with no committed program, whose choice waits in the
 * form until the commit.
 */
#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>
#include <memory>

#include "EditorTestSupport.h"
#include "editors/QR7714_Prog.h"
#include "editors/Subtitle.h"
#include "ui/Edit.h"
#include "ui/ListCombo.h"
#include "ui/PictureButton.h"
#include "ui/ReportView.h"

namespace {

// Fixture whose editor opens on a record holding one committed program, ONE in slot 0, with names
// ONE and TWO offered by the main window.
class SubtitleDialog : public editors_test::EditorFormTest {
 protected:
  // The first name, chosen when the editor opens, is a committed program: the dialog edits it.
  void SetUp() override {
    // The base setup runs first, since the names and the record it prepares are used by the lines
    // below.
    EditorFormTest::SetUp();
    mainWindow.names = {QStringLiteral("ONE"), QStringLiteral("TWO")};
    StoreProgramName(0, "ONE");
    // The editor is opened only after the record holds ONE, so it reads that program when it
    // starts.
    OpenEditor();
  }

  // Writes a name into a slot and raises ProgramCount to cover it without ever lowering it:
  // storing slot 1 at count 1 gives 2, and storing slot 0 at count 2 leaves 2.
  void StoreProgramName(int slot, const char* name) {
    MuxConfig& cfg = Record();
    cfg.A.ProgramCount = static_cast<int16_t>(std::max<int>(cfg.A.ProgramCount, slot + 1));
    // strcpy does no bounds check, so the name must fit ServiceName with its terminator.
    std::strcpy(cfg.A.Services[slot].ServiceName, name);
  }

  void OpenEditor() {
    // Replacing the unique_ptr destroys any editor opened earlier, so a test can reopen the editor
    // after changing the record.
    editor = std::make_unique<Tfrm_CfgProg>(nullptr, SharedMuxConfig(), mainWindow.Access());
    ShowActive(*editor);
  }

  // Enables subtitles in English with subtitling type 0x20 through a "..." button.
  void ChooseEnglishSubtitles(ui::PictureButton* button) {
    RunDialog(button, [](Tfrm_Subtitle& dialog) {
      Click(dialog.chk_SubtitleEnable);
      // Item 127 is "eng English" and item 7 shows 0x20, as TickedChoicesAreStoredAndShownAgain
      // checks.
      PickItem(dialog.cb_LanguageCode, 127);
      PickItem(dialog.cb_SubtitleType, 7);
      Click(dialog.bt_Ok);
    });
  }

  // Commits the name in the box with the fields every commit needs.
  void CommitChosenName(const QString& serviceId) {
    editor->txt_ServiceID->setText(serviceId);
    editor->txt_PidPmt->setText(QStringLiteral("256"));
    editor->pcr.in->setText(QStringLiteral("300"));
    editor->audio[0].in->setText(QStringLiteral("301"));
    editor->audio[0].out->setText(QStringLiteral("301"));
    Click(editor->bt_Ok);
  }

  // Opens the dialog with a "..." button and runs `drive` while it is shown; `drive` closes it.
  void RunDialog(ui::PictureButton* button, std::function<void(Tfrm_Subtitle&)> drive) {
    // The handler is registered before the click that opens the dialog; the reference dynamic_cast
    // throws std::bad_cast if the modal dialog is some other type, which fails the test.
    dialogs.expectModal([drive = std::move(drive)](QDialog& dialog) { drive(dynamic_cast<Tfrm_Subtitle&>(dialog)); });
    Click(button);
  }

  // slot is the program's index in the record and j its data stream; bt_Sub1 edits stream 0 and
  // bt_Sub2 edits stream 1.
  DataStream& Stream(int slot, int j) { return Record().A.Programs[slot].Data[j]; }

  std::unique_ptr<Tfrm_CfgProg> editor;
};

// A stream whose flag is 0 opens on the dialog's defaults rather than on its stored fields:
// Portuguese at item 362 and type item 3 (0x10), even though the record holds "eng" and 0x21.
TEST_F(SubtitleDialog, NeverEditedStreamOpensInTheInitialStateAndCancelStoresOnlyTheFlag) {
  DataStream& d = Stream(0, 0);
  d.Type = 1;
  std::strcpy(d.LanguageCode, "eng");
  d.SubtitlingType = 0x21;
  d.SubtitleEnabled = 0;
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    EXPECT_FALSE(dialog.chk_SubtitleEnable->isChecked());
    // 504 languages and 13 subtitling types are offered.
    EXPECT_EQ(dialog.cb_LanguageCode->count(), 504);
    EXPECT_EQ(dialog.cb_LanguageCode->currentIndex(), 362);
    EXPECT_EQ(dialog.cb_LanguageCode->currentText(), QStringLiteral("por Portuguese"));
    EXPECT_EQ(dialog.cb_SubtitleType->count(), 13);
    EXPECT_EQ(dialog.cb_SubtitleType->currentIndex(), 3);
    EXPECT_EQ(dialog.lbl_Language->text(), QStringLiteral("por"));
    EXPECT_EQ(dialog.lbl_Subtitle->text(), QStringLiteral("0x10"));
    // With the box unticked, the combos, the type radio group and OK are all disabled, so Cancel
    // is the only way out here.
    EXPECT_FALSE(dialog.cb_LanguageCode->isEnabled());
    EXPECT_FALSE(dialog.cb_SubtitleType->isEnabled());
    EXPECT_FALSE(dialog.rdg_DataType->isEnabled());
    EXPECT_FALSE(dialog.bt_Ok->isEnabled());
    EXPECT_TRUE(dialog.rdg_DataTypeSubtitling->isChecked());
    Click(dialog.bt_Cancel);
  });
  // Cancel leaves every stored field as it was, with the flag still 0.
  EXPECT_EQ(d.SubtitleEnabled, 0);
  EXPECT_EQ(d.Type, 1);
  EXPECT_STREQ(d.LanguageCode, "eng");
  EXPECT_EQ(d.SubtitlingType, 0x21);
}

// The three ways out store the same state.
enum class Leave { Ok, Cancel, CloseBox };
// gtest calls this overload to print the parameter in failure messages, which then show the enum's
// number.
void PrintTo(Leave leave, std::ostream* out) { *out << static_cast<int>(leave); }

class SubtitleChoiceStored : public SubtitleDialog, public ::testing::WithParamInterface<Leave> {};

// Runs once for each way out; all three must store the choice, so Cancel and closing the window do
// not discard it.
TEST_P(SubtitleChoiceStored, TickedChoicesAreStoredAndShownAgain) {
  const Leave leave = GetParam();
  RunDialog(editor->bt_Sub1, [leave](Tfrm_Subtitle& dialog) {
    Click(dialog.chk_SubtitleEnable);
    // Ticking the box enables OK and the language combo.
    EXPECT_TRUE(dialog.bt_Ok->isEnabled());
    EXPECT_TRUE(dialog.cb_LanguageCode->isEnabled());
    PickItem(dialog.cb_LanguageCode, 127);
    PickItem(dialog.cb_SubtitleType, 7);
    EXPECT_EQ(dialog.lbl_Language->text(), QStringLiteral("eng"));
    EXPECT_EQ(dialog.lbl_Subtitle->text(), QStringLiteral("0x20"));
    switch (leave) {
      case Leave::Ok: Click(dialog.bt_Ok); break;
      case Leave::Cancel: Click(dialog.bt_Cancel); break;
      // close() takes the window's close path instead of a button.
      case Leave::CloseBox: dialog.close(); break;
    }
  });
  const DataStream& d = Stream(0, 0);
  EXPECT_EQ(d.SubtitleEnabled, 1);
  // Type 0 goes with the subtitling radio button and Type 1 with the language-only one, as
  // LanguageOnlyTypeStoresNoSubtitlingType shows.
  EXPECT_EQ(d.Type, 0);
  EXPECT_STREQ(d.LanguageCode, "eng");
  EXPECT_EQ(d.SubtitlingType, 0x20);

  // Reopening must show the stored choice, with the type combo enabled because subtitling is
  // selected.
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    EXPECT_TRUE(dialog.chk_SubtitleEnable->isChecked());
    EXPECT_EQ(dialog.cb_LanguageCode->currentText(), QStringLiteral("eng English"));
    EXPECT_EQ(dialog.cb_SubtitleType->currentIndex(), 7);
    EXPECT_TRUE(dialog.rdg_DataTypeSubtitling->isChecked());
    EXPECT_TRUE(dialog.cb_SubtitleType->isEnabled());
    Click(dialog.bt_Ok);
  });
}

// Names each instance by its way out; CloseBox leaves the switch so that every path ends in a
// return.
INSTANTIATE_TEST_SUITE_P(AllWaysOut, SubtitleChoiceStored, ::testing::Values(Leave::Ok, Leave::Cancel, Leave::CloseBox),
                         [](const ::testing::TestParamInfo<Leave>& param) {
                           switch (param.param) {
                             case Leave::Ok: return "Ok";
                             case Leave::Cancel: return "Cancel";
                             case Leave::CloseBox: break;
                           }
                           return "CloseBox";
                         });

// Choosing the language-only type disables the type combo and its labels, stores Type 1 and
// SubtitlingType 0, and keeps the default language "por".
TEST_F(SubtitleDialog, LanguageOnlyTypeStoresNoSubtitlingType) {
  RunDialog(editor->bt_Sub2, [](Tfrm_Subtitle& dialog) {
    Click(dialog.chk_SubtitleEnable);
    Click(dialog.rdg_DataTypeLanguage);
    EXPECT_FALSE(dialog.cb_SubtitleType->isEnabled());
    EXPECT_FALSE(dialog.lbl_Subtitle->isEnabled());
    EXPECT_FALSE(dialog.lbl_SubtitleType->isEnabled());
    Click(dialog.bt_Ok);
  });
  EXPECT_EQ(Stream(0, 1).SubtitleEnabled, 1);
  EXPECT_EQ(Stream(0, 1).Type, 1);
  EXPECT_EQ(Stream(0, 1).SubtitlingType, 0);
  EXPECT_STREQ(Stream(0, 1).LanguageCode, "por");
  // Stream 0 must stay untouched, so the check also proves which stream the second button edits.
  EXPECT_EQ(Stream(0, 0).SubtitleEnabled, 0) << "Data2's button edits the second data stream";

  // On reopening, the language radio and the disabled type widgets are restored from Type 1.
  RunDialog(editor->bt_Sub2, [](Tfrm_Subtitle& dialog) {
    EXPECT_TRUE(dialog.rdg_DataTypeLanguage->isChecked());
    EXPECT_FALSE(dialog.cb_SubtitleType->isEnabled());
    EXPECT_FALSE(dialog.lbl_Subtitle->isEnabled());
    Click(dialog.bt_Cancel);
  });
}

// Item 366 labels its code as the range "qaa-qtz" but stores only its first three letters, "qaa",
// which maps back to item 366 on reopening.
TEST_F(SubtitleDialog, ReservedRangeShowsItsNameAndStoresThreeLetters) {
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    Click(dialog.chk_SubtitleEnable);
    PickItem(dialog.cb_LanguageCode, 366);
    EXPECT_EQ(dialog.lbl_Language->text(), QStringLiteral("qaa-qtz"));
    Click(dialog.bt_Ok);
  });
  EXPECT_STREQ(Stream(0, 0).LanguageCode, "qaa");
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    EXPECT_EQ(dialog.cb_LanguageCode->currentIndex(), 366);
    Click(dialog.bt_Ok);
  });
}

// A stored language or type that matches no item reopens on item 0; OK then stores those first
// items, "aar" and 0x01, over the unknown values.
TEST_F(SubtitleDialog, UnknownStoredValuesReopenOnTheFirstItems) {
  DataStream& d = Stream(0, 0);
  d.SubtitleEnabled = 1;
  std::strcpy(d.LanguageCode, "xyz");
  d.SubtitlingType = 0x05;
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    EXPECT_EQ(dialog.cb_LanguageCode->currentIndex(), 0);
    EXPECT_EQ(dialog.cb_SubtitleType->currentIndex(), 0);
    Click(dialog.bt_Ok);
  });
  EXPECT_STREQ(d.LanguageCode, "aar");
  EXPECT_EQ(d.SubtitlingType, 0x01);
}

// Item 11 has an empty code label, and OK with it picked keeps the stored 0x12 rather than writing
// a new type.
TEST_F(SubtitleDialog, EmptyTypeItemKeepsTheStoredType) {
  DataStream& d = Stream(0, 0);
  d.SubtitleEnabled = 1;
  std::strcpy(d.LanguageCode, "deu");
  d.SubtitlingType = 0x12;
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    EXPECT_EQ(dialog.cb_SubtitleType->currentIndex(), 5);
    PickItem(dialog.cb_SubtitleType, 11);
    EXPECT_TRUE(dialog.lbl_Subtitle->text().isEmpty());
    Click(dialog.bt_Ok);
  });
  EXPECT_EQ(d.SubtitlingType, 0x12);
}

// Typed text works like a picked item: the label and the stored code take its leading code, "fin"
// from "fin X".
TEST_F(SubtitleDialog, TypingIntoTheLanguageComboUpdatesItsLabel) {
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    Click(dialog.chk_SubtitleEnable);
    dialog.cb_LanguageCode->lineEdit()->selectAll();
    TypeInto(dialog.cb_LanguageCode->lineEdit(), QStringLiteral("fin X"));
    EXPECT_EQ(dialog.lbl_Language->text(), QStringLiteral("fin"));
    Click(dialog.bt_Ok);
  });
  EXPECT_STREQ(Stream(0, 0).LanguageCode, "fin");
}

// A long item picked in either box is shown from its start, so its code stays in view.
TEST_F(SubtitleDialog, PickedItemsShowTheirCode) {
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    Click(dialog.chk_SubtitleEnable);
    PickItem(dialog.cb_SubtitleType, 10);
    PickItem(dialog.cb_LanguageCode, 20);
    // Cursor position 0 and a cursor rectangle in the left quarter of the edit mean the text is
    // scrolled to its start, not to its end.
    for (QComboBox* box : {dialog.cb_SubtitleType, dialog.cb_LanguageCode}) {
      EXPECT_EQ(box->lineEdit()->cursorPosition(), 0) << box->currentText().toStdString();
      EXPECT_LT(box->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), box->lineEdit()->width() / 4)
          << "scrolled to the end of " << box->currentText().toStdString();
    }
    Click(dialog.bt_Ok);
  });
}

// The selected row and the chosen name differ here, and the buttons follow the name: row 1 is TWO,
// name 0 is ONE, so bt_Sub2 edits slot 0's stream 1.
TEST_F(SubtitleDialog, ButtonsEditTheSlotOfTheChosenName) {
  // Two programs committed in list order; the second row is selected, the first name chosen.
  StoreProgramName(1, "TWO");
  // The editor is reopened so that it reads the second program added above.
  OpenEditor();
  ClickRow(editor->lst_Progs, 1);
  editor->cb_NameProg->setItemIndex(0);
  RunDialog(editor->bt_Sub2, [](Tfrm_Subtitle& dialog) {
    Click(dialog.chk_SubtitleEnable);
    Click(dialog.bt_Ok);
  });
  EXPECT_EQ(Stream(0, 1).SubtitleEnabled, 1);
  EXPECT_EQ(Stream(1, 1).SubtitleEnabled, 0);
}

// Names ONE and TWO with only TWO committed, in slot 0: ONE's subtitles wait in the form for its
// commit and never reach TWO's program.
class SubtitleOfAnUncommittedName : public SubtitleDialog {
 protected:
  // Skips SubtitleDialog::SetUp, which would store ONE, and calls the base setup directly.
  void SetUp() override {
    EditorFormTest::SetUp();
    mainWindow.names = {QStringLiteral("ONE"), QStringLiteral("TWO")};
    StoreProgramName(0, "TWO");
    OpenEditor();
    // ASSERT in SetUp ends the test at once if the editor does not open on the uncommitted ONE.
    ASSERT_EQ(editor->cb_NameProg->currentText(), QStringLiteral("ONE"));
  }
};

TEST_F(SubtitleOfAnUncommittedName, ChoiceIsWrittenWithTheProgramByItsCommit) {
  ChooseEnglishSubtitles(editor->bt_Sub1);
  // Slot 0 holds TWO, so neither its flag nor its language may change before ONE is committed.
  EXPECT_EQ(Stream(0, 0).SubtitleEnabled, 0) << "program TWO is not touched";
  EXPECT_STREQ(Stream(0, 0).LanguageCode, "");
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    EXPECT_TRUE(dialog.chk_SubtitleEnable->isChecked()) << "the form keeps the choice until the commit";
    EXPECT_EQ(dialog.cb_LanguageCode->currentText(), QStringLiteral("eng English"));
    Click(dialog.bt_Ok);
  });

  // The commit appends ONE in slot 1 (the count becomes 2) and writes the pending choice into its
  // stream 0 only.
  CommitChosenName(QStringLiteral("100"));
  ASSERT_EQ(Record().A.ProgramCount, 2);
  ASSERT_STREQ(Record().A.Services[1].ServiceName, "ONE");
  EXPECT_EQ(Stream(1, 0).SubtitleEnabled, 1);
  EXPECT_EQ(Stream(1, 0).Type, 0);
  EXPECT_STREQ(Stream(1, 0).LanguageCode, "eng");
  EXPECT_EQ(Stream(1, 0).SubtitlingType, 0x20);
  EXPECT_EQ(Stream(1, 1).SubtitleEnabled, 0) << "only the stream whose button was used";
  EXPECT_EQ(Stream(0, 0).SubtitleEnabled, 0);

  // Once committed, the button edits the stored program.
  RunDialog(editor->bt_Sub1, [](Tfrm_Subtitle& dialog) {
    Click(dialog.chk_SubtitleEnable);
    Click(dialog.bt_Cancel);
  });
  EXPECT_EQ(Stream(1, 0).SubtitleEnabled, 0);
}

TEST_F(SubtitleOfAnUncommittedName, ChoosingAnotherNameDropsTheChoice) {
  // Picking TWO loads its stored program, and returning to ONE must not bring back the choice made
  // before.
  ChooseEnglishSubtitles(editor->bt_Sub2);
  PickItem(editor->cb_NameProg, 1);  // TWO, stored: its program is loaded
  PickItem(editor->cb_NameProg, 0);
  RunDialog(editor->bt_Sub2, [](Tfrm_Subtitle& dialog) {
    EXPECT_FALSE(dialog.chk_SubtitleEnable->isChecked());
    Click(dialog.bt_Cancel);
  });
  CommitChosenName(QStringLiteral("100"));  // TWO's row is still selected: rewritten as ONE
  // Neither slot's stream 1 is enabled, so the dropped choice reached no program.
  for (int slot : {0, 1}) EXPECT_EQ(Stream(slot, 1).SubtitleEnabled, 0) << "slot " << slot;
}

}  // namespace
