/*
 * Drives the ghost PID editor form with typing, clicks and keys, then checks its list rows, the
 * messages it raises and what reaches the shared configuration record. Each test seeds the
 * record's ghost table, opens the form on that record, acts on it and reads the record back. The
 * form edits a working copy: Exit writes that copy to the record and the close box drops it, while
 * a confirmed Clear empties the record at once. Each expected message is queued with `dialogs`
 * ahead of the action that raises it.
 */
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QRadioButton>
#include <memory>

#include "EditorTestSupport.h"
#include "editors/QR7714_Ghost.h"
#include "ui/Edit.h"
#include "ui/ListCombo.h"
#include "ui/PictureButton.h"

namespace {

// The refusal shown when a field names no PID, for example when Add runs with the Out field empty
// or holding only ".".
constexpr const char* kEnterPids = "Enter PID IN and PID OUT, please.";

// Each test seeds the shared record, then opens one form whose list is built from the record as it
// is at that moment.
class GhostEditor : public editors_test::EditorFormTest {
 protected:
  // Any form that is already open is replaced. ShowActive makes the new form take the keys that
  // QTest sends.
  Tfrm_CfgGhost& Open() {
    form = std::make_unique<Tfrm_CfgGhost>(nullptr, SharedMuxConfig(), mainWindow.Access());
    ShowActive(*form);
    return *form;
  }

  // Appends at index Count and then raises Count. Call it before Open, because an open form's list
  // does not follow later changes to the record.
  void StoreEntry(int16_t input, int16_t pidIn, int16_t pidOut) {
    GhostPidTable& table = Record().B.GhostTable;
    table.Input[table.Count] = input;
    table.PidIn[table.Count] = pidIn;
    table.PidOut[table.Count] = pidOut;
    ++table.Count;
  }

  // Types both PIDs and adds them with Enter in the Out field.
  void AddByEnter(const QString& pidIn, const QString& pidOut) {
    TypeInto(form->txt_PidInGhost, pidIn);
    TypeInto(form->txt_PidOutGhost, pidOut);
    QTest::keyClick(form->txt_PidOutGhost, Qt::Key_Return);
  }

  QStringList Row(int row) const { return RowTexts(form->lst_Ghost, row); }

