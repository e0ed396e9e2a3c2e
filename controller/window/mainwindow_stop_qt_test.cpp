// Stopping the machine from the main window, offscreen, with the simulated
// board found at start-up and its worker thread polling: closing the window
// in every state where something moves, the spindle and coolant switched
// off after a stop, lifts and descents that wait for the board however late
// its status comes, and the window given back after a stop that does not
// end the program.
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "ctlglobals.h"
#include "msgbox.h"
#include "notices.h"
#include "pause.h"
#include "portring.h"
#include "run.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "mainwindow_test_support.h"
#include "alarmdialog.h"
#include "calcedit.h"
#include "zzerodialog.h"
#include "commandlog.h"
#include "usbforward.h"
#include "qtestmain.h"

namespace mainwindow_stop_qt_test {

using namespace cncctl;
using cncctl::testing::LongProgram;
using cncctl::testing::TScratch;
using Codes = std::vector<uint8_t>;

namespace {

// The worker's status reads come this late (real milliseconds between its
// polls); the GUI thread keeps the tests' fast sleep.
std::atomic<int32_t> g_workerPollMs{0};
std::thread::id g_guiThread;

void PacedSleep(int32_t ms) {
  const int32_t late = g_workerPollMs.load();
  if (late > 0 && std::this_thread::get_id() != g_guiThread) {
    std::this_thread::sleep_for(std::chrono::milliseconds(late));
    return;
  }
  cnc::testing::YieldSleep(ms);
}

// From the first block that is not a motion packet on: a packet the worker
// had already taken when the stop came still goes out before it.
Codes CodesFromCommandSince(const cnc::testing::TCommandRecorder& log, size_t from) {
  Codes codes = log.CodesSince(from);
  size_t first = 0;
  while (first < codes.size() && codes[first] == cnc::kCmdMotion) ++first;
  return {codes.begin() + static_cast<std::ptrdiff_t>(first), codes.end()};
}

// A key as the platform hands it to the window.
void Key(TForm1& form, QEvent::Type type, int key) {
  QKeyEvent e(type, key, Qt::NoModifier);
  QCoreApplication::sendEvent(form.windowHandle(), &e);
}

// The controller as main() starts it on a scratch program folder, with the
// board present; a restart is a new window on the same folder and board.
class TBench : public cncctl::testing::TWindowStand {
 public:
  TBench() : TWindowStand(cncctl::testing::TBoardOnBus::Present) {
    g_guiThread = std::this_thread::get_id();
    g_workerPollMs = 0;
    cnc::SetSleepFunction(PacedSleep);
    cnc::SetUsbApi(&log);
    Start();
  }
  ~TBench() {
    g_workerPollMs = 0;
    Close();
    cnc::USBClose();
    cnc::SetUsbApi(&sim);
  }

  void Start() {
    Open();
    Form4 = new TForm4(form.get());
    Form6 = new TForm6(form.get());
    form->show();
    form->Timer1Timer();
  }
  // The window gone: the shutdown has run.
  void Close() {
    form.reset();
    Form4 = nullptr;
    Form6 = nullptr;
  }
  // A new process: the flags start clear.
  void Restart() {
    Close();
    StopLine = 0;
    LiftCount = 0;
    cnc::StopFlag = false;
    cnc::HoldFlag = false;
    Start();
  }

  // Enters a tab as the operator does and waits for its deferred redraws.
  void Enter(QWidget* page) { cncctl::testing::EnterTab(*form, page); }

  void Load(const QByteArray& program) { QVERIFY(form->LoadChosenFile(scratch.Program("job.nc", program))); }

  bool Standing() const { return !sim.Status().Busy(); }

  // Closes the window from inside `act`'s waits as soon as `now` holds.
  // Returns the number of blocks the board had when the window closed.
  size_t CloseDuring(const std::function<bool()>& now, const std::function<void()>& act) {
    size_t mark = std::numeric_limits<size_t>::max();
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!now()) return;
      watch.stop();
      mark = log.Count();
      promptsAtClose = windows.size();
      form->close();
    });
    watch.start();
    act();
    return mark;
  }

  cnc::testing::TBoardSimulator& sim = scope.Board();
  cnc::testing::TCommandRecorder log{sim};
  qsizetype promptsAtClose = 0;
};

