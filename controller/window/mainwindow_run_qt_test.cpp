// The Go button and the spindle model on the main window, offscreen, in
// demonstration mode: the run's controls while it runs and after it, the
// displays it keeps, and what the M codes show.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QByteArray>
#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "board.h"
#include "boardsim.h"
#include "ctlglobals.h"
#include "ctltexts.h"
#include "gridadapter.h"
#include "gridcells.h"
#include "msgbox.h"
#include "notices.h"
#include "planner.h"
#include "run.h"
#include "spindle.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "qtestmain.h"

namespace mainwindow_run_qt_test {

using namespace cncctl;

namespace {

using cncctl::testing::TScratch;

// The listing as the loader leaves it: the program's lines in both lists.
void ShowProgram(TForm1& form, QStringListModel& model, const std::vector<std::string>& lines) {
  cnc::ProgramLines = lines;
  QStringList shown;
  for (const std::string& l : lines) shown << QString::fromStdString(l);
  model.setStringList(shown);
  form.lb2->setModel(&model);
}

}  // namespace

class MainWindowRunTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void aRunHidesTheTabsAndGoAndGivesThemBackAtTheEnd();
  void spindleAndCoolantAreShownOnTheWorkTab();
  void onlyAModelFileGivesTheSpindleFrames();
  void goAgainEndsWhereTheProgramSays();
  void goTwiceAfterSteppingRunsTheSameProgramTwice();
  void closingTheWindowDuringARunEndsIt();
  void aBoardThatStopsAnsweringNeverFreezesTheWindow();

 private:
  std::unique_ptr<cncctl::testing::TWindowStand> stand_;
};

void MainWindowRunTest::init() {
  stand_ = std::make_unique<cncctl::testing::TWindowStand>();
}

void MainWindowRunTest::cleanup() {
  stand_.reset();
}

void MainWindowRunTest::aRunHidesTheTabsAndGoAndGivesThemBackAtTheEnd() {
  TForm1& form = stand_->Open();
  QStringListModel model;
  ShowProgram(form, model, {"G21 G90 F1200", "G1 X2 Y1", "G41 T0 X3", "G40 X4 Y2", "M30"});
  form.pc1->setCurrentWidget(form.tsWork);
  QVERIFY(!cnc::Connected);

  // Looked at from inside the run, while it waits for the simulated moves.
  bool runningLooked = false;
  bool tabsHidden = false, goHidden = false, pauseShown = false;
  QTimer::singleShot(0, [&] {
    runningLooked = true;
    tabsHidden = !IsShown(form.pc1->tabBar());
    goHidden = !IsShown(form.bGo);
    pauseShown = IsShown(form.bPause);
  });
  form.bGoClick();
  QVERIFY(runningLooked);
  QVERIFY(tabsHidden);
  QVERIFY(goHidden);
  QVERIFY(pauseShown);

  QVERIFY(IsShown(form.pc1->tabBar()));
  QVERIFY(IsShown(form.bGo));
  QVERIFY(IsShown(form.bOption));
  QVERIFY(!IsShown(form.bPause));
  QCOMPARE(StopLine, -1);
  QCOMPARE(stand_->windows, QStringList{"Программа завершена"});
  // The machine went to the program's end point (X4 Y2).
  QCOMPARE(cnc::PosSteps.X, cnc::Round(4 * cnc::AxisStepsPerMm[1]));
  QCOMPARE(cnc::PosSteps.Y, cnc::Round(2 * cnc::AxisStepsPerMm[2]));
  // The displays of the last block that moved, and the end of the run.
  QCOMPARE(form.Edit4->text(), QString("3 G40 X4 Y2"));
  QCOMPARE(form.lb2->currentIndex().row(), 4);  // the program stop's line, selected at its synchronisation
  QCOMPARE(form.lFill->text(), QString("F1200"));
  QVERIFY(IsShown(form.ImG40) && !IsShown(form.ImG41) && !IsShown(form.imG42));
  QCOMPARE(Cell(form.sgTime, 1, 2), QString("0:00"));
  QVERIFY(Cell(form.sgTime, 1, 0).endsWith(" min"));
}

void MainWindowRunTest::spindleAndCoolantAreShownOnTheWorkTab() {
  TForm1& form = stand_->Open();
  QStringListModel model;
  ShowProgram(form, model, {"G21 G90 F1000", "M3 S6000 M8", "G1 X1"});
  form.pc1->setCurrentWidget(form.tsWork);
  cnc::Ust.SpinUpTime = cnc::TLimits{0, 0};  // left to the operator
  form.chbspon->setChecked(true);
  form.bGoClick();
  QCOMPARE(form.lSpindel->text(), QString("S6000"));
  QCOMPARE(form.lCool->text(), QString("M8"));
  QVERIFY(IsShown(form.imSP3) && !IsShown(form.imSP4) && !IsShown(form.imSP5));
  QVERIFY(IsShown(form.ImCool));
  QVERIFY(!IsShown(form.PRazgon));
  QVERIFY(stand_->windows.isEmpty());  // reminders off by default
}