  std::unique_ptr<Tfrm_CfgGhost> form;
};

// PIDs are padded to four characters in decimal: 100 shows as " 100" and 32 as "  32". The input
// number is not padded.
TEST_F(GhostEditor, StoredEntriesAreListedInDecimal) {
  StoreEntry(1, 100, 200);
  StoreEntry(2, 8191, 32);
  StoreEntry(4, 1000, 1001);
  Open();
  ASSERT_EQ(form->lst_Ghost->rowCount(), 3);
  EXPECT_EQ(Row(0), (QStringList{"1", " 100", " 200"}));
  EXPECT_EQ(Row(1), (QStringList{"2", "8191", "  32"}));
  EXPECT_EQ(Row(2), (QStringList{"4", "1000", "1001"}));
  EXPECT_TRUE(form->bt_Delete->isEnabled());
  EXPECT_TRUE(form->bt_Clear->isEnabled());
  // A list that is not empty locks the radix choice, so the texts already shown keep one radix.
  EXPECT_FALSE(form->rdg_PidEdit->isEnabled());
  EXPECT_TRUE(form->rdg_PidEditDecimal->isChecked());
  // The button text ends with a space; the Tab test checks that its accessible name does not.
  EXPECT_EQ(form->bt_Exit->text(), QStringLiteral("Exit "));
}

TEST_F(GhostEditor, EmptyListStartsUnlocked) {
  Open();
  EXPECT_FALSE(form->bt_Delete->isEnabled());
  EXPECT_FALSE(form->bt_Clear->isEnabled());
  EXPECT_TRUE(form->rdg_PidEdit->isEnabled());
  EXPECT_EQ(form->cb_InASI->currentText(), QStringLiteral("1"));
  // The PID field takes four characters, the width of "8190" and of "1FFF".
  EXPECT_EQ(form->txt_PidInGhost->typingLimit(), 4);
}

TEST_F(GhostEditor, HexadecimalEntryAddedByEnterIsStoredAsNumbers) {
  Open();
  Click(form->rdg_PidEditHexa);
  // In hexadecimal "1f" is shown upper-case and padded as "001F", and is stored as 31; "20" is
  // stored as 32.
  AddByEnter(QStringLiteral("1f"), QStringLiteral("20"));
  ASSERT_EQ(form->lst_Ghost->rowCount(), 1);
  EXPECT_EQ(Row(0), (QStringList{"1", "001F", "0020"}));
  EXPECT_TRUE(form->txt_PidInGhost->text().isEmpty());
  EXPECT_TRUE(form->txt_PidOutGhost->text().isEmpty());
  // After an add both fields are empty and the focus is back in the In field, ready for the next
  // pair.
  EXPECT_EQ(QApplication::focusWidget(), form->txt_PidInGhost);
  EXPECT_FALSE(form->rdg_PidEdit->isEnabled());
  EXPECT_TRUE(form->bt_Delete->isEnabled());

  Click(form->bt_Exit);
  const GhostPidTable& table = Record().B.GhostTable;
  ASSERT_EQ(table.Count, 1);
  EXPECT_EQ(table.Input[0], 1);
  EXPECT_EQ(table.PidIn[0], 31);
  EXPECT_EQ(table.PidOut[0], 32);
  // Exiting with entries stored turns on the main window's send and save.
  EXPECT_TRUE(mainWindow.sendEnabled);
  EXPECT_TRUE(mainWindow.saveEnabled);
}

TEST_F(GhostEditor, DecimalTextIsReadUpToItsSeparator) {
  Open();
  // The item at index 2 reads "3", so the row and the stored Input are both 3.
  PickItem(form->cb_InASI, 2);
  // Reading stops at the comma, so "12,5" becomes 12 and shows as "  12".
  AddByEnter(QStringLiteral("12,5"), QStringLiteral("40"));
  EXPECT_EQ(Row(0), (QStringList{"3", "  12", "  40"}));
  EXPECT_EQ(form->cb_InASI->currentText(), QStringLiteral("3")) << "the input is kept";
  Click(form->bt_Exit);
  EXPECT_EQ(Record().B.GhostTable.PidIn[0], 12);
  EXPECT_EQ(Record().B.GhostTable.Input[0], 3);
}

TEST_F(GhostEditor, DiscardedKeysAddAndNonDigitsAreRefused) {
  Open();
  TypeInto(form->txt_PidInGhost, QStringLiteral("50"));
  dialogs.expectMessage(kEnterPids, ui::kMbExclamation);
  // A key that is not a decimal digit is discarded and runs Add. The Out field is still empty, so
  // Add refuses.
  TypeInto(form->txt_PidOutGhost, QStringLiteral("A"));  // not a decimal digit: runs Add
  EXPECT_EQ(form->txt_PidOutGhost->text(), QString());
  EXPECT_EQ(form->lst_Ghost->rowCount(), 0);

  // "." alone passes the key filter but names no PID.
  TypeInto(form->txt_PidOutGhost, QStringLiteral("."));
  dialogs.expectMessage(kEnterPids, ui::kMbExclamation);
  QTest::keyClick(form->txt_PidOutGhost, Qt::Key_Return);
  EXPECT_EQ(form->lst_Ghost->rowCount(), 0);
  EXPECT_EQ(form->txt_PidInGhost->text(), QStringLiteral("50")) << "a refusal keeps the fields";

  // A control character is discarded too, so it adds: Escape as the window system types it.
  form->txt_PidOutGhost->clear();
  TypeInto(form->txt_PidOutGhost, QStringLiteral("60"));
  // The key carries ESC as its text, the way a window system delivers Escape. That control
  // character is discarded and runs Add with 50 and 60.
  QTest::sendKeyEvent(QTest::Click, form->txt_PidOutGhost, Qt::Key_Escape, QString(QChar(0x1B)), Qt::NoModifier);
  ASSERT_EQ(form->lst_Ghost->rowCount(), 1);
  EXPECT_EQ(Row(0), (QStringList{"1", "  50", "  60"}));
}

// 8191 ends an input's map on the device and larger values are no PID: neither side may hold one.
TEST_F(GhostEditor, PidsAbove8190AreRefusedWithTheRange) {
  struct Case {
    bool hex;
    const char* pidIn;
    const char* pidOut;
  };
  Open();
  // 8191 is refused on either side, and 9999 on both. In hexadecimal 1FFF is 8191 and FFFF is
  // 65535.
  for (const Case c : {Case{false, "100", "8191"}, Case{false, "8191", "100"}, Case{false, "9999", "9999"},
                       Case{true, "1FFF", "20"}, Case{true, "20", "FFFF"}}) {
    SCOPED_TRACE(std::string(c.pidIn) + " -> " + c.pidOut);
    // The radix can be switched on every pass because the list stays empty, so the radix choice
    // never locks.
    Click(c.hex ? form->rdg_PidEditHexa : form->rdg_PidEditDecimal);
    form->txt_PidInGhost->clear();
    form->txt_PidOutGhost->clear();
    dialogs.expectMessage("PID IN and PID OUT must be from 0 to 8190.", ui::kMbExclamation);
    AddByEnter(QString::fromLatin1(c.pidIn), QString::fromLatin1(c.pidOut));
    EXPECT_TRUE(dialogs.allConsumed());
    EXPECT_EQ(form->lst_Ghost->rowCount(), 0);
    EXPECT_EQ(form->txt_PidOutGhost->text(), QString::fromLatin1(c.pidOut)) << "a refusal keeps the fields";
  }
  Click(form->rdg_PidEditDecimal);
  form->txt_PidInGhost->clear();
  form->txt_PidOutGhost->clear();
  // 8190 and 0 are the ends of the accepted range; 0 shows as "   0".
  AddByEnter(QStringLiteral("8190"), QStringLiteral("0"));
  ASSERT_EQ(form->lst_Ghost->rowCount(), 1);
  EXPECT_EQ(Row(0), (QStringList{"1", "8190", "   0"}));
}

TEST_F(GhostEditor, PastedTextKeepsTheRadixDigitsAndAddsNothing) {
  Open();
  // In decimal only the digits of the pasted text stay: "-" and "a" are dropped and "12" is left.
  QApplication::clipboard()->setText(QStringLiteral("-1a2"));
  form->txt_PidInGhost->setFocus();
  QTest::keyClick(form->txt_PidInGhost, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(form->txt_PidInGhost->text(), QStringLiteral("12"));
  EXPECT_EQ(form->lst_Ghost->rowCount(), 0);
}

TEST_F(GhostEditor, DuplicatesAreRefusedOnTheFormattedTexts) {
  Open();
  AddByEnter(QStringLiteral("100"), QStringLiteral("200"));
  dialogs.expectMessage("Items already exist in list!", ui::kMbExclamation);
  // The same In and Out on the same input gives the same formatted texts, so the row is refused.
  AddByEnter(QStringLiteral("100"), QStringLiteral("200"));
  EXPECT_EQ(form->lst_Ghost->rowCount(), 1);
  form->txt_PidInGhost->clear();
  form->txt_PidOutGhost->clear();
  AddByEnter(QStringLiteral("100"), QStringLiteral("201"));
  EXPECT_EQ(form->lst_Ghost->rowCount(), 2);
  // Index 1 is input 2. The same PIDs on another input make a different row and are accepted.
  PickItem(form->cb_InASI, 1);
  AddByEnter(QStringLiteral("100"), QStringLiteral("200"));
  EXPECT_EQ(form->lst_Ghost->rowCount(), 3);
}

TEST_F(GhostEditor, FortyFourPidsPerInputCountRowsOfThisOpening) {
  // Programs already place 40 output PIDs on input 1.
  MuxConfig& cfg = Record();
  cfg.A.ProgramCount = 6;
  for (int k = 0; k < 6; ++k) {
    cfg.A.InputOfProgram[k] = 1;
    ProgramEntry& p = cfg.A.Programs[k];
    p.VideoPidOut = kNoPid;
    for (AudioStream& a : p.Audio) a.PidOut = kNoPid;
    for (DataStream& d : p.Data) d.PidOut = kNoPid;
    // Programs 0 to 4 each get four audio and two data output PIDs; program 5 gets none here.
    for (int j = 0; j < (k < 5 ? 4 : 0); ++j) p.Audio[j].PidOut = static_cast<int16_t>(100 + 10 * k + j);
    for (int j = 0; j < (k < 5 ? 2 : 0); ++j) p.Data[j].PidOut = static_cast<int16_t>(500 + 10 * k + j);
    // Each of programs 0 to 4 adds a video PID, giving seven PIDs per program.
    p.VideoPidOut = static_cast<int16_t>(k < 5 ? 600 + k : kNoPid);
  }
  cfg.A.Programs[5].Audio[0].PidOut = 700;
  cfg.A.Programs[5].Audio[1].PidOut = 701;
  cfg.A.Programs[5].Audio[2].PidOut = 702;
  cfg.A.Programs[5].Audio[3].PidOut = 703;
  cfg.A.Programs[5].Data[0].PidOut = 704;  // 5 x 7 + 5 = 40
  Open();
  // The four rows bring input 1 to 44 PIDs, which is the limit.
  for (int i = 0; i < 4; ++i) AddByEnter(QString::number(40 + i), QString::number(40 + i));
  EXPECT_EQ(form->lst_Ghost->rowCount(), 4);
  dialogs.expectMessage("Limited 44 Pid per IN.", ui::kMbExclamation);
  AddByEnter(QStringLiteral("50"), QStringLiteral("50"));
  EXPECT_EQ(form->lst_Ghost->rowCount(), 4);

  // Deleting a row of this opening frees its place at once.
  ClickRow(form->lst_Ghost, 3);
  // After the delete the limit counts three rows again, because it counts the rows of this opening
  // and not the stored ones.
  Click(form->bt_Delete);
  form->txt_PidInGhost->clear();
  form->txt_PidOutGhost->clear();
  AddByEnter(QStringLiteral("50"), QStringLiteral("50"));
  EXPECT_EQ(form->lst_Ghost->rowCount(), 4);
  PickItem(form->cb_InASI, 1);
  // Input 2 has no programs on it, so its count is far below the limit.
  AddByEnter(QStringLiteral("51"), QStringLiteral("51"));
  EXPECT_EQ(form->lst_Ghost->rowCount(), 5);
}

TEST_F(GhostEditor, FullTableTakesNoFurtherRow) {
  // A stored table may fill all 352 entries (here on an input the list does not offer).
  for (int i = 0; i < kMaxGhostEntries; ++i) StoreEntry(0, static_cast<int16_t>(i), static_cast<int16_t>(i));
  Open();
  dialogs.expectMessage("Limited 352 Ghost Pids.", ui::kMbExclamation);
  AddByEnter(QStringLiteral("40"), QStringLiteral("41"));
  EXPECT_EQ(form->lst_Ghost->rowCount(), kMaxGhostEntries);
  Click(form->bt_Exit);
  // Exit writes back the full table without the refused row.
  EXPECT_EQ(Record().B.GhostTable.Count, kMaxGhostEntries);
}

TEST_F(GhostEditor, DeleteAllThenExitStoresAnEmptyTable) {
  StoreEntry(1, 100, 200);
  StoreEntry(2, 300, 400);
  Open();
  dialogs.expectMessage("Choose item, please.", ui::kMbExclamation);
  Click(form->bt_Delete);  // nothing selected
  for (int remaining = 2; remaining > 0; --remaining) {
    ClickRow(form->lst_Ghost, 0);
    // Clicking a row copies its formatted texts, padding included, into the fields.
    EXPECT_EQ(form->txt_PidInGhost->text(), remaining == 2 ? QStringLiteral(" 100") : QStringLiteral(" 300"));
    Click(form->bt_Delete);
    EXPECT_TRUE(form->txt_PidInGhost->text().isEmpty());
  }
  EXPECT_FALSE(form->bt_Delete->isEnabled());
  EXPECT_FALSE(form->bt_Clear->isEnabled());
  EXPECT_TRUE(form->rdg_PidEdit->isEnabled());
  EXPECT_EQ(Record().B.GhostTable.Count, 2) << "the record waits for Exit";
  Click(form->bt_Exit);
  EXPECT_EQ(Record().B.GhostTable.Count, 0);
  // Exit with an empty table turns the main window's send off.
  EXPECT_FALSE(mainWindow.sendEnabled);
  Open();
  EXPECT_EQ(form->lst_Ghost->rowCount(), 0);
}

TEST_F(GhostEditor, ConfirmedClearEmptiesTheTableEvenWithoutExit) {
  StoreEntry(1, 100, 200);
  Open();
  PickItem(form->cb_InASI, 3);
  // Answering No leaves both the list and the record unchanged.
  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdNo);
  Click(form->bt_Clear);
  EXPECT_EQ(form->lst_Ghost->rowCount(), 1);
  EXPECT_EQ(Record().B.GhostTable.Count, 1);

  dialogs.expectMessage("Delete all items?", ui::kMbYesNo, ui::kIdYes);
  Click(form->bt_Clear);
  EXPECT_EQ(Record().B.GhostTable.Count, 0);
  EXPECT_EQ(form->lst_Ghost->rowCount(), 0);
  // After a confirmed Clear the input returns to "1" and the radix choice unlocks, as on an empty
  // opening.
  EXPECT_EQ(form->cb_InASI->currentText(), QStringLiteral("1"));
  EXPECT_TRUE(form->rdg_PidEdit->isEnabled());
  EXPECT_FALSE(form->bt_Clear->isEnabled());
  form->close();
  // The close box cannot bring back the entries, because Clear already wrote the empty table to
  // the record.
  EXPECT_EQ(Record().B.GhostTable.Count, 0);

  dialogs.expectMessage("List is empty!", ui::kMbExclamation);
  // Calling the handler directly on an empty list shows its own warning.
  form->bt_ClearClick();  // the guard behind the disabled button
}

TEST_F(GhostEditor, CloseBoxDiscardsTheWorkingCopy) {
  StoreEntry(1, 100, 200);
  const MuxConfig before = Record();
  Open();
  AddByEnter(QStringLiteral("300"), QStringLiteral("301"));
  ClickRow(form->lst_Ghost, 0);
  Click(form->bt_Delete);
  form->close();
  // The whole record stays byte-for-byte as it was before the form opened, despite the add and the
  // delete.
  EXPECT_EQ(0, std::memcmp(&before, &Record(), sizeof before));
  EXPECT_FALSE(mainWindow.sendEnabled);
}

TEST_F(GhostEditor, RewriteKeepsTheSelectionOnlyInHexadecimal) {
  Open();
  Click(form->rdg_PidEditHexa);
  AddByEnter(QStringLiteral("20"), QStringLiteral("21"));
  ClickRow(form->lst_Ghost, 0);
  EXPECT_EQ(form->txt_PidInGhost->text(), QStringLiteral("0020"));
  form->txt_PidOutGhost->setText(QStringLiteral("22"));
  // Return with a row selected rewrites that row instead of adding one; in hexadecimal the row
  // stays selected.
  QTest::keyClick(form->txt_PidOutGhost, Qt::Key_Return);
  EXPECT_EQ(Row(0), (QStringList{"1", "0020", "0022"}));
  EXPECT_EQ(form->lst_Ghost->selectedRow(), 0);
  // Rewriting a row with the texts it shows is a duplicate of itself.
  TypeInto(form->txt_PidInGhost, QStringLiteral("20"));
  TypeInto(form->txt_PidOutGhost, QStringLiteral("22"));
  dialogs.expectMessage("Items already exist in list!", ui::kMbExclamation);
  QTest::keyClick(form->txt_PidOutGhost, Qt::Key_Return);

  // The form is destroyed first, so the new one opens in decimal with an empty list.
  form.reset();
  Open();
  AddByEnter(QStringLiteral("100"), QStringLiteral("200"));
  ClickRow(form->lst_Ghost, 0);
  form->txt_PidOutGhost->setText(QStringLiteral("201"));
  QTest::keyClick(form->txt_PidOutGhost, Qt::Key_Return);
  EXPECT_EQ(Row(0), (QStringList{"1", " 100", " 201"}));
  // In decimal the rewrite clears the selection, and no row is added.
  EXPECT_EQ(form->lst_Ghost->selectedRow(), -1);
  EXPECT_EQ(form->lst_Ghost->rowCount(), 1);
}

TEST_F(GhostEditor, OpenGhostEditorShowsAModalEditor) {
  StoreEntry(3, 40, 41);
  // The callback runs while the modal editor is open; Exit closes it and OpenGhostEditor returns.
  dialogs.expectModal([](QDialog& dialog) {
    auto& editor = dynamic_cast<Tfrm_CfgGhost&>(dialog);
    EXPECT_EQ(editor.lst_Ghost->rowCount(), 1);
    editor.bt_Exit->click();
  });
  OpenGhostEditor(nullptr, SharedMuxConfig(), mainWindow.Access());
  EXPECT_TRUE(mainWindow.sendEnabled);
  EXPECT_TRUE(mainWindow.saveEnabled);
}

}  // namespace

namespace {

// Tab goes left to right and top to bottom, through the list (not its cells) on to the buttons.
TEST_F(GhostEditor, TabVisitsTheControlsInReadingOrder) {
  // Starting from an empty list keeps the radix choice unlocked and Delete and Clear disabled.
  Tfrm_CfgGhost& editor = Open();
  editor.cb_InASI->setFocus(Qt::TabFocusReason);
  const std::vector<const QWidget*> expected{editor.cb_InASI,  editor.txt_PidInGhost, editor.txt_PidOutGhost,
                                             editor.rdg_PidEditDecimal, editor.lst_Ghost, editor.bt_Add,
                                             editor.bt_Exit,   editor.cb_InASI};  // Delete and Clear are disabled
  std::vector<const QWidget*> visited{QApplication::focusWidget()};
  for (std::size_t i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(editor.lst_Ghost->rowCount(), 0) << "Tab in a PID field added an entry";
  // The accessible name has no trailing space, unlike the button text checked earlier.
  EXPECT_EQ(editor.bt_Exit->accessibleName(), "Exit");
}

}  // namespace
