// The main window's life cycle on the offscreen platform: the layout, the
// start-up with and without a board, the board commands of tab changes and
// what the exit writes (and what a failed start leaves alone).
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include <QByteArray>
#include <QChar>
#include <QEvent>
#include <QIODevice>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>
#include <QTextCursor>
#include <QWidget>

#include <chrono>
#include <iterator>
#include <thread>

#include <memory>

#include "board.h"
#include "boardsim.h"
#include "canvaspanel.h"
#include "captions.h"
#include "ctlglobals.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "msgbox.h"
#include "portring.h"
#include "alarmdialog.h"
#include "qtestmain.h"

namespace mainwindow_qt_test {

using cncctl::TForm1;

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void layoutHasEveryControlByName();
  void titleFilesFillTheirCells_data();
  void titleFilesFillTheirCells();
  void missingTitleFileStopsTheStartAndTheExitWritesNothing_data();
  void missingTitleFileStopsTheStartAndTheExitWritesNothing();
  void positionsAreShownWithTheDisplayDigits_data();
  void positionsAreShownWithTheDisplayDigits();
  void tabChangesShowHintsPanelsAndGaugeRanges();
  void tabChangesSendManualModeAndTheIdlePosition();
  void demonstrationModeStoresTheSimulatedPosition();
  void startWithoutBoardShowsTheDemoMessageAndTakesThePositionOver();
  void startWithBoardSendsSettingsThenResetAndClosesTheDevice();
  void boardFoundOnlyAtATabEntryGetsSettingsAndAWorker();
  void exitWritesThePositionAndTheHelpText();
  void helpTextKeepsItsEncodingAndIsWrittenOnlyWhenEdited();
  void exitResetsTheBoardOnlyWhenItWasOpenedAgain_data();
  void exitResetsTheBoardOnlyWhenItWasOpenedAgain();
  void failedStartLeavesTheOperatorsFilesUntouched_data();
  void failedStartLeavesTheOperatorsFilesUntouched();
  void aTypoInTheSetupKeepsTheSavedPosition_data();
  void aTypoInTheSetupKeepsTheSavedPosition();
  void hooksAnswerFromTheControls();
  void deferredRedrawPreparesTheTabShown();
  void exitFromJoystickKeepsThePositionTheBoardReached();
  void startFitsTheTableToThePreviewPanel();
};

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types text as a keyboard does, one key press per character (QTest's own
// typing knows only ASCII keys).
void Type(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c == QLatin1Char('\n') ? Qt::Key_Return : Qt::Key_unknown, Qt::NoModifier,
                    c == QLatin1Char('\n') ? QStringLiteral("\r") : QString(c));
    QApplication::sendEvent(w, &press);
  }
}

void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

using cncctl::testing::TBoardOnBus;
using cncctl::testing::TScratch;
using cncctl::testing::TWindowStand;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Replaces line `index` (0-based) of a text file.
void SetLine(const QString& path, int index, const QByteArray& text) {
  QList<QByteArray> lines = ReadAll(path).split('\n');
  QVERIFY(index < lines.size());
  lines[index] = text;
  WriteAll(path, lines.join('\n'));
}

QByteArray LastLine(const QString& path) {
  QByteArray data = ReadAll(path);
  if (data.endsWith('\n')) data.chop(1);
  return data.mid(data.lastIndexOf('\n') + 1);
}

// Row 11 of the machine table: the position kept over exit.
void SetSavedPosition(const TScratch& scratch, const QByteArray& x, const QByteArray& y, const QByteArray& z) {
  SetLine(scratch.Ust("sgUst.1"), 11, x);
  SetLine(scratch.Ust("sgUst.2"), 11, y);
  SetLine(scratch.Ust("sgUst.3"), 11, z);
}

}  // namespace

void MainWindowTest::init() {
  cncctl::testing::ResetForWindowTest();
}

void MainWindowTest::cleanup() {
  cncctl::testing::ResetForWindowTest();
}