void MainWindowRunTest::onlyAModelFileGivesTheSpindleFrames() {
  TForm1& form = stand_->Open();
  QFile::remove(stand_->scratch.Ust("mySpindel.sp"));
  const QString sample = Cell(form.sg1, 1, 2);
  QCOMPARE(form.LoadSpindel(), 0);
  QVERIFY(!Rs485Spindle);
  QCOMPARE(Cell(form.sg1, 1, 2), sample);

  cnc::TGridTable model(6, 21);
  model.SetCell(1, 1, "1");
  const char* frame[] = {"01", "06", "20", "00", "00", "01", "CRCL", "CRCH"};
  for (int r = 0; r < 8; ++r) model.SetCell(1, r + 2, frame[r]);
  QFile f(stand_->scratch.Ust("mySpindel.sp"));
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromStdString(cnc::GridToText(model)));
  f.close();
  QCOMPARE(form.LoadSpindel(), 1);
  QVERIFY(Rs485Spindle);
  QCOMPARE(Cell(form.sg1, 1, 2), QString("01"));
  QCOMPARE(cnc::CmdM3.Len, 8);
}

// Go pressed again on the same program, the position left as it is: the
// machine ends at X10 every time.
void MainWindowRunTest::goAgainEndsWhereTheProgramSays() {
  TForm1& form = stand_->Open();
  QStringListModel model;
  ShowProgram(form, model, {"G1 X10 F600", "M30"});
  form.pc1->setCurrentWidget(form.tsWork);
  for (int pass = 1; pass <= 3; ++pass) {
    form.bGoClick();
    QCOMPARE(StopLine, -1);
    QCOMPARE(cnc::PosSteps.X, cnc::Round(10 * cnc::AxisStepsPerMm[1]));
    QCOMPARE(cnc::PosSteps.Y, 0);
  }
  QCOMPARE(stand_->windows.size(), 3);
}

// The operator steps through the loaded program on the G-code tab (the
// step-through's record ends in inches), starts the animation, and presses
// Go twice on the Work tab while it runs: both runs read the program from
// its own start state, so they go the same way and end where it says (the
// second from where the first ended).
void MainWindowRunTest::goTwiceAfterSteppingRunsTheSameProgramTwice() {
  TForm1& form = stand_->Open();
  const QString path =
      stand_->scratch.Program(QStringLiteral("twice.nc"), "G1 X12.7 Y2 F600\nG20 G1 X0.25 Y0\nM30\n");
  stand_->messages.Clear();
  QVERIFY(form.LoadChosenFile(path));
  form.pc1->setCurrentWidget(form.tsPrev);
  for (int line = 0; line < 2; ++line) {
    form.lb1->setCurrentIndex(form.lb1->model()->index(line, 0));
    form.lb1Click();
  }
  QCOMPARE(int{cnc::CurrentCmd.Units}, 20);
  form.bAnimateClick();
  form.pc1->setCurrentWidget(form.tsWork);

  // The farthest X each run reaches, looked at from inside its waits.
  int32_t farthestX = 0;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &form, [&] { farthestX = std::max(farthestX, cnc::PosSteps.X); });
  look.start(0);
  const int32_t endX = cnc::Round(6.35 * cnc::AxisStepsPerMm[1]);
  for (int pass = 1; pass <= 2; ++pass) {
    farthestX = 0;
    form.bGoClick();
    QCOMPARE(StopLine, -1);
    QCOMPARE(cnc::PosSteps.X, endX);
    QCOMPARE(cnc::PosSteps.Y, 0);
    QCOMPARE(farthestX, cnc::Round(12.7 * cnc::AxisStepsPerMm[1]));
  }
  look.stop();
  form.bStop0Click();
  QCOMPARE(stand_->messages.Texts(), QStringList{});
}

// Closing the window mid-run stops the machine there: the run unwinds
// without finishing the program, no program-end window comes up for a
// window no one sees, the machine does not move on, and the shutdown runs
// once, with the position the machine stopped at.
void MainWindowRunTest::closingTheWindowDuringARunEndsIt() {
  cnc::TPositionI stoppedAt;
  {
    TForm1& form = stand_->Open();
    QStringListModel model;
    ShowProgram(form, model, {"G21 G90 F600", "G1 X20", "X40", "M30"});
    form.show();
    form.pc1->setCurrentWidget(form.tsWork);
    int inRun = 0;
    QTimer::singleShot(0, &form, [&] {
      ++inRun;
      form.close();
    });
    form.bGoClick();
    QCOMPARE(inRun, 1);
    QVERIFY(!form.isVisible());
    QVERIFY2(stand_->windows.isEmpty(), qPrintable(stand_->windows.join(" # ")));
    QVERIFY(StopLine != -1);
    stoppedAt = cnc::PosSteps;
    QVERIFY(stoppedAt.X < cnc::Round(40 * cnc::AxisStepsPerMm[1]));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCOMPARE(cnc::PosSteps, stoppedAt);
    stand_->Close();
  }
  QVERIFY(stand_->windows.isEmpty());
  QCOMPARE(cnc::PosSteps, stoppedAt);
  QFile ust(stand_->scratch.Ust("sgUst.1"));
  QVERIFY(ust.open(QIODevice::ReadOnly));
  const QList<QByteArray> rows = ust.readAll().split('\n');
  QVERIFY(rows.size() > 11);
  QCOMPARE(QString::fromLatin1(rows[11].trimmed()),
           QString::number(stoppedAt.X / cnc::AxisStepsPerMm[1], 'f', 3));
}

