// The controller's main window: the page control with the G-code, Work,
// Joystick, Setup and Help tabs and a hidden tab, the Z gauge and the status
// line. The window creates its controls, wires them to its handlers and
// keeps the life cycle of the program: start-up (folders, captions, setup
// tables, settings, help text, the board probe), shutdown (what is saved,
// how the board and the worker are left) and the board commands of a tab
// change. The logic of a run, a load and the setup tables lives in their own
// units; the handlers here only pass the window's controls to them.
//
// Contract: GUI thread only. The window binds the core's host hooks at its
// creation and unbinds them when it goes.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "cncglobals.h"
#include "handjog.h"
#include "helptext.h"
#include "mcodes.h"
#include "pause.h"
#include "run.h"
#include "session.h"
#include "windowstate.h"

class QAction;
class QCloseEvent;
class QShowEvent;
class QCheckBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace cnc {
class TCanvasPanel;
class TMyThread;
}

namespace qtc {
class TCalcEdit;
}

namespace cncctl {

using cnc::TCanvasPanel;
class TindGnouMeter;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // Creates the controls, then runs the start-up (FormCreate) before the
  // window is shown. `programDir` is the folder whose gcode/ and ust/ the
  // program uses: the executable's folder in the program, a scratch folder
  // in tests.
  explicit TForm1(const QString& programDir = QCoreApplication::applicationDirPath(), QWidget* parent = nullptr);
  // Runs the shutdown (FormDestroy) once, if it has not run yet.
  ~TForm1() override;

  // Closing the window while a program runs ends the run: the machine is
  // stopped and the run unwinds; the shutdown follows when the window goes.
  void closeEvent(QCloseEvent* event) override;
  // The first show lays the panels out: with no program loaded yet, the
  // table view is fitted again to the preview panel's real size.
  void showEvent(QShowEvent* event) override;

  // ---- Page control and the window's frame --------------------------------
  QTabWidget* pc1 = nullptr;
  QWidget* tsPrev = nullptr;     // G-code
  QWidget* tsWork = nullptr;     // Work
  QWidget* tsJoy = nullptr;      // Joystick
  QWidget* tsSetup = nullptr;    // Setup
  QWidget* tHelp = nullptr;      // Help
  QWidget* TabSheet1 = nullptr;  // hidden: spindle command grid, session grid
  QFrame* Panel10 = nullptr;     // right: the Z gauge
  TindGnouMeter* zMeter = nullptr;
  QLineEdit* Edit4 = nullptr;    // status line
  QFileDialog* OpenDialog1 = nullptr;

  QTimer* Timer1 = nullptr;      // 100 ms one-shot: session restore
  QTimer* TimerDelay = nullptr;  // 100 ms one-shot: deferred redraw
  QTimer* TimerUSB = nullptr;    // 200 ms: position display, end-switch alarm
  QTimer* TimerSP = nullptr;     // 100 ms one-shot: work view repaint
  QTimer* TimerAnime = nullptr;  // 10 ms: preview animation
  QTimer* TimerJoy = nullptr;    // 30 ms: mouse joystick

  // ---- G-code tab -------------------------------------------------------
  QListView* lb1 = nullptr;
  TCanvasPanel* P1 = nullptr;      // preview panel
  TCanvasPanel* Image1 = nullptr;  // image over P1: mouse and picture
  QFrame* pSession = nullptr;      // offer to resume, hidden
  QLabel* lSession = nullptr;
  QPushButton* bLoad1 = nullptr;
  QPushButton* bLoad2 = nullptr;
  QPushButton* bLoad = nullptr;
  QPushButton* bAnimate = nullptr;
  QPushButton* bStop0 = nullptr;
  QGroupBox* GroupBox4 = nullptr;  // frame of sgTime0
  QTableWidget* sgTime0 = nullptr;
  QGroupBox* GroupBox3 = nullptr;  // frame of sgXYZ0
  QTableWidget* sgXYZ0 = nullptr;

