/*
 * Runs the job on a std::jthread inside the dialog's exec() loop. The worker writes only the two
 * atomics; a 40 ms timer copies the percentage to the bar and closes the dialog once the job has
 * finished. Cancel, Escape and the close button only ask the worker to stop through the jthread's
 * stop source, so the window stays until the job returns.
 */
#include "ui/CancellableProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <thread>

namespace ui {
namespace {

constexpr int kPollIntervalMs = 40;
constexpr int kProgressDialogWidth = 360;

}  // namespace

void JobProgress::report(int64_t done, int64_t total) {
  // 50 done of 200 gives 25; a zero or negative total gives 0 instead of a division by it.
  const int64_t percent = total > 0 ? std::clamp<int64_t>(done * 100 / total, 0, 100) : 0;
  percent_.store(static_cast<int>(percent));
}

CancellableProgress::CancellableProgress(QWidget* parent, const QString& title, const QString& text)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      bt_Cancel(new QPushButton("Cancel", this)),
      text_(new QLabel(text, this)),
      bar_(new QProgressBar(this)),
      poll_(new QTimer(this)) {
  setWindowTitle(title);
  setWindowModality(Qt::ApplicationModal);
  setFixedWidth(kProgressDialogWidth);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(bt_Cancel);
  layout->addLayout(row);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  poll_->setInterval(kPollIntervalMs);
  connect(poll_, &QTimer::timeout, this, [this] { showProgress(); });
  // Cancel goes through the same reject() as Escape, so it too only asks the job to stop.
  connect(bt_Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

bool CancellableProgress::run(const std::function<void(JobProgress&)>& job) {
  // Resets what a previous run left, so the bar starts from zero again.
  percent_.store(0);
  finished_.store(false);
  bar_->setValue(0);
  bt_Cancel->setEnabled(true);
  std::exception_ptr failure;
  bool cancelled = true;
  {
    // Leaving this scope by any way joins the worker, asking it to stop first if it is still at work.
    std::jthread worker([this, &job, &failure](std::stop_token stop) {
      JobProgress progress(std::move(stop), percent_);
      try {
        job(progress);
      } catch (...) {
        failure = std::current_exception();
      }
      finished_.store(true);
    });
    // Kept so reject() on the UI thread can reach the worker's stop token.
    stop_ = worker.get_stop_source();
    poll_->start();
    exec();
    poll_->stop();
    // A job that finished after Cancel was asked still counts as cancelled.
    cancelled = stop_.stop_requested() || !finished_.load();
  }
  // With no stop state, stop_possible() is false and a reject() after the run does nothing.
  stop_ = std::stop_source(std::nostopstate);
  // Read only after the join at the scope's end, so the worker's write to failure is complete.
  if (failure) std::rethrow_exception(failure);
  return !cancelled;
}

int CancellableProgress::percent() const { return bar_->value(); }

void CancellableProgress::reject() {
  // Ignores a second Cancel and one outside run(); QDialog::reject is not called, so the window
  // stays open until the worker ends.
  if (!stop_.stop_possible() || stop_.stop_requested()) return;
  stop_.request_stop();
  text_->setText("Cancelling...");
  bt_Cancel->setEnabled(false);
}

void CancellableProgress::showProgress() {
  // The flag first: once the work has finished, its last report is there to be read.
  const bool finished = finished_.load();
  bar_->setValue(percent_.load());
  // Rejected whenever a stop was asked, matching how run() counts a cancel.
  if (finished) done(stop_.stop_requested() ? Rejected : Accepted);
}

}  // namespace ui
