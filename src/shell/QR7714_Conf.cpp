#include "shell/QR7714_Conf.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QTime>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "config/MuxFile.h"
#include "link/Ser350.h"
#include "shell/LinkMessages.h"
#include "shell/QR7714_About.h"
#include "shell/QR7714_Ports.h"
#include "ui/ButtonAction.h"
#include "ui/DialogActivation.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/FollowEnabled.h"
#include "ui/Fonts.h"
#include "ui/Led.h"
#include "ui/MenuBarKeys.h"
#include "ui/PictureButton.h"
#include "ui/Pictures.h"
#include "ui/RadioGroup.h"
#include "ui/SecondTimer.h"
#include "ui/TabOrder.h"

Tfrm_CfgMux* frm_CfgMux = nullptr;

namespace {

constexpr int kToolButtonWidth = 49;
constexpr int kToolButtonHeight = 41;
constexpr int kIconSide = 32;
constexpr int16_t kNoPortChosen = 0;
constexpr const char* kChoosePortHint = "No port chosen: choose one in Config > Port";

QFrame* StatusPanel(QWidget* client, int left, int top, int width, int height) {
  auto* panel = new QFrame(client);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setGeometry(left, top, width, height);
  return panel;
}

QLabel* StatusLabel(QWidget* parent, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setFont(ui::StatusFont());
  return label;
}

// The controls of a window without a link: light, label, buttons, menus and fields as Disconnect
// leaves them. What the window holds is not touched here.
void ShowDisconnected(Tfrm_CfgMux& w) {
  for (QWidget* control : std::initializer_list<QWidget*>{w.bt_Edit, w.bt_Delete, w.bt_Clear, w.bt_Save, w.bt_Send,
                                                          w.bt_Disconnect, w.bt_Add, w.bt_Get, w.bt_Open, w.bt_Ghost})
    control->setEnabled(false);
  w.bt_Connect->setEnabled(true);
  w.mn_Connect->setEnabled(true);
  w.mn_Disconnect->setEnabled(false);
  w.mn_Compare->setEnabled(false);
  w.mn_ImportJson->setEnabled(false);
  w.mn_FromCaptures->setEnabled(false);
  w.RedLed->show();
  w.lbl_Status->setText("Disconnected!");
  for (ui::Edit* edit : {w.txt_NameProg, w.txt_NetName, w.txt_TSID, w.txt_BitRate}) edit->setEnabled(false);
  w.mn_Port->menuAction()->setEnabled(true);
}

}  // namespace

Tfrm_CfgMux::Tfrm_CfgMux(MuxConfig& record, const AppPaths& paths, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      EndProcess([] {
        std::fflush(nullptr);
        std::_Exit(0);
      }),
      record_(record),
      paths_(paths) {
  frm_CfgMux = this;
  // The port choice must last and Send must be able to write its image: make the folder now.
  EnsureConfigDir(paths_);
  setWindowTitle(ui::kAppCaption);
  setWindowIcon(QIcon(ui::DrawPicture(ui::Picture::AppIcon, QSize(kIconSide, kIconSide))));
  setFont(ui::FormFont());

  auto* client = new QWidget(this);
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  BuildToolbar(client);
  BuildOutputPanel(client);
  BuildProgramPanel(client);
  BuildStatusBar(client);
  BuildMenu();
  SetTabOrder();
  DescribeStatusBar();
  ui::ActivateDialogsWhenShown(*this);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // FormCreate: a fresh record holds no programs and no ghost entries.
  MuxConfig& cfg = record_;
  cfg.A.ProgramCount = 0;
  cfg.B.GhostTable.Count = 0;
  ShowPortLabel(" %d ");

  // The window's link finds COMn in the window's Config folder and shows its errors in boxes.
  link_.SetConfigDir(paths_.configDir);
  InstallLinkMessageBoxes(link_);
  // A lost line whose reconnect failed has closed the link: a window that still shows the
  // connection shows its disconnected state, and keeps the list and fields so nothing is lost.
  InstallLinkClosedHandler(link_, this, [this] {
    if (link_.IsConnected() || bt_Connect->isEnabled()) return;
    saveBeforeLoss_ = bt_Save->isEnabled();
    sendBeforeLoss_ = bt_Send->isEnabled();
    ShowDisconnected(*this);
  });

  Timer1 = new ui::SecondTimer(this);
  Timer1->OnTimer = [this] { Timer1Timer(); };
  Timer1Timer();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    adjustSize();
    move(screen->availableGeometry().center() - rect().center());
  }
}