  // ---- Work tab -----------------------------------------------------------
  QListView* lb2 = nullptr;
  QPushButton* bGo = nullptr;
  QPushButton* bPause = nullptr;
  QPushButton* bOption = nullptr;
  QLabel* lFill = nullptr;     // "F0"
  QLabel* lSpindel = nullptr;  // "S0"
  QLabel* lCool = nullptr;     // "M9"
  QLabel* imSP3 = nullptr;
  QLabel* imSP4 = nullptr;
  QLabel* imSP5 = nullptr;
  QLabel* ImCool = nullptr;
  QLabel* ImG40 = nullptr;
  QLabel* ImG41 = nullptr;
  QLabel* imG42 = nullptr;
  TCanvasPanel* P2 = nullptr;  // work view
  QFrame* GbCorrZ = nullptr;   // pause panel
  QLabel* lCorrZTitle = nullptr;
  QPushButton* bUp1mm = nullptr;
  QLabel* lUp1mm = nullptr;
  QPushButton* bResume = nullptr;
  QLabel* lResume = nullptr;
  QPushButton* bSession = nullptr;
  QLabel* lSessionOut = nullptr;
  QPushButton* bSession1 = nullptr;
  QLabel* lSession1 = nullptr;
  QLabel* lCorr = nullptr;
  qtc::TCalcEdit* EX = nullptr;
  qtc::TCalcEdit* EY = nullptr;
  qtc::TCalcEdit* EZ = nullptr;
  QPushButton* bCorrCoord = nullptr;
  TCanvasPanel* PStopSession = nullptr;  // "Подготовка к останову", hidden
  QLabel* PRazgon = nullptr;             // spindle spin-up notice, hidden
  QFrame* gbOptions = nullptr;           // options panel, hidden
  QSlider* tbFors = nullptr;             // feed override, percent
  TCanvasPanel* Panel11 = nullptr;
  QLabel* Label11 = nullptr;  // "100%"
  QLabel* Label12 = nullptr;  // "Форсаж"
  QLabel* Label5 = nullptr;   // "Норма = 100"
  QLabel* Label13 = nullptr;  // override hint
  QPushButton* BitBtn1 = nullptr;
  QCheckBox* chbspon = nullptr;
  TCanvasPanel* PFors = nullptr;  // override badge, hidden
  QGroupBox* GroupBox1 = nullptr;  // frame of sgTime
  QTableWidget* sgTime = nullptr;
  QGroupBox* GroupBox2 = nullptr;  // frame of sgXYZ
  QTableWidget* sgXYZ = nullptr;
  QLineEdit* Edit1 = nullptr;  // hidden: step residue X
  QLineEdit* Edit2 = nullptr;  // hidden: step residue Y
  QLineEdit* Edit6 = nullptr;  // hidden: step residue Z

