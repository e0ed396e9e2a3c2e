// The main window's life cycle: start-up, shutdown, tab changes and the
// deferred redraw, the captions, and the host hooks the core calls.
#include "mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <clocale>

#include "atomicfile.h"
#include "board.h"
#include "canvaspanel.h"
#include "captions.h"
#include "ctlglobals.h"
#include "ctltexts.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "helptext.h"
#include "msgbox.h"
#include "notices.h"
#include "qnumtext.h"
#include "portring.h"
#include "preview.h"
#include "qtext.h"
#include "run.h"
#include "savefile.h"
#include "settings.h"
#include "alarmdialog.h"
#include "usblink.h"

namespace cncctl {

TWindowState WindowState;

namespace {

using qtc::Text;

// The board's step counters in mm.
cnc::TPositionI StepsOf(const cnc::TPosition& pos) { return cnc::PosToSteps(pos, cnc::Ust.StepsPerMm); }

// The Z gauge's range around the loaded program's depths: a little wider
// than the box so that a pointer at the box's edge stays inside the scale.
constexpr double kZMeterMarginMm = 0.0049;

// The exit's waits for a board that does not answer: the worker inside a
// transfer, then the stop, spindle and coolant off and the reset taken.
// With the close's own bound the shutdown stays within a few seconds.
constexpr int32_t kExitWorkerWaitMs = 500;
constexpr int32_t kExitConfirmWaitMs = 1500;

// The reset command, sent in the bytes of the block before it.
cnc::TFromHost ResetPatch() {
  cnc::TFromHost b;
  b[0] = cnc::kCmdReset;
  return b;
}

}  // namespace

bool IsShown(const QWidget* w) { return w && !w->isHidden(); }

TForm1::TForm1(const QString& programDir, QWidget* parent) : QWidget(parent), programDir_(programDir) {
  Form1 = this;
  CreateControls();
  FormCreate();
}

TForm1::~TForm1() {
  FormDestroy();
  cnc::Hooks = cnc::THostHooks{};
  SetDoEventsGate(nullptr);
  if (Form1 == this) Form1 = nullptr;
}

// ---- Host hooks -----------------------------------------------------------------

// Each binding looks its control up when it is called, so a hook called
// before the control exists (or after the window went) answers the default.
void TForm1::BindHooks() {
  SetDoEventsGate([] { return Form1 && Form1->pc1->currentWidget() == Form1->tsPrev; });
  cnc::Hooks.ProcessMessages = [] {
    DoEvents();
    WatchBoardLink();
  };
  cnc::Hooks.PreviewPanelHeight = [] { return Form1 ? Form1->DrawPanelHeight() : 0; };
  cnc::Hooks.ShowStepResidue = [](int axis, const std::string& text) {
    if (!Form1) return;
    QLineEdit* edit = axis == 1 ? Form1->Edit1 : axis == 2 ? Form1->Edit2 : axis == 3 ? Form1->Edit6 : nullptr;
    if (edit) edit->setText(QString::fromStdString(text));
  };
  cnc::Hooks.ZCorrectionPanelVisible = [] { return Form1 && IsShown(Form1->GbCorrZ); };
  cnc::Hooks.FineModeDown = [] { return Form1 && Form1->sbFine->isChecked(); };
  cnc::Hooks.WorkTabActive = [] { return Form1 && Form1->pc1->currentWidget() == Form1->tsWork; };
  cnc::Hooks.JoystickImageVisible = [] { return Form1 && IsShown(Form1->imAxisXY); };
  cnc::Hooks.DigitalModeDown = [] { return Form1 && Form1->sbDigital->isChecked(); };
  cnc::Hooks.JogSpeedSetting = [] { return Form1 ? static_cast<int32_t>(Form1->tbSpeed->value()) : 0; };
  cnc::Hooks.AlarmDialogVisible = [] { return Form4 && Form4->isVisible(); };
  cnc::Hooks.ShowMessage = [](const std::string& text) {
    qtc::ShowMessage(Form1, QString::fromStdString(text));
  };
  cnc::Hooks.BoardSilent = [] {
    if (!Form1) return;
    Form1->textBeforeSilence_ = Form1->Edit4->text();
    Form1->Edit4->setText(Text(texts::kBoardSilent));
  };
  // The status line goes back to what it said, unless something has
  // replaced the silence's text since.
  cnc::Hooks.BoardAnswers = [] {
    if (Form1 && Form1->Edit4->text() == Text(texts::kBoardSilent)) Form1->Edit4->setText(Form1->textBeforeSilence_);
  };
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The start-up fitted the table to the panel's size before any layout ran;
  // a hidden tab widget sizes its pages only once it is shown.
  if (!lb1->model() || lb1->model()->rowCount() == 0) cnc::FitTableView(P1->width(), P1->height());
}

// ---- Start-up ---------------------------------------------------------------------

// Start-up in the order the program has always used. A title file, a table
// or the help text that cannot be read ends it after its message: the window
// still opens, with no board probe and no timers, and the exit then writes
// back only what had been read.
void TForm1::FormCreate() {
  ProgramEnding = false;
  BindHooks();
  // The panels get their designed sizes now, as the start-up fits the
  // preview to the preview panel before the window is shown.
  if (layout()) layout()->activate();

  // Numbers in files and grids always use ".", whatever the desktop's locale.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());

  PrevBmp = QImage(2000, 2000, QImage::Format_RGB32);
  PrevBmp.fill(Qt::black);
  WorkBmp = QImage(1, 1, QImage::Format_RGB32);
  WorkBmp.fill(Qt::black);

  QString dir = QDir::cleanPath(programDir_);
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  ProgramDir = dir;
  GcodeDir = ProgramDir + Text(texts::kGcodeFolder);
  UstDir = ProgramDir + Text(texts::kUstFolder);
  OpenDialog1->setDirectory(GcodeDir);

  if (!SetCaptions()) return;
  for (QTableWidget* grid : {sgUst, sgSpindel, sgSignals, sgInput}) {
    bool loaded = false;
    EditAsGrid(grid, [&](cnc::TGridTable& g) { loaded = LoadTable(g, grid->objectName()); });
    if (!loaded) return;
  }

  setWindowTitle(windowTitle() + Text(texts::kVersionSuffix));

  const bool applied = ApplySetupTables();

  // A refused apply read no saved position (nor the steps to place it),
  // and a position cell that is no number reads 0: taking either over
  // would have the exit write it over the position the machine is at.
  std::optional<cnc::TPosition> saved;
  EditAsGrid(sgUst, [&](cnc::TGridTable& g) { saved = ReadSavedPos(g); });
  if (applied && saved) TakeOverPosition(cnc::Ust.SavedPos);
  EditAsGrid(sgXYZ0, [](cnc::TGridTable& g) { WritePosToGrid(g, 1, cnc::CurPos); });

  cnc::PanX = -20;
  cnc::PanY = -20;
  cnc::FitTableView(P1->width(), P1->height());

  Edit4->setText(Text(texts::kWheelHint));

  if (!LoadHelp()) return;

  if (cnc::USBOpen()) {
    cnc::SendSettings();
    // The reset goes out in the block the settings left in the buffer.
    cnc::SendOverLastBlock(ResetPatch(), 1);
    cnc::USBClose();
    WorkerThread = std::make_unique<cnc::TMyThread>(true);
    WorkerThread->Start();
    LoadSpindel();
  } else {
    qtc::ShowMessage(nullptr, Text(texts::kNoBoard));
  }

  zMeter->SetSignUnit(QString());
  zMeter->SetValueMax(cnc::Ust.TableMax.Z);
  zMeter->SetValueMin(cnc::Ust.TableMin.Z);

  startupComplete_ = true;
  Timer1->start();
  TimerDelay->start();
}

bool TForm1::SetCaptions() {
  pc1->setTabText(pc1->indexOf(tsPrev), Text(texts::kTabPrev));
  pc1->setTabText(pc1->indexOf(tsJoy), Text(texts::kTabJoy));
  pc1->setTabText(pc1->indexOf(tsWork), Text(texts::kTabWork));
  pc1->setTabText(pc1->indexOf(tsSetup), Text(texts::kTabSetup));
  bLoad->setText(Text(texts::kLoad));
  bAnimate->setText(Text(texts::kAnimate));
  bStop0->setText(Text(texts::kStop0));
  GroupBox4->setTitle(Text(texts::kGroupTime0));
  GroupBox3->setTitle(Text(texts::kGroupPosition));

  // A title file that cannot be read ends the captions there.
  const auto titles = [](const char* file) -> std::optional<QStringList> {
    const QString path = UstDir + Text(file);
    auto lines = ReadTextLines(path);
    if (!lines) qtc::ShowMessage(nullptr, Text(texts::kCannotRead).arg(path), qtc::TMsgKind::Critical);
    return lines;
  };
  const auto time0 = titles(texts::kTimeFile);
  if (!time0) return false;
  EditAsGrid(sgTime0, [&](cnc::TGridTable& g) { LinesToColumn(g, 0, *time0); });
  const auto position0 = titles(texts::kPositionFile);
  if (!position0) return false;
  EditAsGrid(sgXYZ0, [&](cnc::TGridTable& g) { LinesToRow(g, 0, *position0); });

  bGo->setText(Text(texts::kGo));
  bUp1mm->setText(Text(texts::kUp1mm));
  bResume->setText(Text(texts::kResume));
  bPause->setText(Text(texts::kPause));
  GroupBox1->setTitle(Text(texts::kGroupTime));
  GroupBox2->setTitle(Text(texts::kGroupPosition));
  lReserve->setText(Text(texts::kReserve));
  bsaveRes->setText(Text(texts::kSaveRes));
  bLoadRes->setText(Text(texts::kLoadRes));
  const auto time = titles(texts::kTime1File);
  if (!time) return false;
  EditAsGrid(sgTime, [&](cnc::TGridTable& g) { LinesToColumn(g, 0, *time); });
  const auto position = titles(texts::kPositionFile);
  if (!position) return false;
  EditAsGrid(sgXYZ, [&](cnc::TGridTable& g) { LinesToRow(g, 0, *position); });

  sbCoarse->setText(Text(texts::kCoarse));
  sbFine->setText(Text(texts::kFine));
  sbDigital->setText(Text(texts::kDigital));
  sbReal->setText(Text(texts::kReal));
  bOrigin->setText(Text(texts::kOrigin));
  bMax->setText(Text(texts::kMax));
  bMin->setText(Text(texts::kMin));
  bFix->setText(Text(texts::kFix));
  lMousec->setText(Text(texts::kMousec));
  lPosIs->setText(Text(texts::kPosIs));
  GroupBox15->setTitle(Text(texts::kGroupPosition));
  lJoysp->setText(Text(texts::kJoysp));
  SetCell(sgXYZJoy, 2, 0, Text(texts::kJoyTarget));
  SetCell(sgXYZJoy, 1, 0, Text(texts::kJoyHere));
  bApply->setText(Text(texts::kApply));
  Label7->setText(Text(texts::kUstTitle));
  Label4->setText(Text(texts::kSpindelTitle));
  Label15->setText(Text(texts::kSignalsTitle));
  return true;
}

// The help file keeps its encoding and line ends: it is read as UTF-8, or
// as Windows-1251 when it is not valid UTF-8, and written back only when
// the operator edited it.
bool TForm1::LoadHelp() {
  const QString path = UstDir + Text(texts::kHelpFile);
  const std::optional<std::string> bytes = cnc::ReadWholeFile(QFile::encodeName(path).toStdString());
  if (!bytes) {
    qtc::ShowMessage(nullptr, Text(texts::kCannotRead).arg(path), qtc::TMsgKind::Critical);
    return false;
  }
  helpReadAs_ = DecodeHelpText(*bytes);
  std::string text = std::move(helpReadAs_.Utf8);
  helpReadAs_.Utf8.clear();
  // A final line end closes the last line; it does not open an empty one.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  MemoHelp->setPlainText(QString::fromStdString(text));
  MemoHelp->document()->setModified(false);
  helpLoaded_ = true;
  return true;
}

bool TForm1::SaveHelp() {
  if (!MemoHelp->document()->isModified()) return true;
  const QString path = UstDir + Text(texts::kHelpFile);
  const QString text = MemoHelp->toPlainText();
  const std::string utf8 = text.isEmpty() ? std::string() : text.toStdString() + '\n';
  const std::string bytes = EncodeHelpText(utf8, helpReadAs_);
  const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return !qtc::SaveFileAtomically(path, data);
}

void TForm1::TakeOverPosition(const cnc::TPosition& pos) {
  cnc::CurPos = pos;
  cnc::PosSteps = StepsOf(cnc::CurPos);
  cnc::CountedSteps = cnc::PosSteps;
  cnc::CurrentCmd.Start = cnc::CurPos;
  positionTaken_ = true;
}

// ---- Shutdown -------------------------------------------------------------------

// Saves what the start-up read, then leaves the board and the worker. The
// machine table gets the current position only when the start-up took the
// saved position over: otherwise the position is not the machine's and the
// table on disk is the operator's. Every save is tried, whatever failed
// before it (a table column that cannot be written must not cost the
// postponed job's stop line), and one message names every file not saved
// with what it held; no failure skips the release of the board.
void TForm1::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  for (QTimer* t : {Timer1, TimerDelay, TimerUSB, TimerSP, TimerAnime, TimerJoy}) t->stop();

