// The program name list: Add, rename, Delete and Clear with their questions and button states.
#include <QListWidget>
#include <QTest>

#include "MainWindowFixture.h"
#include "config/Cp1252.h"
#include "config/SharedRecord.h"
#include "editors/QR7714_Ghost.h"
#include "editors/QR7714_Prog.h"
#include "ui/ListCombo.h"
#include "ui/Edit.h"
#include "ui/PictureButton.h"

namespace {

// Tests of the main window's program name list. The fixture opens the window and connects to the
// device; each test then types names, picks lines and presses Add, Delete, Clear, Edit or Ghost,
// and checks the list lines, the button states and the shared MuxConfig record. Questions are
// answered by dialogs.expectMessage, queued before the step that asks. List lines and record slots
// are filled separately, AddName for the list and AddSimpleProgram for slots in call order, so a
// test can make them agree or disagree. Name reads a slot's ServiceName as stored bytes.
class ProgramList : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    ConnectToDevice();
  }

  // Types a name and presses Enter in the name field.
  void AddName(const QString& name) {
    window->txt_NameProg->setFocus();
    // Emptied first because picking a line copies its name into the field, and that name would
    // otherwise sit before the typed text.
    window->txt_NameProg->setText(QString());
    TypeText(window->txt_NameProg, name);
    QTest::keyClick(window->txt_NameProg, Qt::Key_Return);
  }

  void Select(int line) {
    window->lst_Prog->setCurrentRow(line);
    // Calls the click handler after setting the row, so each Select copies the line into the name
    // field, as the check after Select(2) shows.
    window->lst_ProgClick();
  }

  bool ListButtonsEnabled() const {
    return window->bt_Edit->isEnabled() && window->bt_Delete->isEnabled() && window->bt_Clear->isEnabled();
  }

  // The name is the slot's fixed-size field read as raw bytes, so accented names compare as
  // Windows-1252, not UTF-8.
  static std::string Name(int slot) {
    const ServiceEntry& s = SharedMuxConfig().A.Services[slot];
    return std::string(FieldText(s.ServiceName, sizeof s.ServiceName));
  }
};

TEST_F(ProgramList, EnterAddsTheNameAsTypedAndEnablesTheListButtons) {
  // The leading space is kept: Add does not trim.
  AddName(" News");
  EXPECT_EQ(ListLines(), QStringList{" News"});
  EXPECT_TRUE(window->txt_NameProg->text().isEmpty());
  EXPECT_TRUE(ListButtonsEnabled());
  EXPECT_TRUE(window->bt_Save->isEnabled());
  // Send stays off: adding a name alone does not enable it.
  EXPECT_FALSE(window->bt_Send->isEnabled());
  EXPECT_EQ(window->lst_Prog->selectedItems().size(), 0);
}

TEST_F(ProgramList, PickingALineWithMouseOrKeysCopiesItIntoTheNameField) {
  for (const char* name : {"One", "Two"}) AddName(name);
  QListWidget* list = window->lst_Prog;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(window->txt_NameProg->text(), "One");
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(window->txt_NameProg->text(), "Two");
}

TEST_F(ProgramList, BlankNameIsRefusedKeepsTheTextAndDeselects) {
  AddName("Sport");
  Select(0);
  dialogs.expectMessage("Enter name, please.", ui::kMbExclamation);
  // Only spaces count as blank.
  window->txt_NameProg->setText("   ");
  window->bt_Add->click();
  EXPECT_EQ(window->txt_NameProg->text(), "   ");
  EXPECT_EQ(ListLines(), QStringList{"Sport"});
  EXPECT_EQ(window->lst_Prog->selectedItems().size(), 0);
}

TEST_F(ProgramList, DuplicateNameAnsweredNoIsAppendedAnsweredYesChangesNothing) {
  AddName("Sport");
  // No appends a second line of the same name.
  dialogs.expectMessage("Name already exist. \n Do you replace them?", ui::kMbYesNo, ui::kIdNo);
  AddName("Sport");
  EXPECT_EQ(ListLines(), (QStringList{"Sport", "Sport"}));

  // Both lines ask; Yes on the first ends the handler at once.
  dialogs.expectMessage("Name already exist. \n Do you replace them?", ui::kMbYesNo, ui::kIdYes);
  AddName("Sport");
  EXPECT_EQ(ListLines(), (QStringList{"Sport", "Sport"}));
  // The handler ended before clearing the field, so the typed name stays.
  EXPECT_EQ(window->txt_NameProg->text(), "Sport");
}

