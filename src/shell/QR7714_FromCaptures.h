#pragma once
// Config > Programs from captures...: the services a scan of the input captures found, each with its
// streams, its measured rates and why it cannot be added when it cannot; the peak rate of the ones
// checked against the output rate; and Add selected, which commits each checked service as the
// program editor's Ok does, stopping at the first refusal.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/MuxConfig.h"
#include "scan/ScanReport.h"

class QLabel;
class QPushButton;
class QTableWidget;

// What Add selected reaches of the main window.
struct ProgramsFromCapturesHost {
  std::function<QString()> networkNameText;  // the text of txt_NetName, which the commit stores
  // A program was written under `name` (Windows-1252 bytes): the window's list and buttons follow.
  std::function<void(const std::string& name)> programCommitted;
};

class Tfrm_FromCaptures : public QDialog {
  Q_OBJECT
 public:
  enum Column { kCheck, kInput, kServiceId, kName, kProvider, kStreams, kMeanRate, kPeakRate, kNote, kColumns };

  // `outputRate` in bit/s: the rate the window's field holds, none when it holds no accepted rate.
  Tfrm_FromCaptures(QWidget* parent, ScanReport scan, std::optional<int64_t> outputRate, MuxConfig& record,
                    ProgramsFromCapturesHost host);

  void bt_AddClick();
  // The peak rate of the checked services against the output rate, as lbl_Total shows it.
  void ShowTotal();
  bool TotalOverOutputRate() const;

  QLabel* lbl_Heading;
  QTableWidget* tbl_Services;  // one row per service, in input and PAT order
  QLabel* lbl_Total;
  QLabel* lbl_Message;  // what Add selected did when it stopped early
  QPushButton* bt_Add;
  QPushButton* bt_Cancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    int input;
    const ScannedService* service;
  };
  void AddRow(int input, const ScannedService& service);
  bool Checked(int row) const;
  // The row is committed: no longer offered.
  void MarkAdded(int row);

  ScanReport scan_;
  std::optional<int64_t> outputRate_;
  MuxConfig& record_;
  ProgramsFromCapturesHost host_;
  std::vector<Row> rows_;
  int64_t checkedPeak_ = 0;
};