// After a stop the board hears nothing but spindle and coolant off, as M9
// and M5 switch them, and the shutdown's reset.
Codes OffAndReset() {
  Codes codes{cnc::kCmdMCode};
  if (cnc::Ust.SpinUpTime.Max > 0) {
    if (Rs485Spindle) codes.push_back(cnc::kCmdRs485Frame);
    codes.push_back(cnc::kCmdMCode);
  }
  codes.push_back(cnc::kCmdReset);
  return codes;
}

Codes StopOffAndReset() {
  Codes codes{cnc::kCmdStop};
  for (uint8_t c : OffAndReset()) codes.push_back(c);
  return codes;
}

// A job that switches spindle and coolant on and cuts rows at Z-1, then
// changes the tool: a run that went on unattended would come back to the
// spindle and to the prompt.
QByteArray SpindleJob() {
  QByteArray text = "G21 G90 F600\nM3 S3000 M8\nG1 Z-1\n";
  for (int i = 1; i <= 10; ++i) text += "X" + QByteArray::number(i % 2 ? 20 : 0) + " Y" + QByteArray::number(i) + "\n";
  return text + "G0 Z5\nM6 T2\nM30\n";
}

int32_t StepsZ(double mm) { return cnc::Round(mm * cnc::Ust.StepsPerMm.Z); }

// A program whose job is left half done in the session: run, and the window
// closed at its fifth line.
void InterruptJob(TBench& b, const QByteArray& program) {
  b.Load(program);
  b.Enter(b.form->tsWork);
  b.CloseDuring([] { return StopLine >= 5; }, [&] { b.form->bGoClick(); });
  QVERIFY(StopLine >= 5);
  b.Restart();
  QVERIFY(IsShown(b.form->pSession));
}

// Runs a job and pauses it where the machine stands: at the spindle's
// start in its middle, the moves before it done. (A board paused with
// packets still queued reports busy until it goes on.) `paused` runs inside
// the run's wait; the run is ended after it.
void PausedRun(TBench& b, const std::function<void()>& paused) {
  QByteArray job = "G21 G90 F600\nG1 Z-1\n";
  for (int i = 1; i <= 12; ++i) {
    job += "X" + QByteArray::number(i % 2 ? 20 : 0) + " Y" + QByteArray::number(i) + "\n";
    if (i == 6) job += "M3 S3000\n";
  }
  b.Load(job + "G0 Z5\nM30\n");
  b.Enter(b.form->tsWork);
  bool done = false;
  QTimer driver;
  driver.setInterval(0);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (StopLine < 5 || !cnc::RingIsEmpty() || !b.Standing()) return;
    driver.stop();
    b.form->bPause->click();
    done = true;
    paused();
    cnc::StopFlag = true;  // whatever `paused` left, the run ends
  });
  driver.start();
  b.form->bGoClick();
  QVERIFY(done);
}

}  // namespace

class MainWindowStopTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void closingStopsWhateverMoves_data();
  void closingStopsWhateverMoves();
  void quickExitSwitchesSpindleAndCoolantOff();
  void aResumedJobLiftsTheToolBeforeTheSpindleStarts();
  void liftsAndTheDescentWaitForTheBoard_data();
  void liftsAndTheDescentWaitForTheBoard();
  void aRunStoppedByTheRollBackGivesTheWindowBack();
};

void MainWindowStopTest::cleanup() { cncctl::testing::ResetForWindowTest(); }

void MainWindowStopTest::closingStopsWhateverMoves_data() {
  QTest::addColumn<QString>("state");
  for (const char* s : {"run", "resume's approach", "resume's descent", "lift on the pause panel",
                        "lowering on resume", "key jog", "Z-zero descent", "Z-zero lift", "tab change's wait",
                        "roll-back"})
    QTest::newRow(s) << QString::fromLatin1(s);
}