TEST_F(ProgramList, RenameStoresTheTrimmedNameOnlyWhenProgramsExist) {
  for (const char* name : {"One", "Two", "Three"}) AddName(name);
  dialogs.expectMessage("Do you wish change Program Name?", ui::kMbYesNo, ui::kIdYes);
  Select(2);
  EXPECT_EQ(window->txt_NameProg->text(), "Three");
  AddName(" Trois ");
  EXPECT_EQ(ListLines(), (QStringList{"One", "Two", "Trois"}));
  EXPECT_EQ(Name(2), "");  // ProgramCount 0: only the list changed

  MuxConfig& cfg = SharedMuxConfig();
  // Three programs now fill slots 0 to 2 under the listed names.
  for (const char* name : {"One", "Two", "Trois"}) AddSimpleProgram(cfg, name);
  dialogs.expectMessage("Do you wish change Program Name?", ui::kMbYesNo, ui::kIdYes);
  Select(2);
  AddName(" Drei");
  // The typed " Drei" is stored trimmed, and the line shows it trimmed too.
  EXPECT_EQ(Name(2), "Drei");
  EXPECT_EQ(ListLines()[2], "Drei");

  // Answered No, the name is appended as typed.
  dialogs.expectMessage("Do you wish change Program Name?", ui::kMbYesNo, ui::kIdNo);
  Select(0);
  AddName(" Neu");
  // Unlike a rename, the appended line keeps its leading space.
  EXPECT_EQ(ListLines(), (QStringList{"One", "Two", "Drei", " Neu"}));
  EXPECT_EQ(Name(0), "One");
}

TEST_F(ProgramList, RenameStoresWindows1252Bytes) {
  AddName("Caf\u00e9");  // typed as a user would
  MuxConfig& cfg = SharedMuxConfig();
  // The line holds é as a Unicode character and the slot holds byte 0xE9; the rename still finds
  // the slot, so the two are matched after conversion.
  AddSimpleProgram(cfg, "Caf\xe9");  // the program the line names, found by its Windows-1252 name
  dialogs.expectMessage("Do you wish change Program Name?", ui::kMbYesNo, ui::kIdYes);
  Select(0);
  AddName(QString::fromUtf8("S\u00e3o Paulo 1"));
  // The eleventh character does not fit; the rename stores the trimmed name as Windows-1252.
  EXPECT_EQ(Name(0), "S\xe3o Paulo");
  // "São Paulo 1" has eleven characters; the first ten end in a space, which trimming drops,
  // leaving the nine of "São Paulo" in both slot and line.
  EXPECT_EQ(ListLines()[0], QString::fromUtf8("S\u00e3o Paulo"));
}

TEST_F(ProgramList, RenameAtALineFrom100OnChangesOnlyTheList) {
  MuxConfig& cfg = SharedMuxConfig();
  AddSimpleProgram(cfg, "P");
  for (int i = 0; i < 101; ++i) window->lst_Prog->addItem(QString("P%1").arg(i));
  // A full copy, compared byte for byte below, shows that no field of the record moved.
  const MuxConfig before = cfg;
  dialogs.expectMessage("Do you wish change Program Name?", ui::kMbYesNo, ui::kIdYes);
  Select(100);
  AddName("Late");
  EXPECT_EQ(ListLines()[100], "Late");
  EXPECT_EQ(std::memcmp(&before, &cfg, sizeof before), 0);
}

TEST_F(ProgramList, DeleteRemovesTheSlotOfTheSelectedLineOnlyWhenItHasAProgram) {
  MuxConfig& cfg = SharedMuxConfig();
  for (const char* name : {"One", "Two", "Three"}) AddName(name);
  AddSimpleProgram(cfg, "One");
  AddSimpleProgram(cfg, "Two");

  Select(1);
  window->bt_Delete->click();
  EXPECT_EQ(ListLines(), (QStringList{"One", "Three"}));
  EXPECT_EQ(cfg.A.ProgramCount, 1);
  EXPECT_EQ(Name(0), "One");
  EXPECT_TRUE(window->txt_NameProg->text().isEmpty());

  Select(1);  // "Three" has no program
  window->bt_Delete->click();
  EXPECT_EQ(ListLines(), QStringList{"One"});
  EXPECT_EQ(cfg.A.ProgramCount, 1);
}