  QStringList unsaved;  // "path — what it held", one per file
  const auto lost = [&](const QString& path, const QString& what) {
    unsaved << path + Text(texts::kExitFileSep) + what;
  };
  if (positionTaken_) {
    // Leaving the program from Work or Joystick is leaving the tab: the
    // position kept for the next start is the one the board reached.
    if ((activePage_ == tsWork || activePage_ == tsJoy) && !positionHeld_) ReadIdlePosition();
    QStringList columns;
    EditAsGrid(sgUst, [&](cnc::TGridTable& g) {
      WriteSavedPos(g, cnc::CurPos);
      SaveTable(g, sgUst->objectName(), columns);
    });
    for (const QString& path : columns) lost(path, Text(texts::kExitPosition));
  }
  if (SessionLoaded && !SaveStateFile()) {
    lost(UstDir + QString::fromLatin1(kStateFileName),
         StopLine > 0 ? Text(texts::kExitStopLine).arg(StopLine) : Text(texts::kExitSession));
  }
  if (helpLoaded_ && !SaveHelp()) lost(UstDir + Text(texts::kHelpFile), Text(texts::kExitHelp));

  cnc::StopFlag = true;
  // The worker goes whether or not the board was opened again: it must not
  // outlive the link it polls. One inside a transfer of a board that does
  // not answer is let go: the shutdown does not wait out libusb's time-out.
  if (WorkerThread) {
    WorkerThread->Terminate();
    WorkerThread->WaitFor(kExitWorkerWaitMs);
    WorkerThread.reset();
  }
  // A drive on RS-485 does not hear the board's reset, and a job ended by
  // a stop left spindle and coolant as the program had them.
  SwitchSpindleAndCoolantOff();
  // The stop, spindle and coolant off and the reset wait in the link's
  // outbox until the board takes them; the close waits a bounded time.
  bool confirmed = true;
  if (cnc::Connected) {
    cnc::SendOverLastBlock(ResetPatch(), 1);
    confirmed = cnc::DrainOutbox(kExitConfirmWaitMs);
    cnc::USBClose();
  }
  PrevBmp = QImage();
  WorkBmp = QImage();