// The window closed while something moves or is about to: the board gets
// the stop, then spindle and coolant off and the shutdown's reset, and
// nothing else (no motion packet, no continue, no further move), and no
// prompt comes up for a window no one sees.
void MainWindowStopTest::closingStopsWhateverMoves() {
  QFETCH(QString, state);
  TBench b;
  TForm1& form = *b.form;
  size_t mark = std::numeric_limits<size_t>::max();
  const QByteArray program = SpindleJob();

  if (state == "run") {
    b.Load(program);
    b.Enter(form.tsWork);
    mark = b.CloseDuring([] { return StopLine >= 5; }, [&] { form.bGoClick(); });
  } else if (state == "resume's approach" || state == "resume's descent") {
    InterruptJob(b, program);
    TForm1& again = *b.form;
    const int32_t topZ = StepsZ(cnc::ProgramBox.MaxZ);
    const int32_t stopX = cnc::Round(StopPoint.X * cnc::Ust.StepsPerMm.X);
    const int32_t startZ = b.sim.Counters().Z;
    bool wasUp = false;
    const bool approach = state == "resume's approach";
    mark = b.CloseDuring(
        [&] {
          const cnc::TPositionI at = b.sim.Counters();
          if (approach) return at.Z > startZ && at.Z < topZ;
          wasUp = wasUp || at.Z == topZ;
          return wasUp && at.X == stopX && at.Z < topZ;
        },
        [&] { again.bLoad1Click(); });
  } else if (state == "lift on the pause panel" || state == "lowering on resume") {
    const bool lowering = state == "lowering on resume";
    PausedRun(b, [&] {
      const size_t moves = b.sim.AxisMoves().size();
      mark = b.CloseDuring(
          [&] {
            const auto all = b.sim.AxisMoves();
            return all.size() > moves && (!lowering || all.back().Dir < 0) && b.sim.Status().Busy();
          },
          [&] {
            form.bUp1mm->click();
            if (lowering) {
              form.bUp1mm->click();
              form.bResume->click();
            }
          });
    });
  } else if (state == "key jog") {
    b.Enter(form.tsJoy);
    Key(form, QEvent::KeyPress, Qt::Key_Right);
    QTRY_VERIFY(!b.Standing());
    mark = b.log.Count();
    form.close();
    Key(form, QEvent::KeyRelease, Qt::Key_Right);
  } else if (state == "Z-zero descent") {
    b.Enter(form.tsJoy);
    QTimer::singleShot(0, Form6, [] { Form6->bStart->click(); });
    // Should the dialog outlive the window, the test still ends.
    QTimer::singleShot(2000, Form6, [] { Form6->reject(); });
    mark = b.CloseDuring(
        [&] {
          int steps = 0;
          for (const auto& a : b.log.Since(0)) steps += a.Command.Code == cnc::kCmdSingleStep;
          return steps >= 3;
        },
        [&] { form.bgotoWZClick(); });
  } else if (state == "Z-zero lift") {
    b.Enter(form.tsJoy);
    QTimer::singleShot(0, Form6, [] {
      Form6->Edit1->setText(QStringLiteral("10.5"));
      Form6->bEnd->click();
    });
    QTimer::singleShot(2000, Form6, [] { Form6->reject(); });
    const size_t from = b.log.Count();
    mark = b.CloseDuring(
        [&] {
          int steps = 0;
          for (const auto& a : b.log.Since(from)) steps += a.Command.Code == cnc::kCmdSingleStep;
          return steps >= 3;
        },
        [&] { form.bgotoWZClick(); });
  } else if (state == "tab change's wait") {
    // The board goes on reporting a move after the jog's stop: the change
    // waits, the page left shown again meanwhile.
    b.Enter(form.tsJoy);
    b.sim.SetStalled(true);
    const size_t from = b.log.Count();
    mark = b.CloseDuring(
        [&] {
          return form.pc1->currentWidget() == form.tsJoy && !b.log.CodesSince(from).empty();
        },
        [&] { form.pc1->setCurrentWidget(form.tsWork); });
    QCOMPARE(form.pc1->currentWidget(), form.tsJoy);
  } else if (state == "roll-back") {
    b.Enter(form.tsJoy);
    b.sim.SetEndSwitch(7, 1, -700, false);
    cnc::SendSetPosition(cnc::MakePosI(-1000, 0, 0));
    QTRY_VERIFY(Form4->isVisible());
    mark = b.CloseDuring([&] { return !b.sim.AxisMoves().empty() && b.sim.Status().Busy(); },
                         [&] { Form4->bOtkat->click(); });
  }
  QVERIFY2(mark != std::numeric_limits<size_t>::max(), "the window was never closed");
  QVERIFY(!b.form->isVisible());
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  b.Close();
  QCOMPARE(CodesFromCommandSince(b.log, mark), StopOffAndReset());
  const auto after = b.log.Since(mark);
  QCOMPARE(int(after[after.size() - OffAndReset().size()].Command.MCode), 9);
  if (cnc::Ust.SpinUpTime.Max > 0) QCOMPARE(int(after[after.size() - 2].Command.MCode), 5);
  QCOMPARE(b.windows.size(), b.promptsAtClose);
}

