#pragma once
// The modal progress window of long work that need not stay on the UI thread (a preview): the work
// runs on a worker thread while the window shows how far it has come and offers Cancel (Escape and
// the window's close button cancel too). The window's own event loop keeps every window painted;
// the modality keeps the operator from starting anything else meanwhile. The worker touches no Qt
// object: it reports through JobProgress, whose atomics the window reads on a timer. Work that has
// to stay on the UI thread (Send, Get) runs under BusyDialog instead.

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ui {

// The worker's side of the window: where the work has got to, and whether the operator cancelled.
class JobProgress {
 public:
  JobProgress(std::stop_token stop, std::atomic<int>& percent) : stop_(std::move(stop)), percent_(percent) {}

  void report(int64_t done, int64_t total);
  bool cancelRequested() const { return stop_.stop_requested(); }
  // For work that waits (a live source): a std::stop_callback on it ends the wait at Cancel.
  const std::stop_token& stopToken() const { return stop_; }

 private:
  std::stop_token stop_;
  std::atomic<int>& percent_;
};

class CancellableProgress : public QDialog {
  Q_OBJECT
 public:
  CancellableProgress(QWidget* parent, const QString& title, const QString& text);

  // Runs `job` on a worker thread with this window up (modal, not through the dialog hook) and
  // returns once the job has returned and its thread is joined: true when it ran to its end, false
  // when the operator cancelled. An exception from the job is thrown again here.
  bool run(const std::function<void(JobProgress&)>& job);

  int percent() const;

  QPushButton* bt_Cancel;

 protected:
  // Escape and the close button come here: they ask the work to stop; the window closes once it has.
  void reject() override;

 private:
  void showProgress();

  QLabel* text_;
  QProgressBar* bar_;
  QTimer* poll_;
  std::stop_source stop_{std::nostopstate};
  std::atomic<int> percent_{0};
  std::atomic<bool> finished_{false};
};

}  // namespace ui
