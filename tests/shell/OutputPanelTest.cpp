// The output panel driven by typing: the bit rate turned into pacing and the effective rate, the
// refusal of rates whose pacing does not fit, the transport stream id.
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

#include "MainWindowFixture.h"
#include "config/Pacing.h"
#include "config/SharedRecord.h"
#include "ui/Edit.h"
#include "ui/RadioGroup.h"

namespace {

using Gaps = std::array<uint16_t, kPacingCycle>;

// One typed rate and what it must produce: the text the field shows after leaving (the effective
// rate), the gap of each pacing cycle slot, the byte gap and the BitRate stored in the record.
struct RateCase {
  const char* typed;
  int mode;  // 0 Byte, 1 Pack
  const char* shown;
  Gaps gaps;
  int16_t byteGap;
  int64_t bitRate;
};

class BitRateTyped : public MainWindowTest, public ::testing::WithParamInterface<RateCase> {};

// Both the A block and its copy in the B block must hold the same pacing and rate.
TEST_P(BitRateTyped, FieldShowsTheEffectiveRateAndBothBlocksHoldThePacing) {
  const RateCase c = GetParam();
  OpenWindow();
  ConnectToDevice();
  window->rdg_Mode->setItemIndex(c.mode);
  TypeAndLeave(window->txt_BitRate, c.typed);
  EXPECT_EQ(window->txt_BitRate->text().toStdString(), c.shown);
  const MuxConfig& cfg = SharedMuxConfig();
  const Pacing expected{c.gaps, c.byteGap};
  EXPECT_EQ(PacingOf(cfg.A.NetworkParams), expected);
  EXPECT_EQ(PacingOf(cfg.B.NetworkParamsCopy), expected);
  EXPECT_EQ(cfg.A.NetworkParams.BitRate, c.bitRate);
  EXPECT_EQ(cfg.B.NetworkParamsCopy.BitRate, c.bitRate);
}

// In the first case, 38000000 typed in Byte mode shows 38001122 but stores 38000000. In the last
// case the trailing dot of 27000000. is dropped and the rest is read as 27000000. At 216000000 in
// Byte mode every gap and the byte gap are zero.
INSTANTIATE_TEST_SUITE_P(
    Examples, BitRateTyped,
    ::testing::Values(
        RateCase{"38000000", 0, "38001122", {133, 132, 133, 133, 132, 133, 132, 133, 133, 132}, 4, 38000000},
        RateCase{"38000000", 1, "38001122", {881, 880, 881, 881, 880, 881, 880, 881, 881, 880}, 0, 38000000},
        // Letters are discarded by the key filter.
        RateCase{"27x000000", 0, "27000000", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 7, 27000000},
        RateCase{"27000000", 1, "27000000", {1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316, 1316}, 0,
                 27000000},
        RateCase{"216000000", 0, "216000000", {}, 0, 216000000},
        RateCase{"50000000", 0, "50003694", {63, 64, 63, 63, 63, 63, 63, 63, 63, 63}, 3, 50000000},
        // Only the leading digits count.
        RateCase{"27000000.", 0, "27000000", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 7, 27000000}));

// The first leave stores the typed 38000000 and shows 38001122. Leaving again parses the shown
// 38001122, so the record then holds the effective rate, and that rate agrees with its own pacing.
TEST_F(MainWindowTest, LeavingTheRateASecondTimeStoresTheEffectiveRate) {
  OpenWindow();
  ConnectToDevice();
  TypeAndLeave(window->txt_BitRate, "38000000");
  window->txt_BitRate->setFocus();
  Leave();
  EXPECT_EQ(SharedMuxConfig().A.NetworkParams.BitRate, 38001122);
  EXPECT_EQ(BitRateFromPacing(PacingOf(SharedMuxConfig().A.NetworkParams)), 38001122);
}

// After a valid rate has been stored, an empty or zero rate must leave the record byte-for-byte as
// it was and keep the typed text.
TEST_F(MainWindowTest, EmptyOrZeroRateChangesNothing) {
  OpenWindow();
  ConnectToDevice();
  TypeAndLeave(window->txt_BitRate, "38000000");
  const MuxConfig before = SharedMuxConfig();
  for (const char* typed : {"", "0", "000"}) {
    window->txt_BitRate->setText(QString());
    TypeAndLeave(window->txt_BitRate, typed);
    EXPECT_EQ(window->txt_BitRate->text(), typed);
    EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0) << "typed \"" << typed << "\"";
  }
}

struct RefusedCase {
  const char* typed;
  int mode;
  const char* message;
};

// The Byte mode bounds are 358070 and 216000000. The cases try one below the lower bound and one
// above the upper bound.
constexpr const char* kByteRangeMessage =
    "Bit rate out of range. In Byte mode enter a rate from 358070 to 216000000 bit/s, please.";