// Later units find the controls by these names, and the table files are
// named after the grids.
void MainWindowTest::layoutHasEveryControlByName() {
  TWindowStand stand;
  TForm1& form = stand.Open();

  // Designed 1000 x 600; the start may make it lower to fit a small screen.
  QCOMPARE(form.minimumWidth(), 1000);
  QCOMPARE(form.size(), QSize(1000, 600));
  // Each page in its order with the controls later units find on it by
  // name; a grid carries its columns x rows, which its table file follows.
  // The first row holds what stands outside every page.
  struct TPage {
    const char* page;
    const char* controls;
  };
  const TPage layout[] = {
      {"", "pc1 Panel10 zMeter Edit4"},
      {"tsPrev", "lb1 P1 Image1 pSession bLoad1 bLoad2 bLoad bAnimate bStop0 GroupBox4 sgTime0=2x3 GroupBox3 "
                 "sgXYZ0=4x4"},
      {"tsWork", "lb2 bGo bPause bOption lFill lSpindel lCool imSP3 imSP4 imSP5 ImCool ImG40 ImG41 imG42 P2 GbCorrZ "
                 "bUp1mm bResume bSession bSession1 EX EY EZ bCorrCoord PStopSession PRazgon gbOptions tbFors "
                 "Panel11 Label11 Label12 Label5 Label13 BitBtn1 chbspon PFors GroupBox1 sgTime=2x3 GroupBox2 "
                 "sgXYZ=4x4 Edit1 Edit2 Edit6"},
      {"tsJoy", "lMousec sbReal sbCoarse sbFine sbDigital p3 Image2 imAxisXY imTargetXY pZ bgotoW bgotoWZ imReal "
                "imAxisZ imTargetZ bJoyStop gbJoy bXup bXDown bYUp bYdown BzUp bZdown bYUp1 bYUp3 tb1 tb001 eS "
                "lArrStep1 lArrStep2 Panel8 lJoysp udSP Edit3 bSetSP bSetSP1 bSetSP3 Panel13 tbSpeed lmms lmms1 "
                "GroupBox15 sgXYZJoy=3x4 lPosIs Panel15 bOrigin bOriginZ bMax bMax1 bMin bMax2 bFix udFix Edit8"},
      {"tsSetup", "Lhelp Label7 sgUst=4x12 Label4 sgSpindel=3x4 Label14 Label15 sgSignals=2x13 sgInput=2x8 "
                  "lReserve1 bApply bCancel lReserve bsaveRes bLoadRes"},
      {"tHelp", "MemoHelp"},
      {"TabSheet1", "sg1=6x21 sgState=4x12"},
  };
  QCOMPARE(form.pc1->count(), int(std::size(layout)) - 1);
  for (int p = 0; p < int(std::size(layout)); ++p) {
    QWidget* page = p == 0 ? &form : form.pc1->widget(p - 1);
    if (p > 0) QCOMPARE(page->objectName(), QString::fromLatin1(layout[p].page));
    for (const QString& entry : QString::fromLatin1(layout[p].controls).split(' ')) {
      const QStringList parts = entry.split('=');
      QWidget* control = page->findChild<QWidget*>(parts[0]);
      QVERIFY2(control, qPrintable(parts[0] + " on " + page->objectName()));
      if (p == 0) {
        for (int other = 0; other < form.pc1->count(); ++other)
          QVERIFY2(!form.pc1->widget(other)->isAncestorOf(control), qPrintable(parts[0]));
      }
      if (parts.size() == 1) continue;
      auto* grid = qobject_cast<QTableWidget*>(control);
      QVERIFY2(grid, qPrintable(parts[0]));
      QCOMPARE(QString("%1x%2").arg(grid->columnCount()).arg(grid->rowCount()), parts[1]);
    }
  }
  QVERIFY(!form.pc1->isTabVisible(form.pc1->indexOf(form.TabSheet1)));
  for (const char* name : {"Timer1", "TimerDelay", "TimerUSB", "TimerSP", "TimerAnime", "TimerJoy"})
    QVERIFY2(form.findChild<QTimer*>(QString::fromLatin1(name)), name);

  // Designed states the later handlers start from.
  QVERIFY(form.sbReal->isChecked());
  QVERIFY(form.chbspon->isChecked());
  QCOMPARE(form.tbFors->value(), 100);
  QCOMPARE(form.tbSpeed->value(), 1);
  QCOMPARE(form.udFix->value(), 1);
  for (QWidget* hidden : std::initializer_list<QWidget*>{form.GbCorrZ, form.gbOptions, form.PFors, form.PStopSession,
                                                         form.pSession, form.PRazgon, form.gbJoy, form.imAxisXY,
                                                         form.imTargetXY, form.imAxisZ, form.imTargetZ, form.bPause,
                                                         form.bStop0, form.ImCool, form.Edit1})
    QVERIFY2(!cncctl::IsShown(hidden), qPrintable(hidden->objectName()));
  QCOMPARE(cncctl::Form1, &form);
}

void MainWindowTest::titleFilesFillTheirCells_data() {
  QTest::addColumn<QByteArray>("position");
  QTest::addColumn<QStringList>("row0");
  QTest::newRow("four lines") << QByteArray("A\nB\nC\nD\n") << QStringList{"A", "B", "C", "D"};
  QTest::newRow("three lines leave the last cell empty") << QByteArray("A\nB\nC\n") << QStringList{"A", "B", "C", ""};
  QTest::newRow("a fifth line is ignored") << QByteArray("A\nB\nC\nD\nE\n") << QStringList{"A", "B", "C", "D"};
  QTest::newRow("CRLF and no last line end") << QByteArray("A\r\nB\r\nC\r\nD") << QStringList{"A", "B", "C", "D"};
  QTest::newRow("Russian titles") << QByteArray("Ось\nТекущая\nЦель\nСмещение\n")
                                  << QStringList{U("Ось"), U("Текущая"), U("Цель"), U("Смещение")};
}