// "Останов" on the pause panel: the stop, then spindle and coolant off,
// then the reset; the board hears nothing else.
void MainWindowStopTest::quickExitSwitchesSpindleAndCoolantOff() {
  TBench b;
  size_t mark = 0;
  PausedRun(b, [&] {
    mark = b.log.Count();
    b.form->bSession1->click();
  });
  b.Close();
  QCOMPARE(CodesFromCommandSince(b.log, mark), StopOffAndReset());
  QVERIFY(b.sim.ProtocolErrors().empty());
}

// The job left with its spindle stopped is taken up again: the tool goes up
// clear of the work first, and only there do coolant and spindle start.
void MainWindowStopTest::aResumedJobLiftsTheToolBeforeTheSpindleStarts() {
  TBench b;
  InterruptJob(b, SpindleJob());
  const int32_t topZ = StepsZ(cnc::ProgramBox.MaxZ);
  const int32_t stoppedZ = b.sim.Counters().Z;
  QVERIFY(stoppedZ < topZ);
  const size_t mark = b.log.Count();
  b.form->bLoad1Click();
  QCOMPARE(StopLine, -1);
  bool started = false;
  for (const auto& a : b.log.Since(mark)) {
    if (a.Command.Code != cnc::kCmdMCode || (a.Command.MCode != 3 && a.Command.MCode != 8)) continue;
    started = true;
    QCOMPARE(a.At.Z, topZ);
  }
  QVERIFY(started);
  const std::vector<std::string> errors = b.sim.ProtocolErrors();
  QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());
}

void MainWindowStopTest::liftsAndTheDescentWaitForTheBoard_data() {
  QTest::addColumn<int>("statusLateMs");
  QTest::newRow("status as the tests' sleep gives it") << 0;
  QTest::newRow("status 12 ms late") << 12;
  QTest::newRow("status 50 ms late") << 50;
}

// Thirty lifts pressed one after the other on the pause panel, then the
// resume: each lift is a whole millimetre, the descent brings the tool back
// to the paused depth exactly, and no move is ever sent over a running one,
// however late the worker's status reads come.
void MainWindowStopTest::liftsAndTheDescentWaitForTheBoard() {
  QFETCH(int, statusLateMs);
  TBench b;
  constexpr int kLifts = 30;
  PausedRun(b, [&] {
    g_workerPollMs = statusLateMs;
    const int32_t z0 = b.sim.Counters().Z;
    for (int i = 0; i < kLifts; ++i) b.form->bUp1mm->click();
    QCOMPARE(LiftCount, kLifts);
    QCOMPARE(b.sim.Counters().Z - z0, kLifts * StepsZ(1.0));
    b.form->bResume->click();
    QCOMPARE(LiftCount, 0);
    QCOMPARE(b.sim.Counters().Z, z0);
    g_workerPollMs = 0;
  });
  const std::vector<std::string> errors = b.sim.ProtocolErrors();
  QVERIFY2(errors.empty(), errors.empty() ? "" : errors.front().c_str());
}

// The alarm's roll-back stops the run, and the program goes on: the run
// gives the window back as its normal end does.
void MainWindowStopTest::aRunStoppedByTheRollBackGivesTheWindowBack() {
  TBench b;
  TForm1& form = *b.form;
  b.Load(LongProgram());
  b.Enter(form.tsWork);
  bool rolledBack = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (StopLine < 5) return;
    watch.stop();
    rolledBack = true;
    Form4->bOtkatClick();
  });
  watch.start();
  form.bGoClick();
  QVERIFY(rolledBack);
  QVERIFY(StopLine > 0);
  QVERIFY(IsShown(form.pc1->tabBar()));
  QVERIFY(IsShown(form.bGo));
  QVERIFY(!IsShown(form.bPause));
  QVERIFY(!IsShown(form.GbCorrZ));
  // The window is the idle one: a tab can be entered again.
  b.Enter(form.tsJoy);
  QCOMPARE(form.pc1->currentWidget(), form.tsJoy);
}

}  // namespace mainwindow_stop_qt_test

CNC_QTEST_MAIN(mainwindow_stop_qt_test::MainWindowStopTest);
#include "mainwindow_stop_qt_test.moc"