  // The machine may still run its buffered moves with the spindle on: the
  // operator is the only one left who can stop it.
  if (!confirmed) qtc::ShowMessage(nullptr, Text(texts::kExitNotStopped), qtc::TMsgKind::Critical);
  // Told once the board is left: the machine does not wait on the operator.
  if (!unsaved.isEmpty()) {
    qtc::ShowMessage(nullptr, Text(texts::kExitNotSaved) + QStringLiteral("\n") + unsaved.join(QLatin1Char('\n')),
                     qtc::TMsgKind::Critical);
  }
}

// ---- Tabs ---------------------------------------------------------------------------

// The page control has already switched when it tells: a change that is
// refused, or waits, puts the page left back as if it had never gone.
void TForm1::ShowPageQuietly(QWidget* page) {
  keepingTab_ = true;
  pc1->setCurrentWidget(page);
  keepingTab_ = false;
}

void TForm1::OnCurrentChanged(int) {
  if (keepingTab_) return;
  if (tabAsked_ != nullptr) {
    // A tab chosen while the last change waits for the board replaces that
    // change's; the page left stays shown meanwhile.
    tabAsked_ = pc1->currentWidget();
    ShowPageQuietly(activePage_);
    return;
  }
  tabAsked_ = pc1->currentWidget();
  bool allow = true;
  pc1Changing(allow);
  QWidget* const asked = tabAsked_;
  tabAsked_ = nullptr;
  if (!allow || asked == activePage_) {
    ShowPageQuietly(activePage_);
    return;
  }
  ShowPageQuietly(asked);
  activePage_ = asked;
  pc1Change();
}