void MainWindowTest::titleFilesFillTheirCells() {
  QFETCH(QByteArray, position);
  QFETCH(QStringList, row0);
  TWindowStand stand;
  WriteAll(stand.scratch.Ust("position.rus"), position);
  WriteAll(stand.scratch.Ust("time.rus"), "t0\nt1\nt2\nt3\n");
  WriteAll(stand.scratch.Ust("time1.rus"), "w0\n");
  TForm1& form = stand.Open();

  for (int c = 0; c < 4; ++c) {
    QCOMPARE(cncctl::Cell(form.sgXYZ0, c, 0), row0[c]);
    QCOMPARE(cncctl::Cell(form.sgXYZ, c, 0), row0[c]);
  }
  QCOMPARE(cncctl::Cell(form.sgTime0, 0, 0), QString("t0"));
  QCOMPARE(cncctl::Cell(form.sgTime0, 0, 2), QString("t2"));
  QCOMPARE(cncctl::Cell(form.sgTime, 0, 0), QString("w0"));
  QCOMPARE(cncctl::Cell(form.sgTime, 0, 1), QString());
  // The row titles of the position grids stay as designed.
  QCOMPARE(cncctl::Cell(form.sgXYZ0, 0, 3), QString("Z"));

  QCOMPARE(form.pc1->tabText(0), U("G-код"));
  QCOMPARE(form.pc1->tabText(1), U("Работа"));
  QCOMPARE(form.pc1->tabText(2), U("Джойстик"));
  QCOMPARE(form.pc1->tabText(3), U("Уставки"));
  QCOMPARE(form.pc1->tabText(4), QString("Help"));
  QCOMPARE(form.bLoad->text(), U("Файл"));
  QCOMPARE(form.bGo->text(), U("Старт"));
  QCOMPARE(form.sbDigital->text(), U("В мм"));
  QCOMPARE(form.bFix->text(), U("Крепл. №"));
  QCOMPARE(form.Label15->text(), U("Полярность сигналов"));
  QCOMPARE(cncctl::Cell(form.sgXYZJoy, 1, 0), U("Здесь"));
  QCOMPARE(cncctl::Cell(form.sgXYZJoy, 2, 0), U("Цель"));
  QCOMPARE(form.bCancel->text(), U("Не сохранять"));
}

void MainWindowTest::missingTitleFileStopsTheStartAndTheExitWritesNothing_data() {
  QTest::addColumn<QString>("missing");
  QTest::newRow("time.rus") << "time.rus";
  QTest::newRow("time1.rus") << "time1.rus";
  QTest::newRow("position.rus") << "position.rus";
}

// The operator's machine table, help text and session must survive a start
// that stopped early: none of them was read, so none may be written back.
void MainWindowTest::missingTitleFileStopsTheStartAndTheExitWritesNothing() {
  QFETCH(QString, missing);
  TWindowStand stand(TBoardOnBus::Present);
  const TScratch& scratch = stand.scratch;
  WriteAll(scratch.Ust("sgUst.1"), "X\n290\n-10\n");
  WriteAll(scratch.Ust("state.sg"), "<session of a postponed job/>");
  WriteAll(scratch.Ust("HelpR.txt"), "operator's own help\n");
  QVERIFY(QFile::remove(scratch.Ust(missing)));
  const auto before = scratch.UstFiles();
  TForm1& form = stand.Open();
  const auto& board = stand.scope.Board();
  QCOMPARE(stand.messages.Texts().size(), 1);
  QVERIFY2(stand.messages.Texts()[0].contains(scratch.Ust(missing)), qPrintable(stand.messages.Texts()[0]));
  // No board probe, no timers, and the captions set before the file stay.
  QVERIFY(board.Commands().empty());
  QCOMPARE(board.InitCount(), 0);
  QVERIFY(!form.Timer1->isActive());
  QVERIFY(!form.TimerDelay->isActive());
  QVERIFY(!form.StartupComplete());
  QCOMPARE(form.bLoad->text(), U("Файл"));
  QCOMPARE(form.sbReal->text(), QString("Map"));
  QCOMPARE(form.windowTitle(), QString("CNC-Morvik"));
  form.MemoHelp->setPlainText("typed into an empty memo");
  stand.Close();
  QCOMPARE(stand.messages.Texts().size(), 1);
  QCOMPARE(scratch.UstFiles(), before);
}

void MainWindowTest::positionsAreShownWithTheDisplayDigits_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("digits");
  QTest::addColumn<QString>("shown");
  QTest::newRow("3 decimals") << 12.3456 << 3 << "12.346";
  QTest::newRow("2 decimals") << 12.3456 << 2 << "12.35";
  QTest::newRow("whole number") << 5.0 << 3 << "5.000";
  QTest::newRow("negative") << -0.0004 << 3 << "0.000";
}

void MainWindowTest::positionsAreShownWithTheDisplayDigits() {
  QFETCH(double, value);
  QFETCH(int, digits);
  QFETCH(QString, shown);
  QTableWidget grid;
  cncctl::SetupGrid(&grid, 4, 4, 1, 1);
  cnc::DisplayDigits = digits;
  cncctl::EditAsGrid(&grid, [&](cnc::TGridTable& g) { cncctl::WritePosToGrid(g, 2, cnc::MakePos(value, -value, 0.0)); });
  QCOMPARE(cncctl::Cell(&grid, 2, 1), shown);
  QCOMPARE(cncctl::Cell(&grid, 2, 3), QString(digits == 3 ? "0.000" : "0.00"));
  QCOMPARE(cncctl::Cell(&grid, 1, 1), QString());

  cnc::TGCommand block;
  block.Start = cnc::MakePos(1, 2, 3);
  block.Target = cnc::MakePos(value, 0, 0);
  block.Delta = cnc::MakePos(0, 0, -1);
  cncctl::EditAsGrid(&grid, [&](cnc::TGridTable& g) { cncctl::WriteBlockToGrid(g, block); });
  QCOMPARE(cncctl::Cell(&grid, 1, 3), QString(digits == 3 ? "3.000" : "3.00"));
  QCOMPARE(cncctl::Cell(&grid, 2, 1), shown);
  QCOMPARE(cncctl::Cell(&grid, 3, 3), QString(digits == 3 ? "-1.000" : "-1.00"));
}