TEST_F(ProgramList, DeleteOfALineBeyondTheProgramsNeverDropsAnotherProgram) {
  MuxConfig& cfg = SharedMuxConfig();
  // Line 1 repeats the name of slot 0 but has no slot of its own.
  for (const char* name : {"One", "One"}) window->lst_Prog->addItem(name);
  AddSimpleProgram(cfg, "One");
  Select(1);
  window->bt_DeleteClick();
  EXPECT_EQ(cfg.A.ProgramCount, 1);
  EXPECT_EQ(ListLines(), QStringList{"One"});
}

// Names listed A, B and committed B first: slot 0 is B, slot 1 is A. Delete and Rename act on the
// program that carries the line's name, wherever its slot is.
class ProgramsOutOfListOrder : public ProgramList {
 protected:
  void SetUp() override {
    ProgramList::SetUp();
    for (const char* name : {"A", "B"}) AddName(name);
    // B is added first and takes slot 0, though it is the second line.
    AddSimpleProgram(SharedMuxConfig(), "B");
    AddSimpleProgram(SharedMuxConfig(), "A");
  }
};

TEST_F(ProgramsOutOfListOrder, DeleteRemovesTheNamedProgramAndLeavesNoLineSelected) {
  MuxConfig& cfg = SharedMuxConfig();
  Select(0);
  window->bt_Delete->click();
  EXPECT_EQ(ListLines(), QStringList{"B"});
  ASSERT_EQ(cfg.A.ProgramCount, 1);
  EXPECT_EQ(Name(0), "B");
  // The test expects B still at PMT PID 0x100, the PID it had as the first program added.
  EXPECT_EQ(cfg.A.Programs[0].PmtPid, 0x100) << "program B kept its streams";
  EXPECT_TRUE(window->lst_Prog->selectedItems().isEmpty());

  // Nothing is selected now: a second Delete asks for a line and removes nothing.
  dialogs.expectMessage("Choose item, please.", ui::kMbExclamation);
  window->bt_Delete->click();
  EXPECT_EQ(ListLines(), QStringList{"B"});
  EXPECT_EQ(cfg.A.ProgramCount, 1);

  // A new name is added, not offered as a rename of the next line.
  AddName("C");
  EXPECT_EQ(ListLines(), (QStringList{"B", "C"}));
  EXPECT_TRUE(dialogs.allConsumed());
}

TEST_F(ProgramsOutOfListOrder, DeleteOfTheSecondLineRemovesItsOwnProgram) {
  MuxConfig& cfg = SharedMuxConfig();
  Select(1);
  window->bt_Delete->click();
  EXPECT_EQ(ListLines(), QStringList{"A"});
  ASSERT_EQ(cfg.A.ProgramCount, 1);
  EXPECT_EQ(Name(0), "A");
}

TEST_F(ProgramsOutOfListOrder, RenameRenamesTheNamedProgram) {
  dialogs.expectMessage("Do you wish change Program Name?", ui::kMbYesNo, ui::kIdYes);
  Select(0);
  AddName("Alpha");
  EXPECT_EQ(ListLines(), (QStringList{"Alpha", "B"}));
  EXPECT_EQ(Name(0), "B");
  EXPECT_EQ(Name(1), "Alpha");
}

TEST_F(ProgramList, DeleteOfALineWhoseNameNoProgramCarriesKeepsEveryProgram) {
  MuxConfig& cfg = SharedMuxConfig();
  for (const char* name : {"New", "One"}) AddName(name);
  AddSimpleProgram(cfg, "One");
  const MuxConfig before = cfg;
  Select(0);  // position 0 is below ProgramCount, but no program is named "New"
  window->bt_Delete->click();
  EXPECT_EQ(ListLines(), QStringList{"One"});
  EXPECT_EQ(std::memcmp(&before, &cfg, sizeof before), 0);
}

TEST_F(ProgramList, DeleteWithoutSelectionAsksForOneAndEmptiesTheName) {
  AddName("One");
  window->txt_NameProg->setText("typed");
  dialogs.expectMessage("Choose item, please.", ui::kMbExclamation);
  window->bt_Delete->click();
  // The typed text is cleared even though nothing was removed.
  EXPECT_TRUE(window->txt_NameProg->text().isEmpty());
  EXPECT_EQ(ListLines(), QStringList{"One"});
}