// Leaving Work or Joystick keeps the position the board reached, so the
// next entry puts the board's counters back where they are. They must be
// read with the machine standing: a jog still moving is stopped first, and
// a board that goes on reporting a move keeps the tab, since entering the
// next one would rewrite its counters under the move.
void TForm1::pc1Changing(bool& allowChange) {
  allowChange = true;
  // A held jog key's or joystick's release would reach the new tab, where
  // it stops nothing.
  if (activePage_ != tsWork && activePage_ != tsJoy) {
    EndHeldJogs();
    return;
  }
  // The jogs are the Joystick tab's; what the board runs from the Work tab
  // is waited for.
  if (activePage_ == tsJoy)
    StopJogs();
  else
    EndHeldJogs();
  // The wait keeps the window alive: the page left shows again meanwhile,
  // with its STOP at hand, and the close box stops the machine and ends
  // the change.
  const bool standing = ReadIdlePositionLive([this] { ShowPageQuietly(activePage_); });
  if (ProgramEnding) {
    allowChange = false;
    return;
  }
  if (!standing) {
    allowChange = false;
    Edit4->setText(Text(texts::kTabKeptMoving));
    return;
  }
  cnc::Ust.SavedPos = cnc::CurPos;
}

// The status timer's last reading may be 200 ms old or taken while an axis
// still moved; entering the tab again writes the position into the board's
// counters, so it is read here once the board has stopped.
bool TForm1::ReadIdlePosition() { return cncctl::ReadIdlePosition(); }