void MainWindowTest::tabChangesShowHintsPanelsAndGaugeRanges() {
  TWindowStand stand;
  TForm1& form = stand.Open();
  cnc::Ust.TableMin.Z = -40;
  cnc::Ust.TableMax.Z = 60;
  cnc::ProgramBox.MinZ = -5;
  cnc::ProgramBox.MaxZ = 2;

  form.pc1->setCurrentWidget(form.tsJoy);
  QCOMPARE(form.Edit4->text(), U("Кликните по карте, чтобы переместить шпиндель. "
                                 "Кнопками слева установите контрольные точки. "));
  QCOMPARE(form.zMeter->ValueMax(), 60.0);
  QCOMPARE(form.zMeter->ValueMin(), -40.0);

  form.pc1->setCurrentWidget(form.tsWork);
  QCOMPARE(form.Edit4->text(), U("После старта, остальные вкладки недоступны"));
  QCOMPARE(form.zMeter->ValueMax(), 2.0049);
  QCOMPARE(form.zMeter->ValueMin(), -5.0049);

  form.pc1->setCurrentWidget(form.tsSetup);
  QVERIFY(!cncctl::IsShown(form.Panel10));
  QVERIFY(!cncctl::IsShown(form.Edit4));
  form.pc1->setCurrentWidget(form.tHelp);
  QVERIFY(!cncctl::IsShown(form.Panel10));
  form.sbDigital->setChecked(true);
  form.pc1->setCurrentWidget(form.tsJoy);
  QVERIFY(cncctl::IsShown(form.Panel10));
  QVERIFY(cncctl::IsShown(form.Edit4));
  QCOMPARE(form.Edit4->text(), U("Движками слева установите нужное перемещение, движком справа-скорость "));

  // With no program loaded the box is all zeros.
  cnc::ProgramBox = {};
  form.pc1->setCurrentWidget(form.tsPrev);
  QCOMPARE(form.Edit4->text(), U("Используйте колесо мыши для масштабирования."));
  QCOMPARE(form.zMeter->ValueMax(), 0.0049);
  QCOMPARE(form.zMeter->ValueMin(), -0.0049);
}

// Entering Work or Joystick opens the board and puts its counters where the
// machine stood; leaving takes the position the board reports once idle,
// not a reading taken while it still moved.
void MainWindowTest::tabChangesSendManualModeAndTheIdlePosition() {
  TWindowStand stand(TBoardOnBus::Present);
  auto& board = stand.scope.Board();
  // The worker thread polls the board once the start-up found it.
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
  TForm1& form = stand.Open();
  cnc::testing::UseTestMachineSettings();
  cnc::Ust.SavedPos = cnc::MakePos(1.5, -2, 0.25);

  form.pc1->setCurrentWidget(form.tsWork);
  QVERIFY(cnc::Connected);
  auto codes = board.CommandCodes();
  QVERIFY(codes.size() >= 2);
  QCOMPARE(codes[codes.size() - 2], cnc::kCmdEnterManual);
  QCOMPARE(codes.back(), cnc::kCmdSetPosition);
  QCOMPARE(board.Counters(), cnc::MakePosI(1200, -1600, 200));

  // A move of 1 mm in X that is still running when the tab is left (the
  // board learns this machine's polarities first).
  cnc::SendSettings();
  // Held on the board until the tab change waits for it: the worker polls
  // and the board would otherwise end the move at once.
  board.SetStalled(true);
  cnc::SendAxisMove(1, 800, 100, 1500);
  QVERIFY(board.Status().Busy());
  std::thread resume([&board] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    board.SetStalled(false);
  });
  form.pc1->setCurrentWidget(form.tsPrev);
  resume.join();
  QVERIFY(!board.Status().Busy());
  QCOMPARE(board.CommandCodes().back(), cnc::kCmdLeaveManual);
  QCOMPARE(cnc::PosSteps, cnc::MakePosI(2000, -1600, 200));
  QCOMPARE(cnc::Ust.SavedPos, cnc::MakePos(2.5, -2, 0.25));

  // Coming back writes the position reached, not the one of start-up.
  form.pc1->setCurrentWidget(form.tsJoy);
  const auto commands = board.Commands();
  const cnc::TFromHost& set = commands.back().Block;
  QCOMPARE(set[0], cnc::kCmdSetPosition);
  QCOMPARE(board.Counters(), cnc::MakePosI(2000, -1600, 200));
  QVERIFY(board.ProtocolErrors().empty());
}

void MainWindowTest::demonstrationModeStoresTheSimulatedPosition() {
  TWindowStand stand;
  TForm1& form = stand.Open();
  cnc::testing::UseTestMachineSettings();
  form.pc1->setCurrentWidget(form.tsWork);
  QVERIFY(!cnc::Connected);
  cnc::PosSteps = cnc::MakePosI(400, 800, -80);
  form.pc1->setCurrentWidget(form.tsSetup);
  QCOMPARE(cnc::Ust.SavedPos, cnc::MakePos(0.5, 1, -0.1));
  QCOMPARE(cnc::CurPos, cnc::MakePos(0.5, 1, -0.1));
}