  // ---- Joystick tab -------------------------------------------------------
  QLabel* lMousec = nullptr;
  QToolButton* sbReal = nullptr;
  QToolButton* sbCoarse = nullptr;
  QToolButton* sbFine = nullptr;
  QToolButton* sbDigital = nullptr;
  TCanvasPanel* p3 = nullptr;          // map panel
  TCanvasPanel* Image2 = nullptr;      // map mouse surface
  TCanvasPanel* imAxisXY = nullptr;    // joystick picture, hidden
  TCanvasPanel* imTargetXY = nullptr;  // target picture, hidden
  QFrame* pZ = nullptr;                // Z panel
  QPushButton* bgotoW = nullptr;
  QPushButton* bgotoWZ = nullptr;
  TCanvasPanel* imReal = nullptr;
  TCanvasPanel* imAxisZ = nullptr;
  TCanvasPanel* imTargetZ = nullptr;
  QPushButton* bJoyStop = nullptr;
  QFrame* gbJoy = nullptr;  // arrow panel, hidden
  QPushButton* bXup = nullptr;
  QPushButton* bXDown = nullptr;
  QPushButton* bYUp = nullptr;
  QPushButton* bYdown = nullptr;
  QPushButton* BzUp = nullptr;
  QPushButton* bZdown = nullptr;
  QPushButton* bYUp1 = nullptr;
  QPushButton* bYUp3 = nullptr;
  QSlider* tb1 = nullptr;
  QSlider* tb001 = nullptr;
  qtc::TCalcEdit* eS = nullptr;
  QLabel* lArrStep1 = nullptr;
  QLabel* lArrStep2 = nullptr;
  QFrame* Panel8 = nullptr;  // spindle buttons
  QLabel* lJoysp = nullptr;
  QSpinBox* udSP = nullptr;
  QLineEdit* Edit3 = nullptr;  // udSP's own edit
  QPushButton* bSetSP = nullptr;
  QPushButton* bSetSP1 = nullptr;
  QPushButton* bSetSP3 = nullptr;
  QFrame* Panel13 = nullptr;  // jog speed
  QSlider* tbSpeed = nullptr;
  QLabel* lmms = nullptr;
  QLabel* lmms1 = nullptr;
  QGroupBox* GroupBox15 = nullptr;  // frame of sgXYZJoy
  QTableWidget* sgXYZJoy = nullptr;
  QLabel* lPosIs = nullptr;
  QFrame* Panel15 = nullptr;  // reference buttons
  QPushButton* bOrigin = nullptr;
  QPushButton* bOriginZ = nullptr;
  QPushButton* bMax = nullptr;
  QPushButton* bMax1 = nullptr;
  QPushButton* bMin = nullptr;
  QPushButton* bMax2 = nullptr;
  QPushButton* bFix = nullptr;
  QSpinBox* udFix = nullptr;
  QLineEdit* Edit8 = nullptr;  // udFix's own edit, read-only
  QMenu* PMMax = nullptr;
  QAction* miRight = nullptr;
  QAction* miFar = nullptr;
  QAction* miTop = nullptr;
  QMenu* PMMin = nullptr;
  QAction* mLeft = nullptr;
  QAction* mNear = nullptr;
  QAction* mBot = nullptr;

  // ---- Setup tab ----------------------------------------------------------
  QLabel* Lhelp = nullptr;
  QLabel* Label7 = nullptr;  // title of sgUst
  QTableWidget* sgUst = nullptr;
  QLabel* Label4 = nullptr;  // title of sgSpindel
  QTableWidget* sgSpindel = nullptr;
  QLabel* Label14 = nullptr;  // note on the spindle's RS-485 set-up
  QLabel* Label15 = nullptr;  // title of sgSignals and sgInput
  QTableWidget* sgSignals = nullptr;
  QTableWidget* sgInput = nullptr;
  QLabel* lReserve1 = nullptr;
  QPushButton* bApply = nullptr;
  QPushButton* bCancel = nullptr;
  QLabel* lReserve = nullptr;
  QPushButton* bsaveRes = nullptr;
  QPushButton* bLoadRes = nullptr;

  // ---- Help tab and hidden tab -------------------------------------------
  QPlainTextEdit* MemoHelp = nullptr;
  QTableWidget* sg1 = nullptr;      // spindle command table
  QTableWidget* sgState = nullptr;  // session grid

  // ---- Life cycle and tabs ------------------------------------------------
  void FormCreate();
  void FormDestroy();
  // Before a tab change. Leaving Joystick stops a jog; leaving it or Work
  // waits for the board to stand; `allowChange` is cleared when it does
  // not, and the tab is kept.
  void pc1Changing(bool& allowChange);
  void pc1Change();
  void TimerDelayTimer();
  void Timer1Timer();
  // Redraws the preview image and copies it onto P1.
  void RedrawPreview(bool full);
  // Writes the session file; false when that failed (the exit names it).
  bool SaveStateFile();
  // Reads the session file into sgState and takes back the window size,
  // the stop and start points, the feed override and the reminder setting;
  // *loaded says whether the file was read.
  TSessionRead LoadStateFile(bool* loaded = nullptr);
  // The session grid holds a window size (read at start or written before).
  bool SessionSizeLoaded() const;
  // Cells of the session grid.
  void SetStateFileName(const QString& text);
  QString GetStateFileName() const;
  void SetStateStopLine(const QString& text);
  QString GetStateStopLine() const;
  void SetStateZSensor(const QString& text);
  QString GetStateZSensor() const;
  // Start-up: the remembered program again, and the offer to resume it.
  void RestoreSession();
  // The program named in the session file.
  QString LastFileName;

