#pragma once
// The summary of a preview: the headline (errors, overflow, what a preview is), a table per program
// and ghost PID, the bar of the output's bit rate, and Save to keep the stream as a .ts file.

#include <QDialog>
#include <QString>
#include <vector>

#include "config/MuxConfig.h"
#include "preview/PreviewMux.h"
#include "shell/OutputChoice.h"
#include "shell/PreviewRateBar.h"

class QLabel;
class QPushButton;
class QTableWidget;

// What the preview made: the stream waits in `streamPath` until Save copies it, to any file but
// one of the `captures` it was made from.
class Tfrm_PreviewSummary : public QDialog {
  Q_OBJECT
 public:
  Tfrm_PreviewSummary(QWidget* parent, const MuxConfig& cfg, const PreviewReport& report, QString streamPath,
                      std::vector<NamedInput> captures);

  void bt_SaveClick();

  QLabel* lbl_Headline;
  QTableWidget* tbl_Programs;
  PreviewRateBar* img_Rates;
  QPushButton* bt_Save;
  QPushButton* bt_Close;

 private:
  QString streamPath_;
  std::vector<NamedInput> captures_;
};