// The shipped tables give 400 steps per mm and the table 0..300, 0..200,
// -60..0 mm.
void MainWindowTest::startWithoutBoardShowsTheDemoMessageAndTakesThePositionOver() {
  TWindowStand stand;
  SetSavedPosition(stand.scratch, "12.5", "-3", "1.0004");
  TForm1& form = stand.Open();

  QCOMPARE(stand.messages.Texts(), QStringList{U("Не вижу станок\r\nРежим Демо")});
  QVERIFY(form.StartupComplete());
  QCOMPARE(form.windowTitle(), QString("CNC-Morvik Ver. 1.L_64 "));
  QCOMPARE(cnc::Ust.StepsPerMm, cnc::MakePos(400, 400, 400));
  QCOMPARE(cnc::Ust.TableMax, cnc::MakePos(300, 200, 0));
  QCOMPARE(cnc::TickUs, 32);
  QCOMPARE(cnc::CurPos, cnc::MakePos(12.5, -3, 1.0004));
  QCOMPARE(cnc::PosSteps, cnc::MakePosI(5000, -1200, 400));
  QCOMPARE(cnc::CountedSteps, cnc::PosSteps);
  QCOMPARE(cnc::CurrentCmd.Start, cnc::CurPos);
  QCOMPARE(cncctl::Cell(form.sgXYZ0, 1, 1), QString("12.500"));
  QCOMPARE(cncctl::Cell(form.sgXYZ0, 1, 3), QString("1.000"));
  QCOMPARE(form.Edit4->text(), U("Используйте колесо мыши для масштабирования."));
  QCOMPARE(form.MemoHelp->toPlainText() + "\n", QString::fromUtf8(ReadAll(stand.scratch.Ust("HelpR.txt"))));
  QCOMPARE(form.zMeter->ValueMax(), 0.0);
  QCOMPARE(form.zMeter->ValueMin(), -60.0);
  QCOMPARE(form.udSP->minimum(), 6000);
  QCOMPARE(form.tbSpeed->maximum(), 16);
  QCOMPARE(cncctl::ProgramDir, QDir::cleanPath(stand.scratch.Path()) + "/");
  QCOMPARE(cncctl::UstDir, cncctl::ProgramDir + "ust/");
  QVERIFY(form.Timer1->isActive());
  QVERIFY(form.TimerDelay->isActive());
  QVERIFY(!cncctl::WorkerThread);
  QVERIFY(stand.scope.Board().Commands().empty());

  // Entering Work tries the board again, still in vain.
  form.pc1->setCurrentWidget(form.tsWork);
  QVERIFY(!cnc::Connected);
  QVERIFY(!cncctl::WorkerThread);
  QCOMPARE(stand.messages.Texts().size(), 1);
}

// The board gets the settings and a reset in the block the settings left,
// and is closed again until a tab that moves the machine is entered.
void MainWindowTest::startWithBoardSendsSettingsThenResetAndClosesTheDevice() {
  TWindowStand stand(TBoardOnBus::Present);
  SetSavedPosition(stand.scratch, "1", "2", "-3");
  auto& board = stand.scope.Board();
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
  TForm1& form = stand.Open();

  QVERIFY(stand.messages.Texts().isEmpty());
  const auto commands = board.Commands();
  QCOMPARE(commands.size(), size_t{2});
  const cnc::TFromHost& settings = commands[0].Block;
  const cnc::TFromHost& reset = commands[1].Block;
  QCOMPARE(settings[0], cnc::kCmdSettings);
  QCOMPARE(reset[0], cnc::kCmdReset);
  for (size_t i = 1; i < settings.Bytes.size(); ++i) QCOMPARE(reset[i], settings[i]);
  QCOMPARE(board.TickWord(), uint16_t{64});
  QCOMPARE(board.OutActive(), cnc::Ust.OutActive);
  QVERIFY(!board.IsOpen());
  QVERIFY(!cnc::Connected);
  QVERIFY(cncctl::WorkerThread);

  form.pc1->setCurrentWidget(form.tsJoy);
  QVERIFY(board.IsOpen());
  QCOMPARE(board.CommandCodes(), (std::vector<uint8_t>{cnc::kCmdSettings, cnc::kCmdReset, cnc::kCmdEnterManual,
                                                       cnc::kCmdSetPosition}));
  QCOMPARE(board.Counters(), cnc::MakePosI(400, 800, -1200));
  form.pc1->setCurrentWidget(form.tsSetup);
  QCOMPARE(board.CommandCodes().back(), cnc::kCmdLeaveManual);
  QCOMPARE(board.InitCount(), 2);
  stand.Close();
  QVERIFY(!cncctl::WorkerThread);
  QVERIFY(board.ProtocolErrors().empty());
}