void TForm1::pc1Change() {
  QWidget* page = pc1->currentWidget();
  if (page == tsJoy) {
    if (sbReal->isChecked())
      Edit4->setText(Text(texts::kHintReal));
    else if (sbFine->isChecked())
      Edit4->setText(Text(texts::kHintFine));
    else if (sbCoarse->isChecked())
      Edit4->setText(Text(texts::kHintCoarse));
    else if (sbDigital->isChecked())
      Edit4->setText(Text(texts::kHintDigital));
    zMeter->SetValueMax(cnc::Ust.TableMax.Z);
    zMeter->SetValueMin(cnc::Ust.TableMin.Z);
  } else {
    if (page == tsPrev) Edit4->setText(Text(texts::kWheelHint));
    if (page == tsWork) Edit4->setText(Text(texts::kWorkHint));
    zMeter->SetValueMax(cnc::ProgramBox.MaxZ + kZMeterMarginMm);
    zMeter->SetValueMin(cnc::ProgramBox.MinZ - kZMeterMarginMm);
  }

  const bool machineTab = pc1->currentIndex() < 3;
  Panel10->setVisible(machineTab);
  Edit4->setVisible(machineTab);

  if (page == tsWork || page == tsJoy) {
    if (!cnc::Connected && cnc::USBConnect() && !WorkerThread) {
      // A board that did not answer at start-up has neither the machine's
      // polarities nor a worker to stream its packets: give it both before
      // anything moves it.
      cnc::SendSettings();
      WorkerThread = std::make_unique<cnc::TMyThread>(true);
      WorkerThread->Start();
    }
    cnc::SendEnterManual();
    cnc::SendSetPosition(StepsOf(cnc::Ust.SavedPos));
  } else {
    cnc::SendLeaveManual();
  }
  TimerDelay->start();
}

// ---- Deferred redraw ----------------------------------------------------------------

void TForm1::TimerDelayTimer() {
  // A resize or a tab's redraw during a run or a pause must not reset the
  // run's flags, its times or its work image.
  if (RunBusy()) {
    TimerDelay->stop();
    return;
  }
  ElapsedMin = 0.0;
  QWidget* page = pc1->currentWidget();
  if (page == tsPrev) {
    RedrawPreview(true);
    EditAsGrid(sgXYZ0, [](cnc::TGridTable& g) { WritePosToGrid(g, 1, cnc::CurPos); });
  } else if (page == tsWork) {
    const int fors = tbFors->value();
    if (fors > 100) {
      if (auto* caption = PFors->findChild<QLabel*>()) {
        caption->setText(Text(texts::kForsBadge) + QString::number(fors) + Text(texts::kPercent));
      }
      PFors->show();
    } else {
      PFors->hide();
    }
    cnc::StopFlag = false;
    cnc::HoldFlag = false;
    if (lb2->model() && lb2->model()->rowCount() > 0) lb2->setCurrentIndex(lb2->model()->index(0, 0));
    ShowPreviewOnWork();
    TimerUSB->start();
  } else if (page == tsJoy) {
    cnc::StopFlag = false;
    cnc::HoldFlag = false;
    TimerUSB->start();
    if (sbReal->isChecked()) {
      RedrawPreview(true);
      p3->CopyFrom(PrevBmp, cnc::MapRect);
    }
  }
  DoEvents();
  TimerDelay->stop();
}

}  // namespace cncctl

#include "moc_mainwindow.cpp"
