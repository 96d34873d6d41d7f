/*
 * Keeps the session's capture choices and builds the dialog that asks for a capture file and an
 * optional rate per input. CapturesChosenThisSession holds one map for the whole run, which
 * callers can pass as `known` to prefill rows. The constructor makes one row per input and pushes
 * its widgets onto txt_File, bt_Browse and txt_Rate in the order of `inputs_`, so index i of each
 * vector belongs to inputs_[i]. Run goes through bt_RunClick, which checks the rows before
 * accepting; Choices reads them back.
 */
#include "shell/QR7714_Preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "ts/InputRate.h"
#include "shell/FileDialogs.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Fonts.h"

namespace {

constexpr int kRateDigits = 10;  // the highest input rate has ten digits

}  // namespace

std::map<int, CaptureChoice>& CapturesChosenThisSession() {
  // A function-local static: made on the first call, and the same map is returned on every call.
  static std::map<int, CaptureChoice> chosen;
  return chosen;
}

Tfrm_Preview::Tfrm_Preview(QWidget* parent, const std::vector<int>& inputs, const std::map<int, CaptureChoice>& known,
                           const CaptureRequest& request)
    : QDialog(parent), inputs_(inputs), everyInput_(request.everyInput) {
  setWindowTitle(request.title);
  setFont(ui::FormFont());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(request.prompt, this));
  for (int input : inputs_) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString("Input %1").arg(input), this));
    auto* file = new QLineEdit(this);
    file->setMinimumWidth(360);
    auto* browse = new QPushButton("Browse...", this);
    browse->setAutoDefault(false);  // focused, it still leaves Return to Run
    // The row's line edit and input are captured, so each Browse fills only its own row, and only
    // when a path comes back.
    connect(browse, &QPushButton::clicked, this, [this, file, input] {
      const std::optional<QString> path =
          ui::ChooseFile(ui::FileDialogKind::Open, TsFileDialog(QString("Capture of input %1").arg(input)));
      if (path) file->setText(*path);
    });
    auto* rate = new ui::Edit(this);
    rate->setTypingLimit(kRateDigits);
    rate->setCharacterFilter(ui::IsDigitKey);
    rate->setPlaceholderText("from PCRs");
    rate->setFixedWidth(110);
    // The rate is prefilled only when positive; 0 means PCR timing and leaves the placeholder
    // showing.
    if (const auto choice = known.find(input); choice != known.end()) {
      file->setText(choice->second.file);
      if (choice->second.rate > 0) rate->setText(QString::number(choice->second.rate));
    }
    row->addWidget(file);
    row->addWidget(browse);
    row->addWidget(new QLabel("Rate (bit/s)", this));
    row->addWidget(rate);
    layout->addLayout(row);
    txt_File.push_back(file);
    bt_Browse.push_back(browse);
    txt_Rate.push_back(rate);
  }
  std::tie(bt_Run, bt_Cancel) = ui::AddButtonRow(this, layout, "Run", "Cancel");
  connect(bt_Run, &QPushButton::clicked, this, [this] { bt_RunClick(); });
  connect(bt_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::map<int, CaptureChoice> Tfrm_Preview::Choices() const {
  std::map<int, CaptureChoice> choices;
  // Rows with no file are left out; a rate that does not parse becomes 0, PCR timing, so Choices
  // never fails, while bt_RunClick refuses such rates first.
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    if (!txt_File[i]->text().isEmpty())
      choices[inputs_[i]] = {txt_File[i]->text(), InputRateFromText(txt_Rate[i]->text().toStdString()).value_or(0)};
  return choices;
}

void Tfrm_Preview::bt_RunClick() {
  // When any one input will do, at least one file is required; when every input needs one, the
  // loop below names the first empty row instead.
  if (!everyInput_ && Choices().empty()) {
    ui::MessageBox("Choose a capture for at least one input, please.", ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    if (txt_File[i]->text().isEmpty()) {
      // An optional row without a file also skips its rate check.
      if (!everyInput_) continue;
      ui::MessageBox(QString("Choose a capture for input %1, please.").arg(inputs_[i]), ui::kAppCaption,
                     ui::kMbExclamation);
      return;
    }
    const QString rate = txt_Rate[i]->text();
    // An empty rate is allowed; a non-empty one must parse, and the focus goes to the field at
    // fault.
    if (!rate.isEmpty() && !InputRateFromText(rate.toStdString())) {
      ui::MessageBox(
          QString("Input %1 takes %2, or none to time it by its PCRs.").arg(inputs_[i]).arg(kInputRateWanted),
          ui::kAppCaption, ui::kMbExclamation);
      txt_Rate[i]->setFocus();
      return;
    }
  }
  accept();
}