void MainWindowTest::boardFoundOnlyAtATabEntryGetsSettingsAndAWorker() {
  TWindowStand stand;
  auto& board = stand.scope.Board();
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
  TForm1& form = stand.Open();
  QVERIFY(!cncctl::WorkerThread);

  board.SetBus({cnc::testing::TBoardSimulator::TBusDevice{}});
  form.pc1->setCurrentWidget(form.tsWork);
  QVERIFY(cnc::Connected);
  QVERIFY(cncctl::WorkerThread);
  QCOMPARE(board.CommandCodes(),
           (std::vector<uint8_t>{cnc::kCmdSettings, cnc::kCmdEnterManual, cnc::kCmdSetPosition}));
  QCOMPARE(board.OutActive(), cnc::Ust.OutActive);
  stand.Close();
  QCOMPARE(board.CommandCodes().back(), cnc::kCmdReset);
  QVERIFY(!board.IsOpen());
}

void MainWindowTest::exitWritesThePositionAndTheHelpText() {
  TWindowStand stand;
  const TScratch& scratch = stand.scratch;
  WriteAll(scratch.Ust("state.sg"), "<session of a postponed job/>");
  const auto before = scratch.UstFiles();
  TForm1& form = stand.Open();
  cnc::CurPos = cnc::MakePos(12.3456, -7, 0.5);
  // The operator types over the help text.
  form.MemoHelp->selectAll();
  Type(form.MemoHelp, U("Своя подсказка\nвторая строка"));
  stand.Close();
  auto after = scratch.UstFiles();
  QCOMPARE(LastLine(scratch.Ust("sgUst.1")), QByteArray("12.346"));
  QCOMPARE(LastLine(scratch.Ust("sgUst.2")), QByteArray("-7.000"));
  QCOMPARE(LastLine(scratch.Ust("sgUst.3")), QByteArray("0.500"));
  QCOMPARE(after.value("ust/HelpR.txt"), QByteArray("Своя подсказка\nвторая строка\n"));
  // Only these four files changed, and no temporary file stayed behind.
  for (const char* changed : {"ust/sgUst.1", "ust/sgUst.2", "ust/sgUst.3", "ust/HelpR.txt"}) {
    QVERIFY(after.remove(changed) == 1);
    QVERIFY(before.contains(changed));
  }
  auto unchanged = before;
  for (const char* changed : {"ust/sgUst.1", "ust/sgUst.2", "ust/sgUst.3", "ust/HelpR.txt"}) unchanged.remove(changed);
  QCOMPARE(after, unchanged);

  // The next start takes the position over and shows the edited help.
  TForm1& again = stand.Restart();
  QCOMPARE(cnc::CurPos, cnc::MakePos(12.346, -7, 0.5));
  QCOMPARE(again.MemoHelp->toPlainText(), U("Своя подсказка\nвторая строка"));
}

// A help text kept in Windows-1251 with CR LF line ends: shown with its
// Cyrillic letters, left byte for byte as it was by an exit without an
// edit, and written back in its own encoding and line ends after one.
void MainWindowTest::helpTextKeepsItsEncodingAndIsWrittenOnlyWhenEdited() {
  TWindowStand stand;
  const TScratch& scratch = stand.scratch;
  // "Подсказка\r\nвторая строка\r\n" in Windows-1251.
  const QByteArray cp1251 = "\xCF\xEE\xE4\xF1\xEA\xE0\xE7\xEA\xE0\r\n\xE2\xF2\xEE\xF0\xE0\xFF "
                            "\xF1\xF2\xF0\xEE\xEA\xE0\r\n";
  WriteAll(scratch.Ust("HelpR.txt"), cp1251);
  {
    TForm1& form = stand.Open();
    QCOMPARE(form.MemoHelp->toPlainText(), U("Подсказка\nвторая строка"));
    form.pc1->setCurrentWidget(form.tHelp);  // looked at, not edited
    stand.Close();
  }
  QCOMPARE(scratch.UstFiles().value("ust/HelpR.txt"), cp1251);
  {
    TForm1& form = stand.Restart();
    form.MemoHelp->moveCursor(QTextCursor::End);
    Type(form.MemoHelp, U(" ещё"));
    stand.Close();
  }
  QCOMPARE(scratch.UstFiles().value("ust/HelpR.txt"),
           QByteArray("\xCF\xEE\xE4\xF1\xEA\xE0\xE7\xEA\xE0\r\n\xE2\xF2\xEE\xF0\xE0\xFF "
                      "\xF1\xF2\xF0\xEE\xEA\xE0 \xE5\xF9\xB8\r\n"));
}

void MainWindowTest::exitResetsTheBoardOnlyWhenItWasOpenedAgain_data() {
  QTest::addColumn<bool>("visitWork");
  QTest::newRow("quit from the G-code tab") << false;
  QTest::newRow("quit after the Work tab") << true;
}

