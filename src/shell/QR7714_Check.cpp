/*
 * Shows the check's results in a fixed list dialog: ShowFindings and ShowDifferencesFromDevice
 * fill a Tfrm_Check line by line and run it modally, or show a plain message box when there is
 * nothing to list. ConfirmSendDespiteErrors asks before a send only when an error is among the
 * findings.
 */
#include "shell/QR7714_Check.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QStyle>

#include "ui/Dialogs.h"
#include "ui/FixedDialog.h"
#include "ui/ListBox.h"
#include "ui/PictureButton.h"

namespace {

// Send's question names this many errors at most, so the box stays on the screen.
constexpr int kErrorsNamedInQuestion = 10;

// Any severity other than Error gets the warning icon.
QIcon SeverityIcon(Severity severity) {
  return QApplication::style()->standardIcon(severity == Severity::Error ? QStyle::SP_MessageBoxCritical
                                                                         : QStyle::SP_MessageBoxWarning);
}

}  // namespace

Tfrm_Check::Tfrm_Check(const QString& heading, QWidget* parent) : QDialog(parent, ui::kFixedDialogFlags) {
  ui::SetUpFixedDialog(*this, kClientWidth, kClientHeight);

  lbl_Heading = new QLabel(heading, this);
  lbl_Heading->setGeometry(8, 8, kClientWidth - 16, 20);
  lst_Lines = new ui::ListBox(this);
  lst_Lines->setGeometry(8, 32, kClientWidth - 16, kClientHeight - 32 - 56);
  lst_Lines->setWordWrap(true);
  bt_Ok = new ui::PictureButton(ui::Picture::Ok, "Ok", QString(), this);
  bt_Ok->place((kClientWidth - 81) / 2, kClientHeight - 48, 81, 41);
  bt_Ok->OnClick = [this] { accept(); };
  ui::SetDefaultButton(*this, *bt_Ok);
}

void Tfrm_Check::AddFinding(const Finding& finding) {
  // Passing the list as parent appends the item; the severity name stored as user data lets the
  // line's severity be read back without its icon.
  auto* item = new QListWidgetItem(SeverityIcon(finding.severity), QString::fromStdString(finding.message), lst_Lines);
  item->setData(Qt::UserRole, QString::fromUtf8(SeverityName(finding.severity)));
}

void Tfrm_Check::AddDifference(const Difference& difference) {
  lst_Lines->addItem(QString::fromStdString(difference.line));
}

void Tfrm_Check::AddLine(const QString& line) { lst_Lines->addItem(line); }

void ShowFindings(QWidget* owner, const std::vector<Finding>& findings) {
  if (findings.empty()) {
    ui::MessageBox(QString::fromStdString(FindingsSummary(findings)), ui::kAppCaption, ui::kMbInformation);
    return;
  }
  // The form lives on the stack, so it is destroyed when the function returns after ui::ShowModal.
  Tfrm_Check form(QString::fromStdString(FindingsSummary(findings)), owner);
  for (const Finding& finding : findings) form.AddFinding(finding);
  ui::ShowModal(form);
}

void ShowDifferencesFromDevice(QWidget* owner, const std::vector<Difference>& differences) {
  if (differences.empty()) {
    ui::MessageBox("The device holds this configuration.", ui::kAppCaption, ui::kMbInformation);
    return;
  }
  const auto count = static_cast<int>(differences.size());
  // One difference reads "1 difference between ..."; three read "3 differences between ...".
  Tfrm_Check form(QString("%1 %2 between this configuration (A) and the device (B):")
                      .arg(count)
                      .arg(count == 1 ? "difference" : "differences"),
                  owner);
  for (const Difference& difference : differences) form.AddDifference(difference);
  ui::ShowModal(form);
}

bool ConfirmSendDespiteErrors(const std::vector<Finding>& findings) {
  // Warnings alone never ask. The question lists only the error findings, each as "- message",
  // passed with kErrorsNamedInQuestion to FirstLinesAndCount.
  if (!HasError(findings)) return true;
  QStringList errors;
  for (const Finding& finding : findings)
    if (finding.severity == Severity::Error) errors << "- " + QString::fromStdString(finding.message);
  const QString text = "The configuration has errors that would break the output:\n" +
                       ui::FirstLinesAndCount(errors, kErrorsNamedInQuestion) + "\n\nSend anyway?";
  // Only Yes sends; No, the default, and any other answer return false.
  return ui::MessageBox(text, ui::kAppCaption, ui::kMbYesNoDefaultNo) == ui::kIdYes;
}
