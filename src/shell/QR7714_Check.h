#pragma once
// The check's dialogs: the findings of Config > Check configuration and Config > On-air check... and
// the differences of File > Compare with device in a list with Ok, and Send's question when the
// check found errors.

#include <QDialog>
#include <vector>

#include "check/ConfigurationCheck.h"
#include "check/ConfigurationDiff.h"

class QLabel;
class QListWidget;
namespace ui {
class PictureButton;
}

// The list form: a heading, one line per finding or difference, Ok. A finding's line carries its
// severity's icon, and its severity name ("error", "warning") as the item's Qt::UserRole data.
class Tfrm_Check : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 560;
  static constexpr int kClientHeight = 320;

  explicit Tfrm_Check(const QString& heading, QWidget* parent = nullptr);
  void AddFinding(const Finding& finding);
  void AddDifference(const Difference& difference);
  // A line of its own below the findings, without icon or severity (the on-air check's indicators).
  void AddLine(const QString& line);

  QLabel* lbl_Heading;
  QListWidget* lst_Lines;
  ui::PictureButton* bt_Ok;
};

// The findings in the list form, errors first; "No problems found." when there are none.
void ShowFindings(QWidget* owner, const std::vector<Finding>& findings);
// The differences of the window's configuration (A) from the device's (B) in the list form;
// "The device holds this configuration." when there are none.
void ShowDifferencesFromDevice(QWidget* owner, const std::vector<Difference>& differences);
// True when the findings hold no error; otherwise asks, naming the errors, whether to send anyway
// (No the default) and returns the answer.
bool ConfirmSendDespiteErrors(const std::vector<Finding>& findings);