// Pack mode keeps the same upper bound but has the higher lower bound of 617865; 617864 is one
// below it.
constexpr const char* kPackRangeMessage =
    "Bit rate out of range. In Pack mode enter a rate from 617865 to 216000000 bit/s, please.";

class BitRateRefused : public MainWindowTest, public ::testing::WithParamInterface<RefusedCase> {};

// The message is expected before typing, because leaving the field raises it. The refused text
// stays in the field and the record is unchanged.
TEST_P(BitRateRefused, NamesTheAcceptedRangeOfTheModeAndLeavesTheRecord) {
  const RefusedCase c = GetParam();
  OpenWindow();
  ConnectToDevice();
  window->rdg_Mode->setItemIndex(c.mode);
  dialogs.expectMessage(c.message, ui::kMbExclamation);
  const MuxConfig before = SharedMuxConfig();
  TypeAndLeave(window->txt_BitRate, c.typed);
  EXPECT_EQ(std::memcmp(&before, &SharedMuxConfig(), sizeof before), 0);
  EXPECT_EQ(window->txt_BitRate->text(), c.typed);
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, BitRateRefused,
                         ::testing::Values(RefusedCase{"216000001", 0, kByteRangeMessage},
                                           RefusedCase{"358069", 0, kByteRangeMessage},
                                           RefusedCase{"617864", 1, kPackRangeMessage},
                                           RefusedCase{"999999999", 1, kPackRangeMessage}));

TEST_F(MainWindowTest, TransportStreamIdTakesDigitsOnly) {
  OpenWindow();
  ConnectToDevice();
  struct Case {
    const char* typed;
    const char* shown;
    int16_t stored;
  };
  // Letters are filtered out, so 1a2b becomes 12. The fifth digit of 65535 is refused, so 6553 is
  // both shown and stored.
  for (const Case& c : {Case{"0100", "0100", 100}, Case{"", "", 0}, Case{"1a2b", "12", 12}, Case{"65535", "6553", 6553}}) {
    window->txt_TSID->setText(QString());
    // Presetting -1 shows whether leaving wrote to the record: an empty field must store 0.
    SharedMuxConfig().A.TransportStreamId = -1;
    TypeAndLeave(window->txt_TSID, c.typed);
    EXPECT_EQ(window->txt_TSID->text(), c.shown);
    EXPECT_EQ(SharedMuxConfig().A.TransportStreamId, c.stored) << c.typed;
  }
}

// Pasted and composed text goes through the fields' filters as typed keys do: a TSID of -5 would
// otherwise be stored as 65531.
TEST_F(MainWindowTest, PastedAndComposedTextKeepsOnlyWhatTheKeyFiltersLetThrough) {
  OpenWindow();
  ConnectToDevice();
  QApplication::clipboard()->setText(QStringLiteral("-5"));
  window->txt_TSID->setFocus();
  // Shift+Insert pastes the clipboard's -5. The minus sign is filtered out, leaving 5.
  QTest::keyClick(window->txt_TSID, Qt::Key_Insert, Qt::ShiftModifier);
  Leave();
  EXPECT_EQ(window->txt_TSID->text(), QStringLiteral("5"));
  EXPECT_EQ(SharedMuxConfig().A.TransportStreamId, 5);

  window->txt_BitRate->setFocus();
  QInputMethodEvent composed;
  composed.setCommitString(QStringLiteral("-38,000 bit"));
  QApplication::sendEvent(window->txt_BitRate, &composed);
  // From the committed composition the minus sign, the space and the letters are dropped, while
  // the digits and the comma remain.
  EXPECT_EQ(window->txt_BitRate->text(), QStringLiteral("38,000"));
}

// Of the control keys only backspace edits the number fields: Ctrl+V pastes nothing there.
TEST_F(MainWindowTest, NumberFieldsTakeBackspaceButNoOtherControlKey) {
  OpenWindow();
  ConnectToDevice();
  QApplication::clipboard()->setText(QStringLiteral("99"));
  for (ui::Edit* field : {window->txt_TSID, window->txt_BitRate}) {
    field->setFocus();
    QTest::keyClicks(field, "123");
    // The key event carries the control character that Ctrl+V produces as its text, so the field's
    // key filter sees it as typed.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Had Ctrl+V pasted 99, backspace would leave 1239; 12 means only backspace took effect.
    EXPECT_EQ(field->text(), QStringLiteral("12")) << field->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, NetworkNameTakesWindows1252TextOfTenBytes) {
  OpenWindow();
  ConnectToDevice();
  window->txt_NetName->setFocus();
  QTest::keyClicks(window->txt_NetName, "Rede Sul Brasil");
  // The field stops at ten characters, so the fifteen typed keep the first ten.
  EXPECT_EQ(window->txt_NetName->text(), "Rede Sul B");
  Leave();
  // Leaving the field does not write the name; the record's name stays empty.
  EXPECT_EQ(SharedMuxConfig().A.NetworkName[0], '\0') << "the name is taken at a program commit";
}

}  // namespace