  // Sets the built-in captions and reads the three title files; false, after
  // a message naming the file, when a title file cannot be read.
  bool SetCaptions();
  // Applies the four setup tables (the Setup tab's logic) and shows what
  // the apply hands back; false when it was refused.
  bool ApplySetupTables();

  // Where the start-up stopped: each flag says that its step ran, so the
  // shutdown writes back only what was read.
  bool StartupComplete() const { return startupComplete_; }
  bool PositionTaken() const { return positionTaken_; }
  bool HelpLoaded() const { return helpLoaded_; }
  // Set by the session restore once the session file was read (or found
  // missing): only then does the exit write the session.
  bool SessionLoaded = false;

  // The page shown before the change that is running now.
  QWidget* ActivePage() const { return activePage_; }

 private:
  void CreateControls();
  void CreatePrevTab();
  void CreateWorkTab();
  void CreateJoyTab();
  void CreateSetupTab();
  void CreateHelpTab();
  void CreateHiddenTab();
  void BindHooks();
  void OnCurrentChanged(int index);
  // Shows `page` without running a tab change.
  void ShowPageQuietly(QWidget* page);
  bool LoadHelp();
  bool SaveHelp();
  // Reads the board's counters once it is idle (demonstration mode: the
  // simulated counters) into PosSteps and CurPos; false when it still moved
  // at the end of the wait.
  bool ReadIdlePosition();
  // The saved position becomes the machine's: CurPos, the step counters
  // and the interpreter's start; the exit writes the position back.
  void TakeOverPosition(const cnc::TPosition& pos);

  QString programDir_;
  QWidget* activePage_ = nullptr;
  bool startupComplete_ = false;
  bool positionTaken_ = false;
  bool helpLoaded_ = false;
  THelpText helpReadAs_;  // the help file's encoding and line ends
  bool destroyed_ = false;
  bool shown_ = false;
  // What the status line said before the board's silence replaced it.
  QString textBeforeSilence_;
  void TellPressDropped();
  // The postpone read the machine's position before its reset: the exit
  // keeps it rather than read the counters again.
  bool positionHeld_ = false;
  // A refused tab change is putting the page left back.
  bool keepingTab_ = false;
  // While a tab change waits for the board: the tab last asked for.
  QWidget* tabAsked_ = nullptr;
  // Runs under way in the Go handler (a resumed job nests one in another).
  int32_t runDepth_ = 0;
  // The panel a DrawFor draws for; nullptr: P1.
  const QWidget* drawPanel_ = nullptr;
  // P2's height WorkBmp is drawn for; 0 before it is known.
  int workBmpHeight_ = 0;

 public:
  // Program run (mainwindow_run.cpp)
  void bGoClick();
  int32_t LoadSpindel();
  // The Work tab's controls as the run and the block M codes see them (the
  // resume and the postpone carry out M codes too).
  TRunView RunView();
  TMCodeView MCodeView();

  // Program loading (mainwindow_load.cpp)
  void bLoadClick();
  // What bLoadClick does with the chosen file: loads it and, when it was
  // accepted, makes it the program of both tabs and of the next start.
  // False when the file was refused.
  bool LoadChosenFile(const QString& path);

  // Pause, resume, postpone and the session (mainwindow_pause.cpp)
  void bPauseClick();
  void bResumeClick();
  void bSessionClick();
  void bSession1Click();
  void bResetClick();
  void PStopSessionClick();
  void bLoad1Click();
  void bLoad2Click();
  TPauseView PauseView();
  // A run or a pause holds the tab bar hidden: no tab change then.
  bool TabsLocked() const;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void WirePauseControls();

  // Setup tables (mainwindow_setup.cpp)
  void bApplyClick();
  void bCancelClick();
  void bsaveResClick();
  void bLoadResClick();
  // Hints of the Setup tab: the cell about to be selected.
  void sgUstBeforeSelection(int aCol, int aRow);
  void sgSpindelBeforeSelection(int aCol, int aRow);
  void sgSignalsBeforeSelection(int aCol, int aRow);
  void sgInputBeforeSelection(int aCol, int aRow);
  void sgInputGetCellHint(int aCol, int aRow, QString& hintText);
  // Tooltips of the input grid's cells (sgInputGetCellHint) and the "0"/"1"
  // pick lists of the signal grids' Active column; the layout calls it
  // once, after the grids exist.
  void WireSetupTab();