Tfrm_CfgMux::~Tfrm_CfgMux() {
  if (frm_CfgMux != this) return;
  frm_CfgMux = nullptr;
  link_.SetClosedSink({});
}

void Tfrm_CfgMux::BuildToolbar(QWidget* client) {
  grp_Toolbar = new QFrame(client);
  grp_Toolbar->setFrameShape(QFrame::StyledPanel);
  grp_Toolbar->setGeometry(3, 0, 646, 57);
  const auto toolButton = [this](ui::Picture picture, const QString& hint, int index) {
    auto* button = new ui::PictureButton(picture, QString(), hint, grp_Toolbar);
    button->place(4 + index * kToolButtonWidth, 8, kToolButtonWidth, kToolButtonHeight);
    return button;
  };
  bt_Connect = toolButton(ui::Picture::Connect, "Connect", 0);
  bt_Disconnect = toolButton(ui::Picture::Disconnect, "Disconnect", 1);
  bt_About = toolButton(ui::Picture::About, "About", 2);
  bt_Exit = toolButton(ui::Picture::Exit, "Exit", 3);
  bt_Disconnect->setEnabled(false);
  img_Product = new QLabel(grp_Toolbar);
  img_Product->setGeometry(646 - 61 - 4, 4, 61, 49);
  img_Product->setPixmap(ui::DrawPicture(ui::Picture::ProductLogo, img_Product->size()));

  bt_Connect->OnClick = [this] { bt_ConnectClick(); };
  bt_Disconnect->OnClick = [this] { bt_DisconnectClick(); };
  bt_About->OnClick = [this] { bt_AboutClick(); };
  bt_Exit->OnClick = [this] { bt_ExitClick(); };
}

void Tfrm_CfgMux::BuildStatusBar(QWidget* client) {
  grp_Conexao = StatusPanel(client, 4, 428, 125, 33);
  GreenLed = new ui::Led(ui::Led::Green(), grp_Conexao);
  GreenLed->setGeometry(3, 4, 25, 25);
  RedLed = new ui::Led(ui::Led::Red(), grp_Conexao);
  RedLed->setGeometry(3, 4, 25, 25);  // over the green one: hiding it shows green
  grp_PortSerial = StatusPanel(client, 124, 428, 61, 33);
  // The port panel overlaps the connection panel's right edge: the caption ends where it starts,
  // in a font small enough for the longest caption.
  lbl_Status = StatusLabel(grp_Conexao, "Disconnected");
  lbl_Status->setAlignment(Qt::AlignCenter);
  lbl_Status->setGeometry(28, 4, grp_PortSerial->x() - grp_Conexao->x() - 28, 25);
  ui::FitFontToWidth(*lbl_Status, QStringLiteral("Disconnected!"));

  lbl_Port = StatusLabel(grp_PortSerial, "Port: ");
  lbl_Port->setGeometry(6, 4, 32, 25);
  lbl_PortSerial = StatusLabel(grp_PortSerial, QString());
  lbl_PortSerial->setGeometry(38, 4, 20, 25);

  grp_Corvane = StatusPanel(client, 180, 428, 395, 33);
  lbl_Corvane = StatusLabel(grp_Corvane, "Corvane");
  lbl_Corvane->setAlignment(Qt::AlignCenter);
  lbl_Corvane->setGeometry(4, 4, 395 - 8, 25);

  grp_Timer = StatusPanel(client, 570, 428, 82, 33);
  lbl_Timer = StatusLabel(grp_Timer, QString());
  lbl_Timer->setGeometry(8, 4, 82 - 12, 25);
}