// The board stops answering while a run is paused (the worker sends no
// packet then, so the link is free): every command transfer hangs, as
// libusb would for 5 s each. The window goes on handling events, the
// operator's stop (closing the window during the run) comes back at once
// and says so on the status line, and once the board answers again the stop
// is the first thing it gets, with no motion after it.
void MainWindowRunTest::aBoardThatStopsAnsweringNeverFreezesTheWindow() {
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
  cnc::testing::TBoardSimulator& board = stand_->scope.Board();
  board.SetBus({cnc::testing::TBoardSimulator::TBusDevice{}});
  std::atomic<bool> hang{false};
  std::atomic<bool> released{false};
  std::atomic<int> hanging{0};
  std::atomic<int> packets{0};
  board.SetOutTransferHook([&](const uint8_t* block) {
    if (block[0] == cnc::kCmdMotion) ++packets;
    if (!hang) return;
    ++hanging;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!released && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::microseconds(200));
    --hanging;
  });
  // Its status reads too: the board is silent, and the window is told.
  board.SetInTransferHook([&] {
    if (!hang) return;
    ++hanging;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!released && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::microseconds(200));
    --hanging;
  });

  // The board counts as silent this soon, so that the close below comes
  // after the window was told.
  cnc::LinkState.SlowBoardMs = 20;
  TForm1& form = stand_->Open();
  QStringListModel model;
  ShowProgram(form, model, {"G21 G90 F600", "G1 X20", "X40", "M30"});
  form.show();
  form.pc1->setCurrentWidget(form.tsWork);
  QVERIFY(cnc::Connected);
  QVERIFY(WorkerThread);

  // Turns of the event loop during the run: pause once the board moves,
  // then the board stops answering, then the stop; the longest time between
  // two turns while the board does not answer, and what the stop took.
  QElapsedTimer clock;
  qint64 lastTurnMs = -1, longestGapMs = 0, stopMs = -1;
  size_t codesAtStop = 0;
  QString statusAfterStop;
  QTimer meter;
  meter.setInterval(5);
  connect(&meter, &QTimer::timeout, &form, [&] {
    if (!cnc::HoldFlag) {
      if (packets.load() >= 5) form.bPauseClick();
      return;
    }
    if (!hang) {
      hang = true;
      clock.start();
    }
    const qint64 now = clock.elapsed();
    if (lastTurnMs >= 0) longestGapMs = std::max(longestGapMs, now - lastTurnMs);
    lastTurnMs = now;
    if (now >= 40 && stopMs < 0) {
      codesAtStop = board.ReceivedCodes().size();
      QElapsedTimer took;
      took.start();
      form.close();
      stopMs = took.elapsed();
      statusAfterStop = form.Edit4->text();
    }
    if (now >= 300) released = true;
  });
  meter.start();
  form.bGoClick();
  // The run ended on the stop; the board may not have answered yet.
  QTRY_VERIFY_WITH_TIMEOUT(released.load() && hanging.load() == 0 && cnc::BlocksWaiting() == 0, 5000);
  meter.stop();

  QVERIFY(stopMs >= 0);
  QVERIFY2(stopMs < 50, qPrintable(QString::number(stopMs)));
  QVERIFY2(longestGapMs < 100, qPrintable(QString::number(longestGapMs)));
  QCOMPARE(statusAfterStop, QString::fromUtf8(texts::kBoardSilent));
  QTest::qWait(50);  // the worker's passes after the stop
  const std::vector<uint8_t> codes = board.ReceivedCodes();
  const std::vector<uint8_t> after(codes.begin() + static_cast<std::ptrdiff_t>(codesAtStop), codes.end());
  QVERIFY(!after.empty());
  QCOMPARE(after.front(), cnc::kCmdStop);
  QVERIFY(std::find(after.begin(), after.end(), cnc::kCmdMotion) == after.end());
  board.SetOutTransferHook(nullptr);
  board.SetInTransferHook(nullptr);
}

}  // namespace mainwindow_run_qt_test

CNC_QTEST_MAIN(mainwindow_run_qt_test::MainWindowRunTest);
#include "mainwindow_run_qt_test.moc"