  // Preview, work view and animation (mainwindow_preview.cpp)
  void Image1MouseDown(Qt::MouseButton button, int x, int y);
  void Image1MouseMove(Qt::MouseButtons buttons, int x, int y);
  void Image1MouseUp();
  void Image1MouseLeave();
  void Image1MouseWheel(int wheelDelta, int x, int y);
  void P2MouseDown(Qt::MouseButton button, int x, int y);
  void P2MouseMove(Qt::MouseButtons buttons, int x, int y);
  void P2MouseUp();
  void P2MouseWheel(int wheelDelta, int x, int y);
  void P1Resize();
  void P2Resize();
  void p3Resize();
  void lb1Click();
  void lb1Enter();
  void bAnimateClick();
  void bStop0Click();
  void TimerAnimeTimer();
  void TimerSPTimer();
  void sgXYZ0Click();
  // A program runs or is paused (the pause button or the pause panel shows):
  // the views then leave the run's state and the work image alone.
  bool RunBusy() const;
  // The height the drawing flips Y against (the core's panel-height hook):
  // that of the panel the view being drawn is shown on, P1 (the preview and
  // the map) unless DrawFor says otherwise.
  int32_t DrawPanelHeight() const;
  // Runs draw() with the drawing flipped against `panel`'s height.
  template <typename Fn>
  void DrawFor(const QWidget* panel, Fn&& draw) {
    const QWidget* was = drawPanel_;
    drawPanel_ = panel;
    std::forward<Fn>(draw)();
    drawPanel_ = was;
  }
  // The work image moved with P2's bottom edge to the panel's present
  // height, if it changed since the image was drawn.
  void KeepWorkBmpOnPanel();
  // The preview as the work view shows it becomes the work image and is
  // shown on P2.
  void ShowPreviewOnWork();
  // Connects the panels, the listing, the buttons and the timers of the
  // preview; the layout calls it once, after the controls exist.
  void WirePreview();

  // Reference points and table limits (mainwindow_refs.cpp)
  // One table limit (axis 1..3, row 1 maximum, 2 minimum) from CurPos: the
  // cell, the machine table's files and Ust, then the map; moves nothing.
  void SetTableLimit(int axis, int row);
  // In the Map mouse mode the map shows the tables and points just changed.
  void MapRefresh();
  // The target column of sgXYZJoy is emptied.
  void ClearTarget();
  // The reference buttons: each rewrites the machine table from CurPos,
  // saves and applies it; the origins also set the board's counters.
  void bOriginClick();
  void bOriginZClick();
  void bMaxClick();
  void bMinClick();
  void bMax1Click();
  void bMax2Click();
  void bFixClick();
  // Jogs to X 0, Y 0 at the present height.
  void bgotoWClick();
  // Connects the reference buttons, their popup menus and bgotoW; the
  // layout calls it once, after the controls exist.
  void WireRefs();

  // Status display and end-switch alarm (mainwindow_status.cpp)
  // Every 200 ms on the Work and Joystick tabs: the position from the
  // board's counters into the grids, the gauge and the traces, then the
  // alarm dialog when a switch input is triggered.
  void TimerUSBTimer();
  void WireStatus();
  // Spindle buttons, feed override, options, jog speed and the Z-zero search
  // (mainwindow_spindle.cpp)
  void bSetSPClick();
  void bSetSP1Click();
  void bSetSP3Click();
  void tbForsChange();
  void Panel11Click();
  void bOptionClick();
  void tbSpeedChange();
  void bgotoWZClick();
  void WireHandControls();