TEST_F(ProgramList, DeleteOfTheLastLineDisablesSaveAndSendOnlyWithoutGhosts) {
  struct Case {
    int ghosts;
    bool saveAndSendAfter;
  };
  // Without ghosts the last Delete turns Save and Send off; one ghost keeps both on.
  for (const Case c : {Case{0, false}, Case{1, true}}) {
    MuxConfig& cfg = SharedMuxConfig();
    // The record is shared across iterations, so the ghost count is reset each time.
    cfg.B.GhostTable.Count = 0;
    for (int i = 0; i < c.ghosts; ++i) AddGhost(cfg, 1, 300, 400);
    AddName("Only");
    // Send is turned on by hand so the check shows whether Delete turns it off.
    window->bt_Send->setEnabled(true);
    Select(0);
    window->bt_Delete->click();
    EXPECT_FALSE(ListButtonsEnabled());
    EXPECT_EQ(window->bt_Save->isEnabled(), c.saveAndSendAfter) << c.ghosts << " ghosts";
    EXPECT_EQ(window->bt_Send->isEnabled(), c.saveAndSendAfter) << c.ghosts << " ghosts";
  }
}

TEST_F(ProgramList, ClearAsksAndEmptiesTheProgramsButKeepsSlotsAndGhosts) {
  MuxConfig& cfg = SharedMuxConfig();
  AddName("One");
  AddSimpleProgram(cfg, "One");
  // A nonzero TSID shows that Clear resets it.
  cfg.A.TransportStreamId = 7;
  AddGhost(cfg, 1, 300, 400);
  window->bt_Send->setEnabled(true);

  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdNo);
  window->bt_Clear->click();
  EXPECT_EQ(ListLines(), QStringList{"One"});
  EXPECT_EQ(cfg.A.ProgramCount, 1);

  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdYes);
  window->bt_Clear->click();
  EXPECT_TRUE(ListLines().isEmpty());
  EXPECT_EQ(cfg.A.ProgramCount, 0);
  EXPECT_EQ(cfg.A.TransportStreamId, 0);
  // Slot 0 still holds its name: Clear sets the count to 0 without wiping slots.
  EXPECT_EQ(Name(0), "One");
  EXPECT_EQ(cfg.B.GhostTable.Count, 1);
  for (QWidget* b : std::initializer_list<QWidget*>{window->bt_Edit, window->bt_Delete, window->bt_Clear,
                                                    window->bt_Save, window->bt_Send})
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(ProgramList, EditOpensTheProgramEditorWithTheListedNamesAndItsExitEnablesSend) {
  for (const char* name : {"One", "Two"}) AddName(name);
  AddSimpleProgram(SharedMuxConfig(), "One");
  dialogs.expectModal([](QDialog& dialog) {
    auto* editor = dynamic_cast<Tfrm_CfgProg*>(&dialog);
    ASSERT_NE(editor, nullptr);
    QStringList names;
    for (int i = 0; i < editor->cb_NameProg->count(); ++i) names << editor->cb_NameProg->itemText(i);
    // Two has no program yet, so the editor offers the list's names, not only the record's.
    EXPECT_EQ(names, (QStringList{"One", "Two"}));
    editor->bt_Exit->click();
  });
  window->bt_Edit->click();
  // Send was off after the adds; the editor's exit turned it on.
  EXPECT_TRUE(window->bt_Send->isEnabled());
}

TEST_F(ProgramList, GhostOpensTheGhostEditor) {
  dialogs.expectModal([](QDialog& dialog) {
    auto* editor = dynamic_cast<Tfrm_CfgGhost*>(&dialog);
    ASSERT_NE(editor, nullptr);
    editor->bt_Exit->click();
  });
  window->bt_Ghost->click();
  // Exiting the ghost editor with no ghost entries leaves Send off.
  EXPECT_FALSE(window->bt_Send->isEnabled()) << "no ghost entries";
}

TEST_F(ProgramList, EditorsSeeTheListAndTheNetworkNameAndEnableSendAndSave) {
  for (const char* name : {"One", "Two"}) AddName(name);
  window->txt_NetName->setText("Net");
  // EditorAccess gives the editors the list names and the network name text as they stand, and a
  // way to enable Send.
  const MainWindowAccess access = window->EditorAccess();
  EXPECT_EQ(access.programNames(), (QStringList{"One", "Two"}));
  EXPECT_EQ(access.networkNameText(), "Net");
  access.enableSend();
  EXPECT_TRUE(window->bt_Send->isEnabled());
}

}  // namespace