void Tfrm_CfgMux::BuildMenu() {
  // Every item has a letter of its own within its menu, so Alt and the letter reach each one.
  QMenu* file = menuBar()->addMenu("&File");
  mn_Connect = file->addAction("&Connect", this, [this] { bt_ConnectClick(); });
  mn_Disconnect = file->addAction("&Disconnect", this, [this] { bt_DisconnectClick(); });
  mn_Disconnect->setEnabled(false);
  file->addSeparator();
  // The desktop's keys where it has them (Open, Save, Quit), function keys for the device; spelled
  // out, since some platform themes leave the standard ones empty.
  mn_Open = ui::ButtonAction(*bt_Open, "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), *this);
  mn_Save = ui::ButtonAction(*bt_Save, "&Save...", QKeySequence(Qt::CTRL | Qt::Key_S), *this);
  mn_Get = ui::ButtonAction(*bt_Get, "&Get from device", QKeySequence(Qt::Key_F5), *this);
  mn_Send = ui::ButtonAction(*bt_Send, "Se&nd to device", QKeySequence(Qt::Key_F6), *this);
  file->addActions({mn_Open, mn_Save, mn_Get, mn_Send});
  file->addSeparator();
  mn_ExportJson = file->addAction("&Export JSON...", this, [this] { mn_ExportJsonClick(); });
  // Export writes what Save would: it is offered exactly while Save is.
  ui::FollowEnabled(*bt_Save, *mn_ExportJson);
  mn_ImportJson = file->addAction("&Import JSON...", this, [this] { mn_ImportJsonClick(); });
  mn_ImportJson->setEnabled(false);
  file->addSeparator();
  mn_Compare = file->addAction("Co&mpare with device...", this, [this] { mn_CompareClick(); });
  mn_Compare->setEnabled(false);
  mn_ExportTables = file->addAction("Export &tables as TS...", this, [this] { mn_ExportTablesClick(); });
  file->addSeparator();
  mn_Exit = file->addAction("E&xit", this, [this] { bt_ExitClick(); });
  mn_Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  bt_Exit->nameShortcut(mn_Exit->shortcut());

  BuildProgramsMenu();

  QMenu* config = menuBar()->addMenu("&Config");
  mn_Port = config->addMenu("&Port");
  for (int port = 1; port <= kComPortCount; ++port) {
    QAction* item = mn_Port->addAction(QString::asprintf(" &%d", port));
    item->setCheckable(true);
    // A click toggles the mark; the handler sets the marks itself.
    connect(item, &QAction::triggered, this, [this, port] { mn_1Click(port); });
    mn_PortItems[port - 1] = item;
  }
  mn_Port->addSeparator();
  mn_AssignDevice = mn_Port->addAction("&Assign device...", this, [this] { mn_AssignDeviceClick(); });
  mn_Check = config->addAction("&Check configuration", this, [this] { mn_CheckClick(); });
  mn_Preview = config->addAction("Preview &output...", this, [this] { mn_PreviewClick(); });
  mn_OnAir = config->addAction("On-&air check...", this, [this] { mn_OnAirClick(); });
  mn_FromCaptures = config->addAction("Programs &from captures...", this, [this] { mn_FromCapturesClick(); });
  mn_FromCaptures->setEnabled(false);

  QMenu* help = menuBar()->addMenu("&Help");
  mn_About = help->addAction("&About", this, [this] { bt_AboutClick(); });

  ui::ReachMenuBarByKeyboard(*this);
}

void Tfrm_CfgMux::BuildProgramsMenu() {
  mn_Programs = menuBar()->addMenu("&Programs");
  mn_Add = ui::ButtonAction(*bt_Add, "&Add", QKeySequence(Qt::CTRL | Qt::Key_N), *this);
  mn_Edit = ui::ButtonAction(*bt_Edit, "&Edit...", QKeySequence(Qt::Key_Return), *this);
  mn_Delete = ui::ButtonAction(*bt_Delete, "&Delete", QKeySequence::Delete, *this);
  mn_Clear = ui::ButtonAction(*bt_Clear, "&Clear...", QKeySequence(), *this);
  mn_Ghost = ui::ButtonAction(*bt_Ghost, "&Ghost...", QKeySequence(), *this);
  mn_Programs->addActions({mn_Add, mn_Edit, mn_Delete, mn_Clear, mn_Ghost});
  // Return and Delete belong to the list: in the name field Return adds and Delete deletes a character.
  mn_Edit->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  for (QAction* action : {mn_Edit, mn_Delete}) {
    action->setShortcutContext(Qt::WidgetShortcut);
    lst_Prog->addAction(action);
  }
}

void Tfrm_CfgMux::SetTabOrder() {
  // Panel by panel; inside each, left to right and top to bottom.
  ui::SetTabOrder({bt_Connect, bt_Disconnect, bt_About, bt_Exit,
                   txt_NetName, rdg_Mode->button(kModeByte), rdg_Mode->button(kModePack), txt_BitRate, txt_TSID,
                   txt_NameProg, bt_Add, lst_Prog, bt_Edit, bt_Open, bt_Delete, bt_Save, bt_Clear, bt_Get, bt_Ghost,
                   bt_Send});
}

void Tfrm_CfgMux::DescribeStatusBar() {
  GreenLed->setAccessibleName("Connected");
  GreenLed->setAccessibleDescription("Connection light: green while connected");
  RedLed->setAccessibleName("Disconnected");
  RedLed->setAccessibleDescription("Connection light: red while disconnected");
  lbl_Timer->setAccessibleName("Clock");
  lbl_Timer->setAccessibleDescription("Time of day");
}

bool Tfrm_CfgMux::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QMainWindow::event(e);
}