void MainWindowTest::exitResetsTheBoardOnlyWhenItWasOpenedAgain() {
  QFETCH(bool, visitWork);
  TWindowStand stand(TBoardOnBus::Present);
  auto& board = stand.scope.Board();
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
  TForm1& form = stand.Open();
  if (visitWork) {
    form.pc1->setCurrentWidget(form.tsWork);
    form.pc1->setCurrentWidget(form.tsPrev);
  }
  const size_t sent = board.Commands().size();
  stand.Close();
  QVERIFY(!cncctl::WorkerThread);
  QVERIFY(!board.IsOpen());
  QVERIFY(cnc::StopFlag);
  QCOMPARE(board.InitCount(), visitWork ? 2 : 1);
  if (visitWork) {
    // Spindle and coolant off as M9 and M5 switch them (a drive on RS-485
    // does not hear the reset), then the reset.
    std::vector<uint8_t> exit = {cnc::kCmdMCode};
    if (cnc::Ust.SpinUpTime.Max > 0) exit.push_back(cnc::kCmdMCode);
    exit.push_back(cnc::kCmdReset);
    const std::vector<uint8_t> codes = board.CommandCodes();
    QCOMPARE(std::vector<uint8_t>(codes.begin() + static_cast<std::ptrdiff_t>(sent), codes.end()), exit);
    QCOMPARE(int(board.MCodes().front().M), 9);
  } else {
    QCOMPARE(board.Commands().size(), sent);
  }
}

void MainWindowTest::failedStartLeavesTheOperatorsFilesUntouched_data() {
  QTest::addColumn<QString>("spoil");
  QTest::addColumn<bool>("remove");
  QTest::addColumn<bool>("positionTaken");
  QTest::newRow("missing spindle table") << "sgSpindel.2" << true << false;
  QTest::newRow("truncated machine table") << "sgUst.3" << false << false;
  QTest::newRow("missing input titles") << "sgInputR.0" << true << false;
  // The tables were read and the position taken over: the table is the
  // machine's again, and it is written back unchanged.
  QTest::newRow("missing help text") << "HelpR.txt" << true << true;
}

// The operator's machine table keeps its saved position and the help text
// is not replaced by an empty memo when the start stopped before reading it.
void MainWindowTest::failedStartLeavesTheOperatorsFilesUntouched() {
  QFETCH(QString, spoil);
  QFETCH(bool, remove);
  QFETCH(bool, positionTaken);
  TWindowStand stand;
  const TScratch& scratch = stand.scratch;
  SetSavedPosition(scratch, "10.000", "20.000", "-5.000");
  WriteAll(scratch.Ust("state.sg"), "<session of a postponed job/>");
  if (remove)
    QVERIFY(QFile::remove(scratch.Ust(spoil)));
  else
    WriteAll(scratch.Ust(spoil), "Z\n0\n-60\n");
  const auto before = scratch.UstFiles();
  TForm1& form = stand.Open();
  QVERIFY(!form.StartupComplete());
  QCOMPARE(stand.messages.Texts().size(), 1);
  QVERIFY2(stand.messages.Texts()[0].contains(spoil), qPrintable(stand.messages.Texts()[0]));
  QVERIFY(!form.Timer1->isActive());
  QVERIFY(stand.scope.Board().Commands().empty());
  QCOMPARE(form.PositionTaken(), positionTaken);
  if (!positionTaken) cnc::CurPos = cnc::MakePos(1, 1, 1);
  form.MemoHelp->setPlainText("typed after the failed start");
  stand.Close();
  QCOMPARE(scratch.UstFiles(), before);
}

void MainWindowTest::aTypoInTheSetupKeepsTheSavedPosition_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("row");
  QTest::addColumn<QByteArray>("typo");
  QTest::newRow("steps per mm") << "sgUst.1" << 3 << QByteArray("4OO");
  QTest::newRow("saved position") << "sgUst.2" << 11 << QByteArray("2O.000");
}

// A start whose apply was refused, or whose position row does not read,
// takes no position over: the exit writes none, and the saved position in
// all three files survives. Once the typo is mended, Apply takes the saved
// position over and keeps it.
void MainWindowTest::aTypoInTheSetupKeepsTheSavedPosition() {
  QFETCH(QString, file);
  QFETCH(int, row);
  QFETCH(QByteArray, typo);
  TWindowStand stand;
  const TScratch& scratch = stand.scratch;
  SetSavedPosition(scratch, "10.000", "20.000", "-5.000");
  const QByteArray good = ReadAll(scratch.Ust(file)).split('\n')[row];
  SetLine(scratch.Ust(file), row, typo);
  const auto before = scratch.UstFiles();
  {
    TForm1& form = stand.Open();
    QVERIFY(!form.PositionTaken());
    form.pc1->setCurrentWidget(form.tsWork);
    form.pc1->setCurrentWidget(form.tsSetup);
    stand.Close();
  }
  QCOMPARE(scratch.UstFiles(), before);
  {
    TForm1& form = stand.Restart();
    const int column = file.back().digitValue();
    cncctl::SetCell(form.sgUst, column, row, QString::fromLatin1(good));
    form.bApplyClick();
    QVERIFY(form.PositionTaken());
    QCOMPARE(cnc::CurPos, cnc::MakePos(10, 20, -5));
    stand.Close();
  }
  QCOMPARE(LastLine(scratch.Ust("sgUst.1")), QByteArray("10.000"));
  QCOMPARE(LastLine(scratch.Ust("sgUst.2")), QByteArray("20.000"));
  QCOMPARE(LastLine(scratch.Ust("sgUst.3")), QByteArray("-5.000"));
}