 public:
  // Mouse joystick and map (mainwindow_map.cpp)
  // Lays the Joystick tab out for the mode button that is down.
  void SetMouseMode();
  void sbRealClick();
  void sbCoarseClick();
  void sbFineClick();
  void sbDigitalClick();
  void sbCoarseMouseLeave();
  void Image2MouseDown(Qt::MouseButton button, int x, int y);
  void Image2MouseMove(Qt::MouseButtons buttons, int x, int y);
  void Image2MouseUp(int x, int y);
  void Image2MouseLeave();
  void Image2MouseWheel(int wheelDelta, int x, int y);
  void imRealMouseDown(int y);
  void imRealMouseMove(int y);
  void imTargetXYMouseDown(int x, int y);
  void imTargetXYMouseMove(int x, int y);
  void imTargetZMouseDown(int y);
  void imTargetZMouseMove(int y);
  void imAxisXYMouseDown(int x, int y);
  void imAxisXYMouseMove(int x, int y);
  void imAxisXYMouseUp();
  void imAxisZMouseDown(int y);
  void imAxisZMouseMove(int y);
  void imAxisZMouseUp();
  void TimerJoyTimer();
  // JogMove for a click: a board that stops taking the jog's packets no
  // longer holds the handler; the jog is stopped and the status line says
  // why (false then).
  bool BoundedJogMove(double dxMm, double dyMm, double dzMm);
  // Connects the mode buttons, the map and the pictures and TimerJoy; the
  // layout calls it once, after the controls exist.
  void WireMap();

 public:
  // Button and keyboard jogging, the pause panel's lift and corrections (mainwindow_jog.cpp)
  // The arrow buttons: a click shows the target a further click would reach
  // and jogs one JogStep; hovering shows the target of the coming click;
  // leaving any of them shows the current position again.
  void bXupClick();
  void bXDownClick();
  void bYUpClick();
  void bYdownClick();
  void BzUpClick();
  void bZdownClick();
  void bXupMouseEnter();
  void bXDownMouseEnter();
  void bYUpMouseEnter();
  void bYdownMouseEnter();
  void BzUpMouseEnter();
  void bZdownMouseEnter();
  void bYUpMouseLeave();
  void bJoyStopClick();
  void tb1Change();
  void eSAcceptValue(double& value, bool& accept);
  // The window's key preview: every key of the window before its control.
  void FormKeyDown(int key, Qt::KeyboardModifiers shift);
  void FormKeyUp(int key, Qt::KeyboardModifiers shift);
  void bUp1mmClick();
  void EXAcceptValue(double& value, bool& accept);
  void EYAcceptValue(double& value, bool& accept);
  void EZAcceptValue(double& value, bool& accept);
  void bCorrCoordClick();
  TJogKeysView JogKeysView();
  void WireJog();
  // The jogs the operator holds end (the joystick pictures, a key jog):
  // their release may no longer reach the window.
  void EndHeldJogs();
  // Every jog ends: the held ones, and a jog planned on the PC that is
  // still being streamed or run by the board (a map, picture or arrow
  // click), whose rest is dropped.
  void StopJogs();

 private:
  void SelectListingLine(int32_t line);
  void DrawCrosshair(int x, int y);
};


// A control's own visibility flag, whatever its parents show: a control on
// a tab that is not showing still counts as visible.
bool IsShown(const QWidget* w);

// The hover marks of the preview and the map, drawn into the panel's
// picture: the grey cross through (x, y) across the whole panel, and a
// limit warning above the mouse point (nothing for an empty text).
void DrawCross(TCanvasPanel* panel, int x, int y);
void DrawHoverWarning(TCanvasPanel* panel, int x, int y, const std::string& warning);

// The mouse handlers of a picture control (Image1, Image2), which take the
// point in the pixels of the panel the control lies on (P1, p3): there the
// picture, its cross and its read-out are drawn, and the panel's frame puts
// the control a pixel or so inside.
struct TPanelMouse {
  std::function<void(Qt::MouseButton, int x, int y)> Down;
  std::function<void(Qt::MouseButtons, int x, int y)> Move;
  std::function<void(int x, int y)> Up;
  std::function<void(int wheelDelta, int x, int y)> Wheel;
};
void WireInPanelPixels(QObject* receiver, TCanvasPanel* picture, const QWidget* panel, const TPanelMouse& mouse);

}  // namespace cncctl
