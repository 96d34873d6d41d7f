#pragma once
// Config > Preview output...: the captures of the inputs the configuration
// uses, each with the rate that times it when it carries no PCRs, chosen once
// per session; the run on a worker thread under a progress window with Cancel;
// and the summary of the preview made from them: a table per program, a bar of
// the output's bit rate by program, tables and null packets, and Save to keep
// the stream as a .ts file.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "config/MuxConfig.h"
#include "preview/PreviewMux.h"
#include "shell/OutputChoice.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {
class Edit;
}

// One part of the output's bit rate, as the bar draws it.
struct RateShare {
  QString label;
  double bitRate = 0;
};

// The stacked bar of the output's bit rate: one coloured part per share, a
// legend below.
class PreviewRateBar : public QWidget {
 public:
  explicit PreviewRateBar(QWidget* parent);
  void setShares(std::vector<RateShare> shares);
  const std::vector<RateShare>& shares() const { return shares_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<RateShare> shares_;
};

// The capture of one input, and the constant rate that times it (0: its PCRs).
struct CaptureChoice {
  QString file;
  int64_t rate = 0;
};

// The choice of a capture for each input the configuration uses.
class Tfrm_Preview : public QDialog {
  Q_OBJECT
 public:
  // `known` fills the rows of the inputs it names.
  Tfrm_Preview(QWidget* parent, const std::vector<int>& inputs, const std::map<int, CaptureChoice>& known);

  // The capture of every input that has one; its rate as far as it is a valid one.
  std::map<int, CaptureChoice> Choices() const;
  void bt_RunClick();  // accepts once every input has a file and no rate is
                       // invalid; otherwise names the first input at fault

  std::vector<QLineEdit*> txt_File;  // one per input, in the order given
  std::vector<QPushButton*> bt_Browse;
  std::vector<ui::Edit*> txt_Rate;  // empty: timed by the capture's PCRs
  QPushButton* bt_Run;
  QPushButton* bt_Cancel;

 private:
  std::vector<int> inputs_;
};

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