void Tfrm_CfgMux::ShowPortLabel(const char* format) {
  lbl_PortSerial->setText(QString::asprintf(format, static_cast<int>(comPort_)));
  lbl_PortSerial->setToolTip(comPort_ == kNoPortChosen ? kChoosePortHint : QString());
}

void Tfrm_CfgMux::FormActivate() {
  const std::optional<int16_t> port = ReadPortFile(paths_.portFile);
  if (!port) {
    comPort_ = 0;
    return;
  }
  comPort_ = *port;
  if (comPort_ >= 1 && comPort_ <= kComPortCount) mn_PortItems[comPort_ - 1]->setChecked(true);
  ShowPortLabel(" %d ");
}

void Tfrm_CfgMux::mn_1Click(int port) {
  for (QAction* item : mn_PortItems) item->setChecked(false);
  mn_PortItems[port - 1]->setChecked(true);
  comPort_ = 0;
  for (int i = 0; i < kComPortCount && comPort_ == 0; ++i)
    if (mn_PortItems[i]->isChecked()) comPort_ = static_cast<int16_t>(i + 1);
  ShowPortLabel(" %d");
  WritePortFile(paths_.portFile, comPort_);  // a port file that cannot be written is ignored
}

void Tfrm_CfgMux::mn_AssignDeviceClick() { AssignSerialDevice(this, DeviceFolder, paths_.configDir, comPort_); }

void Tfrm_CfgMux::bt_ConnectClick() {
  // Port 0 is no port: the user has not chosen one yet, so say where to.
  if (comPort_ == kNoPortChosen) {
    ui::MessageBox(kNoPortChosenMessage, ui::kAppCaption, ui::kMbExclamation);
    return;
  }
  if (!link_.Open(comPort_)) return;  // the link has shown why
  mn_Connect->setEnabled(false);
  bt_Connect->setEnabled(false);
  bt_Disconnect->setEnabled(true);
  mn_Disconnect->setEnabled(true);
  mn_Compare->setEnabled(true);
  mn_ImportJson->setEnabled(true);
  mn_FromCaptures->setEnabled(true);
  for (QWidget* control : std::initializer_list<QWidget*>{bt_Add, bt_Get, bt_Open, bt_Ghost, txt_NameProg,
                                                          txt_NetName, txt_TSID, txt_BitRate})
    control->setEnabled(true);
  // After a lost link the record is still there: what could be saved or sent then can be again,
  // and the list buttons work on the lines the list kept.
  SetListButtons(lst_Prog->count() > 0);
  bt_Save->setEnabled(saveBeforeLoss_);
  bt_Send->setEnabled(sendBeforeLoss_);
  saveBeforeLoss_ = sendBeforeLoss_ = false;
  RedLed->hide();
  lbl_Status->setText("Connected!");
  mn_Port->menuAction()->setEnabled(false);
  if (std::optional<QString> file = std::exchange(fileAtFirstConnect_, std::nullopt)) OpenMuxFile(*file);
}

void Tfrm_CfgMux::bt_DisconnectClick() {
  if (link_.IsConnected()) link_.Close();
  lst_Prog->clear();
  openedFile_.clear();
  MuxConfig& cfg = record_;
  cfg.A.ProgramCount = 0;
  cfg.A.TransportStreamId = 0;
  for (ui::Edit* edit : {txt_NameProg, txt_NetName, txt_TSID, txt_BitRate}) edit->setText(QString());
  ShowDisconnected(*this);
}

void Tfrm_CfgMux::bt_ExitClick() {
  link_.Close();
  close();
  EndProcess();
}

void Tfrm_CfgMux::bt_AboutClick() {
  auto* about = new Tfrm_About(this);
  ui::ShowModal(*about);
  delete about;
}

void Tfrm_CfgMux::Timer1Timer() {
  const QTime now = QTime::currentTime();
  lbl_Timer->setText(QString::asprintf(" %2.2d:%2.2d:%2.2d", now.hour(), now.minute(), now.second()));
}

MainWindowAccess Tfrm_CfgMux::EditorAccess() {
  MainWindowAccess access;
  access.programNames = [this] {
    QStringList names;
    for (int i = 0; i < lst_Prog->count(); ++i) names << lst_Prog->item(i)->text();
    return names;
  };
  access.networkNameText = [this] { return txt_NetName->text(); };
  access.enableSend = [this] { bt_Send->setEnabled(true); };
  access.enableSave = [this] { bt_Save->setEnabled(true); };
  return access;
}