void MainWindowTest::hooksAnswerFromTheControls() {
  TWindowStand stand;
  {
    TForm1& form = stand.Open();
    cncctl::TForm4 alarm(&form);
    cncctl::Form4 = &alarm;
    QVERIFY(!cnc::Hooks.FineModeDown());
    form.sbFine->setChecked(true);
    QVERIFY(cnc::Hooks.FineModeDown());
    QVERIFY(!cnc::Hooks.DigitalModeDown());
    form.sbDigital->setChecked(true);
    QVERIFY(cnc::Hooks.DigitalModeDown());
    QVERIFY(!cnc::Hooks.WorkTabActive());
    form.pc1->setCurrentWidget(form.tsWork);
    QVERIFY(cnc::Hooks.WorkTabActive());
    form.tbSpeed->setValue(7);
    QCOMPARE(cnc::Hooks.JogSpeedSetting(), 7);
    QVERIFY(!cnc::Hooks.ZCorrectionPanelVisible());
    form.GbCorrZ->show();
    QVERIFY(cnc::Hooks.ZCorrectionPanelVisible());
    QVERIFY(!cnc::Hooks.JoystickImageVisible());
    form.imAxisXY->show();
    QVERIFY(cnc::Hooks.JoystickImageVisible());
    cnc::Hooks.ShowStepResidue(3, "0.25");
    QCOMPARE(form.Edit6->text(), QString("0.25"));
    QCOMPARE(cnc::Hooks.PreviewPanelHeight(), form.P1->height());
    QVERIFY(!cnc::Hooks.AlarmDialogVisible());
    alarm.show();
    QVERIFY(cnc::Hooks.AlarmDialogVisible());
    alarm.hide();
    cncctl::Form4 = nullptr;
  }
  stand.Close();
  // The window is gone: the hooks answer their defaults again.
  QVERIFY(!cnc::Hooks.WorkTabActive());
  QCOMPARE(cnc::Hooks.JogSpeedSetting(), 0);
}

void MainWindowTest::deferredRedrawPreparesTheTabShown() {
  TWindowStand stand;
  TForm1& form = stand.Open();
  QStandardItemModel listing(3, 1);
  form.lb2->setModel(&listing);

  form.tbFors->setValue(150);
  form.pc1->setCurrentWidget(form.tsWork);
  QVERIFY(form.TimerDelay->isActive());
  cnc::StopFlag = true;
  cnc::HoldFlag = true;
  form.TimerDelayTimer();
  QVERIFY(!form.TimerDelay->isActive());
  QVERIFY(form.TimerUSB->isActive());
  QVERIFY(!cnc::StopFlag);
  QVERIFY(!cnc::HoldFlag);
  QVERIFY(cncctl::IsShown(form.PFors));
  QCOMPARE(form.PFors->findChild<QLabel*>()->text(), U("Форсаж 150%"));
  QCOMPARE(form.lb2->currentIndex().row(), 0);
  form.tbFors->setValue(100);
  form.TimerDelayTimer();
  QVERIFY(!cncctl::IsShown(form.PFors));

  form.pc1->setCurrentWidget(form.tsJoy);
  cnc::StopFlag = true;
  cnc::HoldFlag = true;
  form.TimerDelayTimer();
  QVERIFY(!cnc::StopFlag);
  QVERIFY(!cnc::HoldFlag);
  form.lb2->setModel(nullptr);
}

// The exit waits for a move still running and writes where it ended, not a
// reading taken while the board still moved.
void MainWindowTest::exitFromJoystickKeepsThePositionTheBoardReached() {
  TWindowStand stand(TBoardOnBus::Present);
  auto& board = stand.scope.Board();
  // The worker thread polls the board once the start-up found it.
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
  TForm1& form = stand.Open();
  form.pc1->setCurrentWidget(form.tsJoy);
  // Held on the board until the exit waits for it: the worker polls, and
  // on a busy machine the board would otherwise end the move before the
  // test looks.
  board.SetStalled(true);
  cnc::SendAxisMove(1, 800, 100, 1500);  // 2 mm at 400 steps/mm
  QVERIFY(board.Status().Busy());
  std::thread resume([&board] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    board.SetStalled(false);
  });
  stand.Close();
  resume.join();
  QVERIFY(!board.Status().Busy());
  QCOMPARE(LastLine(stand.scratch.Ust("sgUst.1")), QByteArray("2.000"));
  QCOMPARE(LastLine(stand.scratch.Ust("sgUst.2")), QByteArray("0.000"));
}

// With no program, the preview and the map show the table filling the panel
// the window lays out, not a dot fitted to a panel not yet sized.
void MainWindowTest::startFitsTheTableToThePreviewPanel() {
  TWindowStand stand;
  TForm1& form = stand.Open();
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const int w = form.P1->width();
  const int h = form.P1->height();
  QVERIFY2(w > 200 && h > 200, qPrintable(QString("P1 %1 x %2").arg(w).arg(h)));
  // The shipped table, 0..300 x 0..200 mm with the view's 30 mm margin.
  const double s = cnc::PreviewScale.X;
  QVERIFY(s * 330 <= w + 1e-9 && s * 230 <= h + 1e-9);
  QVERIFY(s * 330 > 0.99 * w || s * 230 > 0.99 * h);
}

}  // namespace mainwindow_qt_test

CNC_QTEST_MAIN(mainwindow_qt_test::MainWindowTest);
#include "mainwindow_qt_test.moc"
