#pragma once
// Config > On-air check...: where the multiplexer's output is read from, a capture of it or the live
// stream on the network, chosen once per session. The main window runs the check on a worker thread
// under a progress window with Cancel (QR7714_ConfOnAir) and lists what it found.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class Edit;
}

// The whole seconds a network stream is listened to: at least one, at most a day.
inline constexpr int kOnAirMaxSeconds = 86'400;

struct OnAirSource {
  bool live = false;  // the network stream, not the capture file
  QString file;
  QString address;  // udp://... as typed
  int seconds = 10;

  // What the packet source opener takes: the address or the file.
  QString Text() const { return live ? address : file; }
};

// The source chosen last in this session, offered again.
OnAirSource& OnAirSourceThisSession();

class Tfrm_OnAir : public QDialog {
  Q_OBJECT
 public:
  Tfrm_OnAir(QWidget* parent, const OnAirSource& last);

  // The source as the fields give it; `seconds` as far as it is a valid number.
  OnAirSource Choice() const;
  // Accepts once the chosen source's fields are valid; otherwise names the field at fault and
  // puts the focus there.
  void bt_RunClick();

  QRadioButton* rb_File;
  QLineEdit* txt_File;
  QPushButton* bt_Browse;
  QRadioButton* rb_Network;
  QLineEdit* txt_Address;
  QLabel* lbl_Duration;
  ui::Edit* txt_Duration;
  QPushButton* bt_Run;
  QPushButton* bt_Cancel;

 private:
  void ShowSourceKind();  // the fields of the kind not chosen are disabled
  // Names the field at fault in a message and puts the focus there; false.
  bool Refuse(const QString& message, QWidget* field);
  bool FieldsValid();
};
