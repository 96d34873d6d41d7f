/*
 * Drives the main window for tests from a temporary folder. SetUp builds the paths beside it and
 * resets the process-wide record. OpenWindow shows the window, and StartDevice or ConnectToDevice
 * put an emulator behind a COM link file in the config folder. The typing helpers commit a field
 * by moving the focus to the program list, as a user leaving it would. TearDown destroys the
 * window before stopping the device, and WatchProgress polls for the busy dialog and then follows
 * its progress bar's signals.
 */
#include "MainWindowFixture.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTest>
#include <cstring>

#include "config/SharedRecord.h"
#include "ui/BusyDialog.h"
#include "ui/Edit.h"

void MainWindowTest::SetUp() {
  ASSERT_TRUE(dir.isValid());
  paths = PathsBeside(dir.path().toStdString());
  ASSERT_TRUE(EnsureConfigDir(paths));
  // The record and the PSI version are shared across the process, so each test starts from a
  // default record and version 0 whatever the previous test left.
  SharedMuxConfig() = MuxConfig{};
  SharedPsiVersion() = 0;
}

void MainWindowTest::TearDown() {
  window.reset();  // its link closes before the device goes
  if (device) device->stop();
  // Handles events the test left queued before the next test's SetUp runs.
  QApplication::processEvents();
}

void MainWindowTest::OpenWindow() {
  window = std::make_unique<Tfrm_CfgMux>(SharedMuxConfig(), paths);
  // The hook only raises processEnded, which tests read to see that the window asked to end.
  window->EndProcess = [this] { processEnded = true; };
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

DeviceEmulator& MainWindowTest::StartDevice(EmulatorFault fault, int port) {
  EmulatorOptions options;
  options.paced = pacedDevice;
  options.fault = fault;
  // With the default port this is Config/COM3, the file the window's port menu item 3 connects
  // through.
  options.linkPath = paths.configDir / ("COM" + std::to_string(port));
  device = std::make_unique<DeviceEmulator>(options);
  const std::optional<std::string> error = device->start();
  // gtest builds the streamed message only when the expectation fails, so *error is read only when
  // it holds a value.
  EXPECT_FALSE(error.has_value()) << *error;
  return *device;
}

void MainWindowTest::ConnectToDevice(EmulatorFault fault) {
  StartDevice(fault);
  // The port items are indexed from zero, so port 3 is item 2.
  window->mn_PortItems[kDevicePort - 1]->trigger();
  window->bt_Connect->click();
  ASSERT_EQ(window->lbl_Status->text(), "Connected!");
}

void MainWindowTest::TypeAndLeave(QWidget* edit, const QString& text) {
  edit->setFocus();
  TypeText(edit, text);
  Leave();
}

void MainWindowTest::Leave() {
  // The list takes the focus, as a click into it would.
  window->lst_Prog->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
}

QStringList MainWindowTest::ListLines() const {
  QStringList lines;
  for (int i = 0; i < window->lst_Prog->count(); ++i) lines << window->lst_Prog->item(i)->text();
  return lines;
}

void MainWindowTest::ConfigureTwoPrograms(const QString& tsidText) {
  MuxConfig& cfg = SharedMuxConfig();
  std::strcpy(cfg.A.NetworkName, "Rede");
  for (const char* name : {"One", "Two"}) {
    AddSimpleProgram(cfg, name);
    window->lst_Prog->addItem(name);
  }
  AddGhost(cfg, 2, 500, 600);
  TypeAndLeave(window->txt_BitRate, "38000000");
  // Set without leaving the field, so the record keeps its TSID until the field is left.
  window->txt_TSID->setText(tsidText);
}

QByteArray FileBytes(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  // A file that cannot be opened reads as an empty array.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTimer* WatchProgress(Tfrm_CfgMux& window, ProgressWatch& watch) {
  auto* timer = new QTimer(&window);
  QObject::connect(timer, &QTimer::timeout, &window, [&window, &watch] {
    // Only the first tick types and clicks, and it does so through the window handle, so the keys
    // and the click go in as window-system input.
    if (!watch.typedWhileBusy) {
      watch.typedWhileBusy = true;
      QTest::keyClick(window.windowHandle(), Qt::Key_Z, {});
      QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                        window.bt_Clear->mapTo(&window, window.bt_Clear->rect().center()));
    }
    auto* busy = qobject_cast<ui::BusyDialog*>(QApplication::activeModalWidget());
    // The "watched" property marks a dialog already handled, so each busy dialog is recorded and
    // connected once, however many ticks find it.
    if (busy == nullptr || busy->property("watched").toBool()) return;
    busy->setProperty("watched", true);
    watch.sawBusyModal = true;
    if (watch.values.empty() || watch.values.back() != busy->progressValue())
      watch.values.push_back(busy->progressValue());
    // Every change from here on, however quickly the next follows: a sample every few milliseconds
    // misses the steps of a transfer that a fast device ends in less.
    auto* bar = busy->findChild<QProgressBar*>();
    if (bar == nullptr) return;
    QObject::connect(bar, &QProgressBar::valueChanged, &window, [&watch](int value) {
      // The dialog's first value was pushed before this connection was made, so back() always has
      // an element here.
      if (watch.values.back() != value) watch.values.push_back(value);
    });
  });
  timer->start(5);
  return timer;
}
