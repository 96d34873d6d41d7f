/*
 * Implements the scripted dialog hook. The constructor installs the object through SetDialogHook
 * and keeps the hook it replaced; the destructor puts that hook back and fails the test for each
 * step still waiting. The expect methods append steps to a queue, and each hook override records
 * the call and then asks next() for the front step, which is taken only when its kind matches. A
 * mismatch is reported and answered with a fallback so the code under test goes on. showModal
 * really runs exec() and lets timers drive it, while RunWhenModal polls for modal windows outside
 * the hook.
 */
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace ui::testing {
namespace {

// Also the step by which RunWhenModal counts waited time, so a 5000 ms timeout is about 500 ticks.
constexpr int kPollMs = 10;
constexpr int kModalDriveTimeoutMs = 5000;

// Indexed by the Kind value, so the names must stay in the enum's order: Message, SimpleMessage,
// Modal, File.
const char* KindName(int kind) {
  static constexpr const char* kNames[] = {"message box", "simple message", "modal dialog", "file chooser"};
  return kNames[kind];
}

}  // namespace

// The previous hook is stored here, and the destructor restores it.
ScriptedDialogs::ScriptedDialogs() : previous_(SetDialogHook(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
  SetDialogHook(previous_);
  // Modal and file steps carry an empty message text, so their report quotes "".
  for (const Step& step : script_) {
    ADD_FAILURE() << "expected " << KindName(static_cast<int>(step.kind)) << " never appeared: \""
                  << step.message.text.toStdString() << "\"";
  }
}

ScriptedDialogs& ScriptedDialogs::expectMessage(const QString& text, int flags, int answer,
                                                const QString& caption) {
  // Positional initialization that follows Step's field order: kind, message, answer, drive,
  // fileKind, path.
  script_.push_back({Kind::Message, {text, caption, flags}, answer, {}, {}, {}});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSimpleMessage(const QString& text) {
  script_.push_back({Kind::SimpleMessage, {text, kAppCaption, 0}, kIdOk, {}, {}, {}});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectModal(std::function<void(QDialog&)> drive) {
  script_.push_back({Kind::Modal, {}, kIdOk, std::move(drive), {}, {}});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFileChoice(FileDialogKind kind, std::optional<QString> path) {
  script_.push_back({Kind::File, {}, kIdOk, {}, kind, std::move(path)});
  return *this;
}

// On a mismatch the queue is left as it is, so the expected step also shows up again in the
// destructor's report.
std::optional<ScriptedDialogs::Step> ScriptedDialogs::next(Kind kind, const QString& what) {
  if (script_.empty() || script_.front().kind != kind) {
    ADD_FAILURE() << "unexpected " << KindName(static_cast<int>(kind)) << ": \"" << what.toStdString()
                  << "\"" << (script_.empty() ? std::string(" (nothing more expected)")
                                              : " (expected " + std::string(KindName(static_cast<int>(
                                                                    script_.front().kind))) +
                                                    " \"" + script_.front().message.text.toStdString() + "\")");
    return std::nullopt;
  }
  Step step = std::move(script_.front());
  script_.pop_front();
  return step;
}

int ScriptedDialogs::messageBox(const QString& text, const QString& caption, int flags) {
  shown_.push_back({text, caption, flags});
  const auto step = next(Kind::Message, text);
  // No scripted answer, so a yes/no box gets kIdNo and any other box gets kIdOk.
  if (!step) return flags == kMbYesNo ? kIdNo : kIdOk;
  EXPECT_EQ(step->message.text.toStdString(), text.toStdString());
  EXPECT_EQ(step->message.flags, flags) << "flags of \"" << text.toStdString() << "\"";
  EXPECT_EQ(step->message.caption.toStdString(), caption.toStdString());
  // A wrong text has already failed above and gets the fallback answer. Wrong flags or a wrong
  // caption still get the scripted answer.
  if (step->message.text != text) return flags == kMbYesNo ? kIdNo : kIdOk;
  return step->answer;
}

void ScriptedDialogs::showMessage(const QString& text) {
  shown_.push_back({text, kAppCaption, 0});
  const auto step = next(Kind::SimpleMessage, text);
  if (step) {
    EXPECT_EQ(step->message.text.toStdString(), text.toStdString());
  }
}

int ScriptedDialogs::showModal(QDialog& dialog) {
  const auto step = next(Kind::Modal, dialog.windowTitle());
  if (!step) return QDialog::Rejected;
  // A zero timer fires only once exec() below has started its loop, so drive sees a shown, active
  // modal dialog; using the dialog as context drops the timer if the dialog goes away.
  QTimer::singleShot(0, &dialog, [&dialog, drive = step->drive] {
    drive(dialog);
  });
  // Backstop: a drive that forgot to close the dialog fails the test instead of hanging it.
  QTimer::singleShot(kModalDriveTimeoutMs, &dialog, [&dialog] {
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the scripted action left the modal dialog open";
      dialog.reject();
    }
  });
  return dialog.exec();
}

std::optional<QString> ScriptedDialogs::chooseFile(FileDialogKind kind, const FileDialogRequest& request) {
  // Recorded before matching, so fileRequests() also lists unexpected choosers.
  fileRequests_.push_back(request);
  const auto step = next(Kind::File, request.title);
  if (!step) return std::nullopt;
  EXPECT_EQ(step->fileKind, kind);
  return step->path;
}

void RunWhenModal(std::function<void(QWidget&)> action, int timeoutMs) {
  // Parented to qApp so the timer outlives this call; the counter sits behind a shared pointer
  // because the non-mutable lambda cannot change a captured int.
  auto* poll = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, timeoutMs, action = std::move(action)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopping first keeps the timer from firing again while the action clicks or runs a nested
      // loop.
      poll->stop();
      poll->deleteLater();
      action(*modal);
      return;
    }
    *waited += kPollMs;
    if (*waited >= timeoutMs) {
      poll->stop();
      poll->deleteLater();
      ADD_FAILURE() << "no modal window appeared within " << timeoutMs << " ms";
    }
  });
  poll->start(kPollMs);
}

}  // namespace ui::testing
