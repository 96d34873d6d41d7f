#pragma once
// The main window: tool bar, the output panel, the program list panel, menu and status bar;
// connecting to the device, the port choice, the clock, Open, Save, Send and Get, the configuration
// check and the comparison with the device.
// Controls and handlers carry the names the other forms and the tests use.

#include <QMainWindow>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "config/AppPaths.h"
#include "editors/EditorHost.h"
#include "link/Ser350.h"
#include "link/SerialPort.h"
#include "shell/CaptureScan.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;

namespace ui {
class BusyDialog;
class Edit;
class Led;
class PictureButton;
class RadioGroup;
class SecondTimer;
}  // namespace ui

struct MuxConfig;
struct TransferProgress;

class Tfrm_CfgMux : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 652;
  static constexpr int kClientHeight = 463;
  static constexpr int kModeByte = 0;  // rdg_Mode items
  static constexpr int kModePack = 1;
  // What Connect says while no port has been chosen (none in the port file, or 0).
  static constexpr const char* kNoPortChosenMessage =
      "No serial port chosen. Choose one in Config > Port (Config > Port > Assign device... links a "
      "port to a serial device).";

  // The window shows and edits `record` (the process's one configuration), and hands it to the
  // dialogs it opens; it keeps its files beside `paths.exeDir` (the executable's folder).
  Tfrm_CfgMux(MuxConfig& record, const AppPaths& paths, QWidget* parent = nullptr);
  ~Tfrm_CfgMux() override;

  const AppPaths& Paths() const { return paths_; }
  int16_t ComPort() const { return comPort_; }
  // The window's link to the device, open while it shows itself connected.
  SerialLink& Link() { return link_; }
  // What the program and ghost editors reach of this window.
  MainWindowAccess EditorAccess();

  // How Exit ends the process (at once, exit code 0); tests replace it.
  std::function<void()> EndProcess;
  // How Programs from captures scans the captures chosen; tests replace it.
  CaptureScanner ScanInputCaptures = ScanCaptures;
  // Where Assign device looks for serial devices; tests replace it.
  std::filesystem::path DeviceFolder = "/dev";

  // Start-up, connection, port, clock, About, Exit.
  void FormActivate();
  void bt_ConnectClick();
  void bt_DisconnectClick();
  void bt_ExitClick();
  void bt_AboutClick();
  void mn_1Click(int port);
  void mn_AssignDeviceClick();
  void Timer1Timer();

  // Output panel. txt_BitRateExit returns false when it refused the rate (record unchanged).
  bool txt_BitRateExit();
  void txt_TSIDExit();
  void txt_NetNameExit();

  // Program list panel.
  void bt_AddClick();
  void txt_NameProgKeyPress(char16_t& key);
  void lst_ProgClick();
  void bt_EditClick();
  void bt_GhostClick();
  void bt_DeleteClick();
  void bt_ClearClick();

  // Files and device.
  void bt_OpenClick();
  // Open of a named file, without the chooser.
  void OpenMuxFile(const QString& path);
  // The file named on the command line: Open works only while connected, so the first Connect
  // that succeeds opens it.
  void OpenAtFirstConnect(const QString& path) { fileAtFirstConnect_ = path; }
  void bt_SaveClick();
  // The configuration as a JSON document: Export writes what Save would; Import replaces the
  // window's configuration as Open does, or changes nothing and lists every problem.
  void mn_ExportJsonClick();
  void mn_ImportJsonClick();
  void bt_SendClick();
  void bt_GetClick();

  // Check and compare: the findings of the window's configuration, and its differences from the
  // device's, read into a scratch record.
  void mn_CheckClick();
  void mn_CompareClick();
  // The tables the next Send would load, written as a transport stream for analysers.
  void mn_ExportTablesClick();
  // The output stream the configuration would put on air, made from captures of its inputs.
  void mn_PreviewClick();
  // The output on air, from a capture of it or the network, checked against the configuration as
  // Send would take it.
  void mn_OnAirClick();
  // Programs from the services a scan of input captures finds, committed as the program editor does.
  void mn_FromCapturesClick();

  // Tool bar.
  QFrame* grp_Toolbar;
  ui::PictureButton* bt_Connect;
  ui::PictureButton* bt_Disconnect;
  ui::PictureButton* bt_About;
  ui::PictureButton* bt_Exit;
  QLabel* img_Product;  // the picture at the right end, without action

  // Output panel.
  QGroupBox* grp_Nit;
  QLabel* lbl_NetName;
  ui::Edit* txt_NetName;
  ui::RadioGroup* rdg_Mode;
  QLabel* lbl_BitRate;
  ui::Edit* txt_BitRate;
  QLabel* lbl_Bps;
  QLabel* lbl_TSID;
  ui::Edit* txt_TSID;
  QLabel* lbl_Dec;
  ui::PictureButton* bt_Corvane;

  // Program list panel.
  QGroupBox* grp_Program;
  QLabel* lbl_NameProg;
  ui::Edit* txt_NameProg;
  QLabel* lbl_Programs;
  QListWidget* lst_Prog;
  ui::PictureButton* bt_Add;
  ui::PictureButton* bt_Edit;
  ui::PictureButton* bt_Delete;
  ui::PictureButton* bt_Clear;
  ui::PictureButton* bt_Ghost;
  ui::PictureButton* bt_Open;
  ui::PictureButton* bt_Save;
  ui::PictureButton* bt_Get;
  ui::PictureButton* bt_Send;

  // Status bar.
  QFrame* grp_Conexao;
  ui::Led* GreenLed;
  ui::Led* RedLed;
  QLabel* lbl_Status;
  QFrame* grp_PortSerial;
  QLabel* lbl_Port;
  QLabel* lbl_PortSerial;
  QFrame* grp_Corvane;
  QLabel* lbl_Corvane;
  QFrame* grp_Timer;
  QLabel* lbl_Timer;
  ui::SecondTimer* Timer1;

  // Menu.
  QAction* mn_Connect;
  QAction* mn_Disconnect;
  // The program list panel's file and device commands, each offered while its button is.
  QAction* mn_Open;
  QAction* mn_Save;
  QAction* mn_Get;
  QAction* mn_Send;
  QAction* mn_ExportJson;
  QAction* mn_ImportJson;  // enabled while connected, as Open
  QAction* mn_Compare;     // enabled while connected
  QAction* mn_ExportTables;
  QAction* mn_Exit;
  QMenu* mn_Port;
  QAction* mn_PortItems[kComPortCount];
  QAction* mn_AssignDevice;  // in the Port menu, below its nine items
  QAction* mn_Check;
  QAction* mn_Preview;
  QAction* mn_OnAir;
  QAction* mn_FromCaptures;  // enabled while connected, as Open
  QAction* mn_About;
  // The Programs menu: the program list's commands, each offered while its button is. Edit also
  // runs with Return and Delete with the Delete key, where the list has the focus.
  QMenu* mn_Programs;
  QAction* mn_Add;
  QAction* mn_Edit;
  QAction* mn_Delete;
  QAction* mn_Clear;
  QAction* mn_Ghost;

 protected:
  bool event(QEvent* event) override;

 private:
  void BuildToolbar(QWidget* client);
  void BuildOutputPanel(QWidget* client);
  void BuildProgramPanel(QWidget* client);
  void BuildStatusBar(QWidget* client);
  void BuildMenu();
  void BuildProgramsMenu();
  // Tab visits the window's controls in reading order, panel by panel.
  void SetTabOrder();
  void DescribeStatusBar();  // what a screen reader says of the lights and the clock

  int SelectedLine() const;  // -1 when no line of lst_Prog is selected
  void DeselectList();
  // The stored program the line names, found by name; none when no program carries it or another
  // line carries the same name.
  std::optional<int16_t> ProgramOfLine(int line) const;
  void SetListButtons(bool enabled);  // bt_Edit, bt_Delete, bt_Clear
  // Open's two halves: the fields, list and buttons emptied, then filled from the record.
  void ClearRecordView();
  void ShowRecordView();
  // The record with the transport stream id and bit-rate fields taken over, as Save writes it.
  MuxConfig RecordAsSaved() const;
  // The name the save choosers suggest, without extension: the opened or saved file's, else the
  // network name.
  QString FileNameBase() const;
  void FillListFromRecord();
  // After a commit outside the program editor: the name's line (added when no line carries it) and
  // the buttons, as Add and the editor's Exit leave them.
  void ShowProgramCommitted(const std::string& name);
  void ShowBitRateRange();  // the refusal of a rate outside the range of the selected mode
  // True when the bit-rate field holds a rate it refuses in the selected mode (empty or 0: none).
  bool BitRateFieldRefuses() const;
  // The output fields as Send takes them, into `cfg`: the bit rate with its pacing when the field
  // holds a rate Send accepts, and the transport stream id. For a copy; the record is left alone.
  void TakeOutputFields(MuxConfig& cfg) const;
  void ShowPortLabel(const char* format);
  // Runs `work` with a modal progress window; `work` gets the progress callback to pass down.
  void RunWithProgress(const QString& title,
                       const std::function<void(const std::function<void(const TransferProgress&)>&)>& work);

  MuxConfig& record_;
  AppPaths paths_;
  QString openedFile_;  // the .MUX file opened or saved last; empty after Disconnect
  int16_t comPort_ = 0;
  SerialLink link_;
  // Save and Send as a lost link left them (the record stays), for the next Connect to give back;
  // Disconnect empties the record, so nothing is given back after it.
  bool saveBeforeLoss_ = false;
  bool sendBeforeLoss_ = false;
  std::optional<QString> fileAtFirstConnect_;
};

// The instance in use (the other forms reach the main window through it); null while none exists.
extern Tfrm_CfgMux* frm_CfgMux;
