// Config > Programs from captures...: the captures of any inputs chosen, the services their scan finds
// listed with what can be added, the peak rate of the checked ones against the output rate, and Add
// selected committing the checked ones as the program editor's Ok does, stopping at its first refusal.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstring>
#include <memory>

#include "MainWindowFixture.h"
#include "config/SharedRecord.h"
#include "editors/ProgramCommitRules.h"
#include "image/TableStream.h"
#include "shell/CaptureScan.h"
#include "shell/QR7714_FromCaptures.h"
#include "shell/QR7714_Preview.h"

namespace {

using Column = Tfrm_FromCaptures::Column;

// Only PID, stream type, kind and language are set here. Every other field keeps its default, so a
// caller that needs a subtitling type sets it afterwards, as TwoInputs does for PID 104.
ScannedStream Stream(int pid, uint8_t streamType, ComponentKind kind, std::string language = {}) {
  ScannedStream stream;
  stream.pid = pid;
  stream.streamType = streamType;
  stream.kind = kind;
  stream.language = std::move(language);
  return stream;
}

// Every service built here counts as found in the SDT with its PMT read, under provider
// "Emissora". The rate pair comes from one figure. For peakMbits 4 it is {3,000,000, 4,000,000},
// which the list shows as "3.00" and "4.00". Only the second value feeds the peak-rate total.
ScannedService Service(uint16_t id, std::string name, int pmtPid, int pcrPid, std::vector<ScannedStream> streams,
                       int64_t peakMbits) {
  ScannedService service;
  service.serviceId = id;
  service.name = std::move(name);
  service.provider = "Emissora";
  // A chained assignment sets both flags to true; tests that need a missing PMT or a scrambled
  // service clear or set the flag on the returned copy.
  service.inSdt = service.pmtFound = true;
  service.pmtPid = pmtPid;
  service.pcrPid = pcrPid;
  service.streams = std::move(streams);
  service.rate = {peakMbits * 750'000, peakMbits * 1'000'000};
  return service;
}

// Input 1: a service to add and a scrambled one. Input 3: a service with more streams than the
// editor's slots, one whose PMT never came, and a radio service.
ScanReport TwoInputs() {
  // Short aliases keep the stream lists below on one line each.
  constexpr auto kVideo = ComponentKind::Video;
  constexpr auto kAudio = ComponentKind::Audio;
  // The subtitling type 0x20 set here is what kUmProgram expects to find in data slot 1 after the
  // commit, together with the language "por".
  ScannedStream subtitles = Stream(104, 0x06, ComponentKind::Subtitle, "por");
  subtitles.subtitlingType = 0x20;
  InputScan one;
  one.input = 1;
  // Um carries one 0x1B video (listed as "H.264 video"), a 0x03 and a 0x04 audio, and the
  // subtitles. After the commit the audio types read 0 and 1, so the editor maps the two stream
  // types to different types. Its peak of 4 Mbit/s is the first step of the totals.
  one.services.push_back(Service(
      101, "Um", 100, 101,
      {Stream(101, 0x1B, kVideo), Stream(102, 0x03, kAudio, "por"), Stream(103, 0x04, kAudio, "eng"), subtitles}, 4));
  // It gets the "Cannot be added: scrambled" note, and its check box is not user-checkable.
  ScannedService scrambled = Service(102, "Fechado", 110, 111, {Stream(111, 0x02, kVideo), Stream(112, 0x03, kAudio)}, 5);
  scrambled.scrambled = true;
  one.services.push_back(scrambled);

  InputScan three;
  three.input = 3;
  // This list holds more than a program has slots for: 2 videos, 5 audios, and subtitle, data and
  // teletext streams. The note drops video 219, audio 216 and data 218. The kept subtitle 217 and
  // teletext 220 fill the two data slots of kManyProgram.
  std::vector<ScannedStream> many{Stream(211, 0x02, kVideo), Stream(219, 0x1B, kVideo)};
  for (int pid = 212; pid <= 216; ++pid) many.push_back(Stream(pid, 0x03, kAudio));
  many.push_back(Stream(217, 0x06, ComponentKind::Subtitle, "eng"));
  many.push_back(Stream(218, 0x82, ComponentKind::Data));
  many.push_back(Stream(220, 0x06, ComponentKind::Teletext));
  // A peak of 36 Mbit/s fits alone under the 38 Mbit/s output but not beside Um (4 + 36 = 40). The
  // 13-byte name is cut to "Muitos can" because the record holds 10 bytes.
  three.services.push_back(Service(201, "Muitos canais", 200, 211, many, 36));
  // With no streams and pmtFound cleared, the list notes that no whole PMT came on PID 230 and
  // offers no check box.
  ScannedService noPmt = Service(202, "Sem PMT", 230, 0, {}, 0);
  noPmt.pmtFound = false;
  three.services.push_back(noPmt);
  // A single-audio service. It is the one the PID-map test pushes past the device's limit, and the
  // one the numbers test turns into video without audio.
  three.services.push_back(Service(203, "Radio", 240, 241, {Stream(241, 0x04, kAudio, "por")}, 1));
  // Input 1 comes before input 3, and services stay in their scan order, so the table rows follow
  // the Row enum below.
  return {{one, three}};
}

// Row indices of the service table: input 1's two services, then input 3's three, in report order.
enum Row { kUm, kScrambled, kMany, kNoPmt, kRadio };

class ProgramsFromCaptures : public MainWindowTest {
 protected:
  // The window must be connected, or the menu entry is disabled. The network name "Rede" becomes
  // every committed service's provider, and the 38,000,000 bit rate is the "38.0" in the totals.
  // Clearing the session's remembered captures keeps one test's choices from showing in the next.
  void SetUp() override {
    MainWindowTest::SetUp();
    OpenWindow();
    ConnectToDevice();
    TypeAndLeave(window->txt_NetName, "Rede");
    TypeAndLeave(window->txt_BitRate, "38000000");
    CapturesChosenThisSession().clear();
    // This stub replaces the real scan. It records the captures the window asks for, reports one
    // step of one as done, and answers with the fixture's report, so a test may edit `report`
    // before calling WithServices.
    window->ScanInputCaptures = [this](const std::vector<CaptureToScan>& captures, const ScanProgress& progress) {
      scanned = captures;
      progress(1, 1);
      return ScanOutcome(report);
    };
  }

  // Chooses captures for inputs 1 and 3 only, then runs `drive` in the list of services.
  void WithServices(const std::function<void(Tfrm_FromCaptures&)>& drive) {
    // The first modal is the capture choice, with one field per input. Fields 0 and 2 map to
    // inputs 1 and 3, as the scanned inputs checked later show.
    dialogs.expectModal([this](QDialog& dialog) {
      auto& choice = dynamic_cast<Tfrm_Preview&>(dialog);
      EXPECT_EQ(choice.txt_File.size(), 4u) << "every input is offered";
      choice.txt_File[0]->setText(PathInDir("in1.ts"));
      choice.txt_File[2]->setText(PathInDir("in3.ts"));
      choice.bt_RunClick();
    });
    // The second modal is the service list. If `drive` left it open, rejecting it ends the modal
    // loop so trigger() can return.
    dialogs.expectModal([drive](QDialog& dialog) {
      auto& services = dynamic_cast<Tfrm_FromCaptures&>(dialog);
      drive(services);
      if (services.isVisible()) services.reject();
    });
    // Both expected modals must be shown, in order, for allConsumed to hold.
    window->mn_FromCaptures->trigger();
    EXPECT_TRUE(dialogs.allConsumed());
  }

  // The check state is set directly on the item. The tests only call this on rows whose notes
  // allow adding.
  static void Check(Tfrm_FromCaptures& services, int row, bool on) {
    services.tbl_Services->item(row, Column::kCheck)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }

  // Each test gets its own copy of the report, so changes made before WithServices reach the stub.
  ScanReport report = TwoInputs();
  std::vector<CaptureToScan> scanned;
};

// The text of one cell, read by column.
QString Cell(const Tfrm_FromCaptures& services, int row, Column column) {
  return services.tbl_Services->item(row, column)->text();
}

// The entry follows the connection: disconnecting disables it, the same way it disables Open.
TEST_F(ProgramsFromCaptures, IsOfferedWhileConnectedAsOpenIs) {
  EXPECT_TRUE(window->mn_FromCaptures->isEnabled());
  window->bt_DisconnectClick();
  EXPECT_FALSE(window->mn_FromCaptures->isEnabled());
}

// The services of the inputs scanned, with their streams, rates and notes; the total follows the
// boxes and turns to an error past the output rate; Cancel leaves the record and list alone.
TEST_F(ProgramsFromCaptures, ListsTheServicesAndTotalsTheCheckedOnes) {
  // A copy of the record taken before the dialog, compared byte for byte after Cancel.
  const auto before = std::make_unique<MuxConfig>(SharedMuxConfig());
  WithServices([](Tfrm_FromCaptures& services) {
    // All five services are listed, including the two that cannot be added.
    ASSERT_EQ(services.tbl_Services->rowCount(), 5);
    // Um's cells run from input number to note. The note is empty because nothing is dropped or
    // moved.
    const QString um[] = {"1", "101", "Um", "Emissora", "H.264 video, 2 audio (por, eng), subtitles", "3.00", "4.00", ""};
    // um[] is indexed from kInput, so the loop covers every column up to kColumns.
    for (int column = Column::kInput; column < Column::kColumns; ++column)
      EXPECT_EQ(Cell(services, kUm, Column(column)), um[column - Column::kInput]) << "column " << column;
    EXPECT_EQ(Cell(services, kScrambled, Column::kNote), "Cannot be added: scrambled");
    EXPECT_EQ(Cell(services, kNoPmt, Column::kNote),
              "Cannot be added: no whole PMT came on PID 230: its streams are unknown");
    // The streams summary counts all of the service's streams, even those the note says are
    // dropped.
    EXPECT_EQ(Cell(services, kMany, Column::kStreams), "MPEG2 video, H.264 video, 5 audio, subtitles, teletext, data");
    // The note lists each stream dropped for lack of a slot, with its PID and stream type and the
    // slot count, then the cut name, in one line separated by semicolons.
    EXPECT_EQ(Cell(services, kMany, Column::kNote),
              "video PID 219 (stream_type 0x1B): a program carries one video stream; audio PID 216 (stream_type "
              "0x03): a program carries 4 audio streams; data PID 218 (stream_type 0x82): a program carries 2 data "
              "streams; name \"Muitos canais\" cut to \"Muitos can\": the record holds 10 bytes");
    // Neither row offers a check box, so the totals cannot include them.
    for (int row : {kScrambled, kNoPmt})
      EXPECT_FALSE(services.tbl_Services->item(row, Column::kCheck)->flags() & Qt::ItemIsUserCheckable) << row;

    struct Step {
      int row;
      bool on;
      const char* total;
      bool over;
    };
    // Checking Um gives 4.0. Adding Many gives 4 + 36 = 40.0, which is over 38.0, so the label
    // gains the warning and turns red. Unchecking Um leaves 36.0, back under the output rate.
    const Step steps[] = {
        {kUm, true, "Peak rate of the checked services: 4.0 of 38.0 Mbit/s", false},
        {kMany, true, "Peak rate of the checked services: 40.0 of 38.0 Mbit/s: more than the output bit rate carries",
         true},
        {kUm, false, "Peak rate of the checked services: 36.0 of 38.0 Mbit/s", false},
    };
    // Nothing is checked when the list opens.
    EXPECT_EQ(services.lbl_Total->text(), "Peak rate of the checked services: 0.0 of 38.0 Mbit/s");
    for (const Step& step : steps) {
      Check(services, step.row, step.on);
      EXPECT_EQ(services.lbl_Total->text(), step.total);
      EXPECT_EQ(services.TotalOverOutputRate(), step.over);
      // The label's text colour marks only the over-rate state.
      EXPECT_EQ(services.lbl_Total->palette().color(QPalette::WindowText) == QColor(0xB0, 0x00, 0x00), step.over);
    }
    services.bt_Cancel->click();
  });
  // Only the two inputs given a file are scanned, in input order, each with the path typed for it.
  ASSERT_EQ(scanned.size(), 2u);
  EXPECT_EQ(scanned[0].input, 1);
  EXPECT_EQ(scanned[1].input, 3);
  EXPECT_EQ(scanned[1].file, PathInDir("in3.ts").toStdString());
  // A byte comparison catches any field Cancel might have touched, including padding-free text
  // buffers.
  EXPECT_EQ(std::memcmp(before.get(), &SharedMuxConfig(), sizeof *before), 0) << "Cancel changed the record";
  // The window's program list stays empty, and Send stays disabled.
  EXPECT_TRUE(ListLines().isEmpty());
  EXPECT_FALSE(window->bt_Send->isEnabled());
}

// What a committed program holds, field by field: PIDs in and out, types, subtitles, input and names.
struct ExpectedProgram {
  int slot;
  int input;
  uint16_t serviceId;
  const char* name;
  // Each PID is expected the same on the way in and out, since the commit here keeps the scanned
  // numbers.
  int pmt, pcr, video, videoType;
  std::array<int, kAudioStreams> audio;
  std::array<int, kAudioStreams> audioTypes;
  std::array<int, kDataStreams> data;
  std::array<int, kDataStreams> dataTypes;
  std::array<int, kDataStreams> subtitles;  // SubtitleEnabled
  const char* language;                     // of data 1
  int subtitlingType;                       // of data 1
};

// Each check reads the same slot in the parallel arrays of the record's A part: programs, input
// per program, services and PMT PID per program.
void ExpectProgram(const MuxConfig& cfg, const ExpectedProgram& e) {
  SCOPED_TRACE(e.name);
  const ProgramEntry& p = cfg.A.Programs[e.slot];
  EXPECT_EQ(cfg.A.InputOfProgram[e.slot], e.input);
  EXPECT_EQ(p.ServiceId, e.serviceId);
  EXPECT_EQ(cfg.A.Services[e.slot].ServiceId, e.serviceId);
  EXPECT_STREQ(cfg.A.Services[e.slot].ServiceName, e.name);
  // The provider is the network name typed into the window, not the scan's "Emissora".
  EXPECT_STREQ(cfg.A.Services[e.slot].ProviderName, "Rede") << "the network name, as the editor stores it";
  EXPECT_EQ(p.PmtPid, e.pmt);
  EXPECT_EQ(cfg.A.PmtPidOfProgram[e.slot], e.pmt);
  // Every committed program generates its PMT and adjusts its PCR.
  EXPECT_EQ(p.GeneratePmt, 1);
  EXPECT_EQ(p.PcrAdjust, 1);
  EXPECT_EQ(p.PcrPidIn, e.pcr);
  EXPECT_EQ(p.PcrPidOut, e.pcr);
  EXPECT_EQ(p.VideoPidIn, e.video);
  EXPECT_EQ(p.VideoPidOut, e.video);
  EXPECT_EQ(p.VideoType, e.videoType);
  for (int j = 0; j < kAudioStreams; ++j) {
    EXPECT_EQ(p.Audio[j].PidIn, e.audio[j]) << "audio " << j + 1;
    EXPECT_EQ(p.Audio[j].PidOut, e.audio[j]) << "audio " << j + 1;
    EXPECT_EQ(p.Audio[j].Type, e.audioTypes[j]) << "audio " << j + 1;
  }
  for (int j = 0; j < kDataStreams; ++j) {
    EXPECT_EQ(p.Data[j].PidIn, e.data[j]) << "data " << j + 1;
    EXPECT_EQ(p.Data[j].PidOut, e.data[j]) << "data " << j + 1;
    EXPECT_EQ(p.Data[j].Type, e.dataTypes[j]) << "data " << j + 1;
    EXPECT_EQ(p.Data[j].SubtitleEnabled, e.subtitles[j]) << "data " << j + 1;
  }
  EXPECT_STREQ(p.Data[0].LanguageCode, e.language);
  EXPECT_EQ(p.Data[0].SubtitlingType, e.subtitlingType);
}

// Marks an empty audio or data slot.
constexpr int kNone = kNoPid;

// Um lands in slot 0 from input 1. Video 101 is type 1, and audio types 0 and 1 correspond to
// stream types 0x03 and 0x04. Data slot 1 holds the subtitles on 104, subtitle-enabled, "por",
// with subtitling type 0x20.
const ExpectedProgram kUmProgram{0,   1,   101, "Um", 100, 101, 101, 1, {102, 103, kNone, kNone}, {0, 1, 0, 0},
                                 {104, kNone}, {0, 0}, {1, 0}, "por", 0x20};
// Many lands in slot 1 from input 3 under its cut name. The 0x02 video 211 is type 0, the first
// four audios are kept, and subtitles 217 and teletext 220 are both subtitle-enabled.
const ExpectedProgram kManyProgram{1,   3,   201, "Muitos can", 200, 211, 211, 0, {212, 213, 214, 215}, {0, 0, 0, 0},
                                   {217, 220}, {0, 0}, {1, 1}, "eng", 0x10};

// Add selected commits exactly the checked services, in list order, and the window's list and
// buttons follow as after the editor's Ok.
TEST_F(ProgramsFromCaptures, AddSelectedCommitsTheCheckedServices) {
  // What an earlier program left in the slot: the commit clears its subtitles.
  SharedMuxConfig().A.Programs[1].Data[1].SubtitleEnabled = 1;
  // Um and Many together peak at 40 of 38 Mbit/s, yet Add still commits them. The over-rate total
  // warns but does not block.
  WithServices([](Tfrm_FromCaptures& services) {
    Check(services, kUm, true);
    Check(services, kMany, true);
    services.bt_Add->click();
    // On success the dialog closes as accepted. The message label's text is printed if it stays
    // open.
    EXPECT_FALSE(services.isVisible()) << services.lbl_Message->text().toStdString();
    EXPECT_EQ(services.result(), QDialog::Accepted);
  });
  const MuxConfig& cfg = SharedMuxConfig();
  ASSERT_EQ(cfg.A.ProgramCount, 2);
  ExpectProgram(cfg, kUmProgram);
  ExpectProgram(cfg, kManyProgram);
  EXPECT_STREQ(cfg.A.NetworkName, "Rede");
  // The window's list shows the committed names, the cut one included.
  EXPECT_EQ(ListLines(), (QStringList{"Um", "Muitos can"}));
  // These buttons are enabled as after the editor's Ok.
  for (QWidget* button : std::initializer_list<QWidget*>{window->bt_Save, window->bt_Send, window->bt_Edit,
                                                         window->bt_Delete, window->bt_Clear})
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  // A successful add shows no message box.
  EXPECT_TRUE(dialogs.messages().empty());
}

// Numbers the record holds already are moved, as the proposal moves them, so the editor's commit
// does not refuse them; a service the editor refuses whatever its numbers is not offered.
TEST_F(ProgramsFromCaptures, NumbersAreMovedAndWhatTheEditorRefusesIsNotOffered) {
  // The record starts with one program, "Antigo", holding service ID 201. That is Many's ID, so
  // Many's must move. The list line keeps the window's list in step with the record.
  SharedMuxConfig() = MuxConfig{};
  AddSimpleProgram(SharedMuxConfig(), "Antigo");
  SharedMuxConfig().A.Programs[0].ServiceId = 201;
  window->lst_Prog->addItem("Antigo");
  // Input 3's first service is Many. PMT PID 16 is one the commit refuses, so the proposal moves
  // it; the moved PID checked below is at least 32.
  report.inputs[1].services[0].pmtPid = 16;
  // Turning Radio into video without audio makes the editor refuse it whatever its numbers.
  auto& radio = report.inputs[1].services[2].streams;
  radio.front().kind = ComponentKind::Video;  // video without audio: the editor wants an audio stream
  radio.front().streamType = 0x02;
  WithServices([](Tfrm_FromCaptures& services) {
    const QString manyNote = Cell(services, kMany, Column::kNote);
    EXPECT_TRUE(manyNote.contains("service ID moved to 1: the existing record has it")) << manyNote.toStdString();
    EXPECT_TRUE(manyNote.contains("PMT PID 16 moved to")) << manyNote.toStdString();
    EXPECT_FALSE(services.tbl_Services->item(kRadio, Column::kCheck)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(Cell(services, kRadio, Column::kNote).startsWith("Cannot be added: the program editor refuses it: "))
        << Cell(services, kRadio, Column::kNote).toStdString();
    Check(services, kMany, true);
    services.bt_Add->click();
    EXPECT_FALSE(services.isVisible());
  });
  const MuxConfig& cfg = SharedMuxConfig();
  ASSERT_EQ(cfg.A.ProgramCount, 2);
  // Many takes slot 1 with the moved service ID 1 and a moved PMT PID, and no message is shown.
  EXPECT_EQ(cfg.A.Programs[1].ServiceId, 1);
  EXPECT_GE(cfg.A.Programs[1].PmtPid, 32);
  EXPECT_TRUE(dialogs.messages().empty());
}

// Services that each fit but not together (here input 3's PID map) are named, and nothing is added.
TEST_F(ProgramsFromCaptures, ServicesThatDoNotFitTogetherAreNamedAndNothingIsAdded) {
  SharedMuxConfig() = MuxConfig{};
  // The ghost PIDs fill input 3's map to 8 entries below kMaxPidsPerInput. Many fits alone, but
  // with Radio the map would reach the 46 entries the message names, against the device's 44.
  for (int16_t pid = 0x800; pid < 0x800 + kMaxPidsPerInput - 8; ++pid) AddGhost(SharedMuxConfig(), 3, pid, pid);
  const auto before = std::make_unique<MuxConfig>(SharedMuxConfig());
  WithServices([this](Tfrm_FromCaptures& services) {
    Check(services, kMany, true);
    Check(services, kRadio, true);
    // Only the service that does not fit beside those checked before it is named. Many, checked
    // first, is not named, and the dialog stays open.
    dialogs.expectMessage(
        "These services cannot be added beside the others checked; uncheck them, please:\n"
        "input 3 service 203 \"Radio\": input 3's PID map would hold 46 entries; the device holds 44",
        ui::kMbExclamation);
    services.bt_Add->click();
    EXPECT_TRUE(services.isVisible());
  });
  // Nothing from either service reaches the record.
  EXPECT_EQ(std::memcmp(before.get(), &SharedMuxConfig(), sizeof *before), 0) << "something was added";
}

// The keyboard alone: the captures typed, Return to scan, arrows and Space to check a line, Tab to
// Add selected and Space to press it; Escape leaves the list without a change.
TEST_F(ProgramsFromCaptures, TheKeyboardAloneChecksAndAdds) {
  // Typing the path into input 1's field and pressing Return runs the scan, just as Run does.
  dialogs.expectModal([this](QDialog& dialog) {
    auto& choice = dynamic_cast<Tfrm_Preview&>(dialog);
    choice.txt_File[0]->setFocus();
    QTest::keyClicks(choice.txt_File[0], PathInDir("in1.ts"));
    QTest::keyClick(choice.txt_File[0], Qt::Key_Return);
  });
  // The table and its check items carry accessible text. Space toggles the current row, which
  // starts on Um. Down and Right move to the scrambled row, where Space has no effect, so the
  // total stays 4.0. Tab leaves the table for Add, then reaches Cancel, and Shift+Tab returns to
  // Add, where Space presses it.
  dialogs.expectModal([](QDialog& dialog) {
    auto& services = dynamic_cast<Tfrm_FromCaptures&>(dialog);
    QWidget* table = services.tbl_Services;
    EXPECT_FALSE(services.tbl_Services->accessibleName().isEmpty());
    EXPECT_TRUE(services.tbl_Services->item(kUm, Column::kCheck)->data(Qt::AccessibleTextRole).toString().startsWith("Add \"Um\""));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Space);  // the first line is current
    EXPECT_EQ(services.tbl_Services->item(kUm, Column::kCheck)->checkState(), Qt::Checked);
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Space);  // the scrambled service takes no check
    EXPECT_EQ(services.tbl_Services->item(kScrambled, Column::kCheck)->checkState(), Qt::Unchecked);
    EXPECT_EQ(services.lbl_Total->text(), "Peak rate of the checked services: 4.0 of 38.0 Mbit/s");
    QTest::keyClick(table, Qt::Key_Tab);
    EXPECT_EQ(services.focusWidget(), services.bt_Add);
    QTest::keyClick(services.bt_Add, Qt::Key_Tab);
    EXPECT_EQ(services.focusWidget(), services.bt_Cancel);
    QTest::keyClick(services.bt_Cancel, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(services.bt_Add, Qt::Key_Space);
  });
  window->mn_FromCaptures->trigger();
  ASSERT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(SharedMuxConfig().A.ProgramCount, 1);
  EXPECT_EQ(ListLines(), QStringList{"Um"});

  // A second round: the choice dialog reopens with only the remembered captures. Input 2 was never
  // chosen, so its field is empty.
  const auto before = std::make_unique<MuxConfig>(SharedMuxConfig());
  dialogs.expectModal([](QDialog& dialog) {
    auto& choice = dynamic_cast<Tfrm_Preview&>(dialog);
    EXPECT_EQ(choice.txt_File[1]->text(), "") << "only the captures chosen are remembered";
    QTest::keyClick(choice.bt_Run, Qt::Key_Space);
  });
  // Space checks Um, but Escape rejects the list, so nothing is committed.
  dialogs.expectModal([](QDialog& dialog) {
    auto& services = dynamic_cast<Tfrm_FromCaptures&>(dialog);
    services.tbl_Services->setFocus();
    QTest::keyClick(services.tbl_Services, Qt::Key_Space);
    QTest::keyClick(services.tbl_Services, Qt::Key_Escape);
    EXPECT_EQ(services.result(), QDialog::Rejected);
  });
  window->mn_FromCaptures->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(std::memcmp(before.get(), &SharedMuxConfig(), sizeof *before), 0) << "Escape changed the record";
}

// The choice of captures for the scan wants one at least, any one, and shares the preview's memory.
TEST_F(ProgramsFromCaptures, TheChoiceWantsOneCaptureAtLeast) {
  // Run with no capture chosen warns and keeps the choice open. Choosing only input 4's capture
  // then scans that one alone.
  dialogs.expectModal([](QDialog& dialog) {
    auto& choice = dynamic_cast<Tfrm_Preview&>(dialog);
    choice.bt_RunClick();
    EXPECT_TRUE(choice.isVisible());
    choice.txt_File[3]->setText("in4.ts");
    choice.bt_RunClick();
  });
  dialogs.expectMessage("Choose a capture for at least one input, please.", ui::kMbExclamation);
  // The list that follows is rejected at once.
  dialogs.expectModal([](QDialog& dialog) { dialog.reject(); });
  window->mn_FromCaptures->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
  ASSERT_EQ(scanned.size(), 1u);
  EXPECT_EQ(scanned[0].input, 4);
  // The choice is kept per input number for the rest of the session.
  EXPECT_EQ(CapturesChosenThisSession().at(4).file, "in4.ts");
}

// Captures without services say so above an empty list, and Add selected adds nothing.
TEST_F(ProgramsFromCaptures, CapturesWithoutServicesSaySo) {
  // Every input is scanned but carries no service.
  for (InputScan& input : report.inputs) input.services.clear();
  WithServices([this](Tfrm_FromCaptures& services) {
    EXPECT_EQ(services.lbl_Heading->text(), "The captures carry no service that a PAT announces.");
    // With no rows, Add warns and keeps the list open.
    dialogs.expectMessage("Check at least one service, please.", ui::kMbExclamation);
    services.bt_Add->click();
    EXPECT_TRUE(services.isVisible());
  });
  EXPECT_EQ(SharedMuxConfig().A.ProgramCount, 0);
}

// A scan that fails says why, and nothing is listed.
TEST_F(ProgramsFromCaptures, AFailedScanSaysWhy) {
  // A scanner answering with a string reports a failure. The window shows it inside its own
  // sentence, and no list modal follows.
  window->ScanInputCaptures = [](const std::vector<CaptureToScan>&, const ScanProgress&) {
    return ScanOutcome(std::string("input 1: no packets"));
  };
  dialogs.expectModal([this](QDialog& dialog) {
    dynamic_cast<Tfrm_Preview&>(dialog).txt_File[0]->setText(PathInDir("in1.ts"));
    dynamic_cast<Tfrm_Preview&>(dialog).bt_RunClick();
  });
  dialogs.expectMessage("The captures cannot be scanned: input 1: no packets.", ui::kMbStop);
  window->mn_FromCaptures->trigger();
  EXPECT_TRUE(dialogs.allConsumed());
}

// The window's own scanner over captures of the tables of two configurations: every service
// found on its input, and a stop asked through the progress ends the scan without a report.
TEST_F(ProgramsFromCaptures, TheWindowsScannerReadsEachCaptureAndStopsWhenAsked) {
  // Two programs go into one.ts. The count is then cut to 1 before two.ts is written, so two.ts
  // carries Um alone.
  auto news = NewConfig();
  SetNetworkName(*news, "Rede");
  AddProgram(*news, 1, 0x100, 11, "Um");
  AddProgram(*news, 1, 0x200, 12, "Dois");
  const std::string one = PathInDir("one.ts").toStdString(), two = PathInDir("two.ts").toStdString();
  ASSERT_TRUE(WriteTableStreamFile(one, *news, 1, 50));
  news->A.ProgramCount = 1;
  ASSERT_TRUE(WriteTableStreamFile(two, *news, 1, 50));
  int64_t lastDone = 0, lastTotal = 0;
  // The real scanner. The progress callback keeps the last figures and returns true to go on; the
  // final call reports done equal to total.
  const ScanOutcome outcome = ScanCaptures({{1, one, 0}, {3, two, 0}}, [&](int64_t done, int64_t total) {
    lastDone = done;
    lastTotal = total;
    return true;
  });
  const auto* scan = std::get_if<ScanReport>(&outcome);
  ASSERT_NE(scan, nullptr) << std::get<std::string>(outcome);
  ASSERT_EQ(scan->inputs.size(), 2u);
  EXPECT_EQ(scan->inputs[0].input, 1);
  ASSERT_EQ(scan->inputs[0].services.size(), 2u);
  EXPECT_EQ(scan->inputs[0].services[1].serviceId, 12);
  EXPECT_EQ(scan->inputs[0].services[1].name, "Dois");
  EXPECT_EQ(scan->inputs[1].input, 3);
  EXPECT_EQ(scan->inputs[1].services.size(), 1u);
  EXPECT_EQ(lastDone, lastTotal);
  EXPECT_GT(lastTotal, 0);

  // A progress callback returning false ends the scan with this error string instead of a report.
  const ScanOutcome stopped = ScanCaptures({{1, one, 0}}, [](int64_t, int64_t) { return false; });
  EXPECT_EQ(std::get<std::string>(stopped), "the scan was stopped");
}

}  // namespace
