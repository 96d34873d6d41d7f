#pragma once
// Config > Preview output...: the captures of the inputs the configuration uses, each with the rate
// that times it when it carries no PCRs, chosen once per session. Config > Programs from captures...
// chooses from the same captures, for any of the four inputs. The main window runs the preview
// from them on a worker thread under a progress window with Cancel (QR7714_ConfPreview) and shows
// its summary (QR7714_PreviewSummary).

#include <QDialog>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

class QLineEdit;
class QPushButton;

namespace ui {
class Edit;
}

// The capture of one input, and the constant rate that times it (0: its PCRs).
struct CaptureChoice {
  QString file;
  int64_t rate = 0;
};

// The captures chosen so far in this session, by input: both choices start from them.
std::map<int, CaptureChoice>& CapturesChosenThisSession();

// What the choice is for: its title and first line, and whether every input needs a capture (or
// any one will do).
struct CaptureRequest {
  QString title = "Preview output";
  QString prompt = "A capture (.ts) of each input the configuration uses; a rate only for a capture without PCRs:";
  bool everyInput = true;
};

// The choice of a capture for each input offered.
class Tfrm_Preview : public QDialog {
  Q_OBJECT
 public:
  // `known` fills the rows of the inputs it names.
  Tfrm_Preview(QWidget* parent, const std::vector<int>& inputs, const std::map<int, CaptureChoice>& known,
               const CaptureRequest& request = {});

  // The capture of every input that has one; its rate as far as it is a valid one.
  std::map<int, CaptureChoice> Choices() const;
  void bt_RunClick();  // accepts once every input (or one, as requested) has a file and no rate
                       // of an input with a file is invalid; otherwise names the first input at fault

  std::vector<QLineEdit*> txt_File;  // one per input, in the order given
  std::vector<QPushButton*> bt_Browse;
  std::vector<ui::Edit*> txt_Rate;  // empty: timed by the capture's PCRs
  QPushButton* bt_Run;
  QPushButton* bt_Cancel;

 private:
  std::vector<int> inputs_;
  bool everyInput_;
};
