// The status display and the end-switch alarm on the main window, offscreen,
// with the simulated board found at start-up and its worker thread polling:
// the position the counters give, the traces, the alarm opened by the
// running status timer, and the roll-back off a switch down to the limit it
// writes into the machine table.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSlider>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QIODevice>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "canvaspanel.h"
#include "ctltexts.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "msgbox.h"
#include "notices.h"
#include "portring.h"
#include "preview.h"
#include "run.h"
#include "qpainter_canvas.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "status.h"
#include "mainwindow.h"
#include "mainwindow_test_support.h"
#include "alarmdialog.h"
#include "zzerodialog.h"
#include "commandlog.h"
#include "usbforward.h"
#include "qtestmain.h"

namespace mainwindow_status_qt_test {

using namespace cncctl;
using cncctl::testing::TScratch;

namespace {

// The board behind a recorder that can make inputs read high that the
// board's own lines never raise (an unconnected line).
class TWatchedBoard final : public cnc::testing::TCommandRecorder {
 public:
  explicit TWatchedBoard(cnc::testing::TBoardSimulator& sim) : TCommandRecorder(sim) {}

  std::atomic<uint8_t> ExtraInputs{0};

  int ControlTransfer(cnc::TUsbHandle* h, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                      uint8_t* data, uint16_t length, unsigned int timeoutMs) override {
    const int r = TCommandRecorder::ControlTransfer(h, requestType, request, value, index, data, length, timeoutMs);
    if (requestType != cnc::kOutRequestType && r > static_cast<int>(cnc::kStatusInputs))
      data[cnc::kStatusInputs] |= ExtraInputs.load();
    return r;
  }
};

// The controller as main() starts it on a scratch program folder, with the
// board present at start-up.
class TBench : public cncctl::testing::TWindowStand {
 public:
  TBench() : TWindowStand(cncctl::testing::TBoardOnBus::Present) {
    cnc::SetSleepFunction(cnc::testing::YieldSleep);
    cnc::SetUsbApi(&watched_);
    Open();
    Form4 = new TForm4(form.get());
    Form6 = new TForm6(form.get());
    form->show();
  }
  ~TBench() {
    form.reset();
    Form4 = nullptr;
    Form6 = nullptr;
    cnc::USBClose();
    cnc::SetUsbApi(&sim);
  }

  // Enters a tab as the operator does and waits for its deferred redraws.
  void Enter(QWidget* page) { cncctl::testing::EnterTab(*form, page); }

  // Puts the board's counters somewhere and lets the worker's next poll
  // carry them into the status block.
  void PutCounters(int32_t x, int32_t y, int32_t z) {
    cnc::SendSetPosition(cnc::MakePosI(x, y, z));
    cnc::ReadStatus();
  }

  QString Shown(QTableWidget* grid, int row) const { return Cell(grid, 1, row); }

  // Raises an input line and lets the status display see it at once.
  void Raise(int bit) {
    sim.SetInputTriggered(bit, true);
    cnc::ReadStatus();
    form->TimerUSBTimer();
  }

  cnc::testing::TBoardSimulator& sim = scope.Board();
  TWatchedBoard watched_{sim};
};

bool IsYellow(const QImage& image, const cnc::TPositionI& at) {
  return image.rect().contains(at.X, at.Y) && image.pixelColor(at.X, at.Y) == cnc::ToQColor(cnc::kColorYellow);
}

QByteArray Line(const QString& path, int index) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().split('\n').value(index).trimmed();
}

// Counts the times a window is shown.
class TShowCounter : public QObject {
 public:
  explicit TShowCounter(QWidget* w) { w->installEventFilter(this); }
  int Shows = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) ++Shows;
    return false;
  }
};

std::array<bool, 7> Ticks() {
  std::array<bool, 7> t{};
  const auto boxes = Form4->Boxes();
  for (size_t i = 0; i < boxes.size(); ++i) t[i] = boxes[i]->isChecked();
  return t;
}

constexpr std::array<bool, 7> kLeftOnly = {true, false, false, false, false, false, false};

// A program of rows long enough to be stopped in its middle.
QByteArray RowsProgram() {
  QByteArray program = "G21 G90 F1200\nG1 Z-1\n";
  for (int i = 1; i <= 12; ++i) program += "X" + QByteArray::number(i % 2 ? 10 : 0) + " Y" + QByteArray::number(i) + "\n";
  return program + "G0 Z5\nM30\n";
}

// Checks a condition on the GUI thread every time the event loop runs,
// and acts once it holds.
class TWhen {
 public:
  TWhen(std::function<bool()> condition, std::function<void()> action)
      : condition_(std::move(condition)), action_(std::move(action)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (!condition_()) return;
      timer_.stop();
      action_();
    });
    timer_.start(0);
  }
  bool Done() const { return !timer_.isActive(); }

 private:
  std::function<bool()> condition_;
  std::function<void()> action_;
  QTimer timer_;
};

}  // namespace

class MainWindowStatusTest : public QObject {
  Q_OBJECT
 private slots:
  void oneTickShowsTheCountersAndTracesTheWorkView();
  void joystickTabDrawsOnTheMapOnlyInMapMode();
  void aSwitchOpensTheAlarmOnceWhileTheDisplayGoesOn();
  void inputsThatAreNoAlarmOpenNothing_data();
  void inputsThatAreNoAlarmOpenNothing();
  void aRunWaitsUnderTheAlarmAndGoesOnAfterContinue();
  void rollBackMovesOffTheSwitchTwiceAndSetsTheLimit();
  void rollBackWithLeftAndTopMovesXAndSetsOnlyItsMinimum();
  void rollBackWithNothingTickedOnlyStops();
  void theAlarmsStopEndsTheControllerAndNothingMovesAfter();
  void continueWithTheSwitchStillMadeKeepsTheHold();
  void aTabChangeNeverRewritesTheCountersUnderAMove();
  void aTabChangeWaitsWithTheWindowAlive_data();
  void aTabChangeWaitsWithTheWindowAlive();
};

void MainWindowStatusTest::oneTickShowsTheCountersAndTracesTheWorkView() {
  TBench b;
  TForm1& form = *b.form;
  // The work view shows the program the machine is to cut.
  QVERIFY(form.LoadChosenFile(b.scratch.Program("plate.nc", "G21 G90\nG0 X0 Y0\nG1 X40 Y20 F300\nM30\n")));
  b.Enter(form.tsWork);
  QCOMPARE(cnc::Ust.StepsPerMm, cnc::MakePos(400, 400, 400));
  b.PutCounters(4000, 2000, -1200);
  // Where the work view, drawn for its own panel, has the point.
  const auto onWork = [&form](const cnc::TPosition& p) {
    cnc::TPositionI at;
    form.DrawFor(form.P2, [&] { at = cnc::WorldToScreen(p); });
    return at;
  };
  const cnc::TPositionI at = onWork(cnc::MakePos(10, 5, -3));
  QVERIFY(form.P2->Canvas().rect().contains(at.X, at.Y));
  QVERIFY(!IsYellow(form.P2->Canvas(), at));

  form.TimerUSBTimer();
  QCOMPARE(cnc::PosSteps, cnc::MakePosI(4000, 2000, -1200));
  QCOMPARE(cnc::CurPos, cnc::MakePos(10, 5, -3));
  QCOMPARE(b.Shown(form.sgXYZ, 1), QStringLiteral("10.000"));
  QCOMPARE(b.Shown(form.sgXYZ, 2), QStringLiteral("5.000"));
  QCOMPARE(b.Shown(form.sgXYZ, 3), QStringLiteral("-3.000"));
  QCOMPARE(form.zMeter->Value(), -3.0);
  QVERIFY(IsYellow(form.P2->Canvas(), at));

  // The running timer follows the board on its own.
  b.PutCounters(8000, 3200, 0);
  QTRY_COMPARE(b.Shown(form.sgXYZ, 1), QStringLiteral("20.000"));
  QCOMPARE(b.Shown(form.sgXYZ, 2), QStringLiteral("8.000"));
  QVERIFY(IsYellow(form.P2->Canvas(), onWork(cnc::MakePos(20, 8, 0))));
  QVERIFY(b.sim.ProtocolErrors().empty());
}

// The map traces the tool while the board moves and is drawn afresh where
// it stopped; with the map mode off the tab shows the position only.
void MainWindowStatusTest::joystickTabDrawsOnTheMapOnlyInMapMode() {
  TBench b;
  TForm1& form = *b.form;
  QVERIFY(form.LoadChosenFile(b.scratch.Program("plate.nc", "G21 G90\nG0 X0 Y0\nG1 X40 Y20 F300\nM30\n")));
  form.sbCoarse->click();  // another mouse mode: no map
  QVERIFY(!form.sbReal->isChecked());
  b.Enter(form.tsJoy);
  b.sim.SetStalled(true);  // busy for as long as the test looks
  b.PutCounters(4000, 2000, -400);
  const QImage map = form.p3->Canvas().copy();
  form.TimerUSBTimer();
  QCOMPARE(b.Shown(form.sgXYZJoy, 1), QStringLiteral("10.000"));
  QCOMPARE(form.zMeter->Value(), -1.0);
  QCOMPARE(form.p3->Canvas(), map);
  QCOMPARE(LastMapPos, cnc::TPosition{});

  form.sbReal->click();
  form.TimerUSBTimer();
  QVERIFY(IsYellow(form.p3->Canvas(), cnc::WorldToScreen(cnc::CurPos)));
  QCOMPARE(LastMapPos, cnc::TPosition{});  // busy: no redraw yet

  b.sim.SetStalled(false);
  cnc::ReadStatus();
  QVERIFY(!cnc::StatusBlock.Load().Busy());
  form.TimerUSBTimer();
  QCOMPARE(LastMapPos, cnc::MakePos(10, 5, -1));
  // The redraw replaced the trace with the map.
  QCOMPARE(form.p3->Canvas().pixelColor(5, 5), PrevBmp.pixelColor(5, 5));
  LastMapPos = {};
}

void MainWindowStatusTest::aSwitchOpensTheAlarmOnceWhileTheDisplayGoesOn() {
  TBench b;
  TForm1& form = *b.form;
  b.Enter(form.tsJoy);
  TShowCounter shows(Form4);
  b.sim.SetInputTriggered(7, true);  // left
  QTRY_VERIFY(Form4->isVisible());
  QCOMPARE(Ticks(), kLeftOnly);
  QVERIFY(Form4->bOtkat->isVisible());
  QCOMPARE(Form4->CheckBox7->text(), QString::fromUtf8("Кнопка СТОП"));

  // The display goes on under the dialog, which opens only once.
  b.PutCounters(1200, -400, 0);
  QTRY_COMPARE(b.Shown(form.sgXYZJoy, 1), QStringLiteral("3.000"));
  QCOMPARE(b.Shown(form.sgXYZJoy, 2), QStringLiteral("-1.000"));
  b.PutCounters(2000, -400, 0);
  QTRY_COMPARE(b.Shown(form.sgXYZJoy, 1), QStringLiteral("5.000"));
  QVERIFY(Form4->isVisible());
  QCOMPARE(shows.Shows, 1);

  // "Продолжим": continue goes to the board, the flags are clear.
  QVERIFY(cnc::HoldFlag);
  b.sim.SetInputTriggered(7, false);
  cnc::StopFlag = true;
  const size_t before = b.watched_.Count();
  Form4->bReset1->click();
  QVERIFY(!Form4->isVisible());
  QCOMPARE(b.watched_.CommandCodesSince(before), std::vector<uint8_t>{cnc::kCmdContinue});
  QVERIFY(!cnc::StopFlag);
  QVERIFY(!cnc::HoldFlag);

  // On the Work tab the dialog has no roll-back.
  b.Enter(form.tsWork);
  b.sim.SetInputTriggered(4, true);  // far
  QTRY_VERIFY(Form4->isVisible());
  QVERIFY(!Form4->bOtkat->isVisible());
  QCOMPARE(Ticks(), (std::array<bool, 7>{false, false, false, true, false, false, false}));
  QCOMPARE(shows.Shows, 2);

  // "Останов" resets the board and ends the controller.
  const size_t beforeStop = b.watched_.Count();
  Form4->bReset->click();
  QCOMPARE(b.watched_.CommandCodesSince(beforeStop), std::vector<uint8_t>{cnc::kCmdReset});
  QVERIFY(cnc::StopFlag);
  QVERIFY(b.sim.ProtocolErrors().empty());
}

void MainWindowStatusTest::inputsThatAreNoAlarmOpenNothing_data() {
  QTest::addColumn<int>("boardBit");
  QTest::addColumn<uint8_t>("lineHigh");
  QTest::addColumn<bool>("zSearch");
  QTest::newRow("the bit the idle byte clears") << -1 << uint8_t{0x08} << false;
  QTest::newRow("left while the Z-zero dialog shows") << 7 << uint8_t{0} << true;
  QTest::newRow("the probe while the Z-zero dialog shows") << 2 << uint8_t{0} << true;
}

void MainWindowStatusTest::inputsThatAreNoAlarmOpenNothing() {
  QFETCH(int, boardBit);
  QFETCH(uint8_t, lineHigh);
  QFETCH(bool, zSearch);
  TBench b;
  TForm1& form = *b.form;
  b.Enter(form.tsJoy);
  if (zSearch) Form6->show();
  if (boardBit >= 0) b.sim.SetInputTriggered(boardBit, true);
  b.watched_.ExtraInputs = lineHigh;
  // Two ticks that saw the input: the second position is shown only after
  // a tick that read the status with it.
  b.PutCounters(400, 0, 0);
  QTRY_COMPARE(b.Shown(form.sgXYZJoy, 1), QStringLiteral("1.000"));
  b.PutCounters(800, 0, 0);
  QTRY_COMPARE(b.Shown(form.sgXYZJoy, 1), QStringLiteral("2.000"));
  QVERIFY(cnc::StatusBlock.Load().Inputs() != cnc::Ust.InIdle);
  QVERIFY(!Form4->isVisible());
  Form6->hide();
}

// A switch hit during a run: nothing more is streamed while the alarm is up,
// and "Продолжим" lets the run go on to its end.
void MainWindowStatusTest::aRunWaitsUnderTheAlarmAndGoesOnAfterContinue() {
  TBench b;
  TForm1& form = *b.form;
  const TModalHandler previous = SetModalHandler([](const QStringList&) { return true; });
  QByteArray program = "G21 G90 F1200\nG1 Z-1\n";
  for (int i = 1; i <= 12; ++i) program += "X" + QByteArray::number(i % 2 ? 10 : 0) + " Y" + QByteArray::number(i) + "\n";
  program += "G0 Z5\nM30\n";
  QVERIFY(form.LoadChosenFile(b.scratch.Program("rows.nc", program)));
  b.Enter(form.tsWork);
  StopLine = 0;

  int turns = 0;
  int64_t packetsUnderAlarm = -1;
  bool held = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (turns == 0) {
      if (StopLine < 4) return;
      b.sim.SetInputTriggered(7, true);
      cnc::ReadStatus();
      form.TimerUSBTimer();
    }
    ++turns;
    // A packet that passed the worker's look at the flag still goes out.
    if (turns == 5) packetsUnderAlarm = b.sim.MotionPackets();
    if (turns < 200) return;
    held = Form4->isVisible() && b.sim.MotionPackets() == packetsUnderAlarm;
    b.sim.SetInputTriggered(7, false);
    watch.stop();
    Form4->bReset1->click();
  });
  watch.start();
  form.bGoClick();
  SetModalHandler(previous);
  QVERIFY(turns >= 200);
  QVERIFY(held);
  QVERIFY(!Form4->isVisible());
  QCOMPARE(StopLine, -1);
  QCOMPARE(b.sim.Counters(), cnc::MakePosI(0, 12 * 400, 5 * 400));
  QVERIFY(b.sim.ProtocolErrors().empty());
  StopLine = 0;
}

// Off the left switch: the stop, then two millimetres of X in two moves,
// the second sent only once the board has finished the first, then the
// position reached becomes the table's X minimum.
void MainWindowStatusTest::rollBackMovesOffTheSwitchTwiceAndSetsTheLimit() {
  TBench b;
  TForm1& form = *b.form;
  b.Enter(form.tsJoy);
  b.sim.SetEndSwitch(7, 1, -700, false);  // left: X below -700 steps
  b.PutCounters(-1000, 400, -200);
  QTRY_VERIFY(Form4->isVisible());
  QCOMPARE(Ticks(), kLeftOnly);
  const auto filesBefore = b.scratch.UstFiles();
  const cnc::TUst ustBefore = cnc::Ust;

  const size_t before = b.watched_.Count();
  // A second click while the first roll-back runs starts no other.
  bool clickedAgain = false;
  QTimer::singleShot(0, Form4, [&] {
    clickedAgain = Form4->isVisible();
    Form4->bOtkat->click();
  });
  Form4->bOtkat->click();
  QVERIFY(clickedAgain);
  QCOMPARE(b.watched_.CommandCodesSince(before), (std::vector<uint8_t>{cnc::kCmdStop, cnc::kCmdAxisMove, cnc::kCmdAxisMove}));
  const auto arrivals = b.watched_.CommandsSince(before);
  const auto& first = arrivals[1];
  const auto& second = arrivals[2];
  QCOMPARE(first.At, cnc::MakePosI(-1000, 400, -200));
  QCOMPARE(second.At, cnc::MakePosI(-600, 400, -200));
  QVERIFY(!second.Busy);
  const auto moves = b.sim.AxisMoves();
  QCOMPARE(moves.size(), size_t{2});
  for (const auto& m : moves) {
    QCOMPARE(m.Axis, 1);
    QCOMPARE(m.Dir, 1);
    QCOMPARE(m.Steps, uint16_t{400});
    QCOMPARE(int32_t{m.Period}, ustBefore.MinStepPeriod.X * 16);
    QCOMPARE(int32_t{m.Ramp}, ustBefore.RampTicks.X);
  }
  QCOMPARE(b.sim.Counters(), cnc::MakePosI(-200, 400, -200));
  QVERIFY(b.sim.ProtocolErrors().empty());

  // Released: the dialog closes, the limit is where the machine stands.
  QVERIFY(!Form4->isVisible());
  QCOMPARE(cnc::Ust.TableMin.X, -0.5);
  QCOMPARE(Line(b.scratch.Ust("sgUst.1"), 2), QByteArray("-0.500"));
  const auto filesAfter = b.scratch.UstFiles();
  for (auto it = filesBefore.begin(); it != filesBefore.end(); ++it) {
    if (it.key() != QStringLiteral("ust/sgUst.1")) QCOMPARE(filesAfter.value(it.key()), it.value());
  }
  QCOMPARE(cnc::Ust.TableMax, ustBefore.TableMax);
  QCOMPARE(cnc::Ust.TableMin.Y, ustBefore.TableMin.Y);
  // The stop's flags stay until a continue or a tab's redraw.
  QVERIFY(cnc::StopFlag);
  QVERIFY(cnc::HoldFlag);

  // Another alarm, another roll-back: the same again from the new place.
  b.PutCounters(-1000, 400, -200);
  QTRY_VERIFY(Form4->isVisible());
  Form4->bOtkat->click();
  QVERIFY(!Form4->isVisible());
  QCOMPARE(b.sim.AxisMoves().size(), size_t{4});
  QVERIFY(b.sim.ProtocolErrors().empty());
}

// Both boxes ticked, X is moved; here both inputs hang on X, so the move
// releases them and only X's minimum is set.
void MainWindowStatusTest::rollBackWithLeftAndTopMovesXAndSetsOnlyItsMinimum() {
  TBench b;
  TForm1& form = *b.form;
  b.Enter(form.tsJoy);
  b.sim.SetEndSwitch(7, 1, -700, false);
  b.sim.SetEndSwitch(0, 1, -700, false);
  b.PutCounters(-1000, 0, 0);
  QTRY_VERIFY(Form4->isVisible());
  QCOMPARE(Ticks(), (std::array<bool, 7>{true, false, false, false, true, false, false}));
  const cnc::TUst ustBefore = cnc::Ust;
  Form4->bOtkat->click();
  QVERIFY(!Form4->isVisible());
  const auto moves = b.sim.AxisMoves();
  QCOMPARE(moves.size(), size_t{2});
  for (const auto& m : moves) QCOMPARE(m.Axis, 1);
  QCOMPARE(cnc::Ust.TableMin.X, -0.5);
  QCOMPARE(cnc::Ust.TableMax, ustBefore.TableMax);
  QCOMPARE(cnc::Ust.TableMin.Z, ustBefore.TableMin.Z);
}

// Unticked by hand: the machine is stopped and nothing moves; the dialog
// stays while the input is still triggered and closes once it is not, with
// no limit set either way.
void MainWindowStatusTest::rollBackWithNothingTickedOnlyStops() {
  TBench b;
  TForm1& form = *b.form;
  b.Enter(form.tsJoy);
  b.sim.SetEndSwitch(7, 1, -700, false);
  b.PutCounters(-1000, 0, 0);
  QTRY_VERIFY(Form4->isVisible());
  const auto files = b.scratch.UstFiles();
  const cnc::TUst ustBefore = cnc::Ust;
  for (QCheckBox* box : Form4->Boxes()) box->setChecked(false);

  size_t before = b.watched_.Count();
  Form4->bOtkat->click();
  QCOMPARE(b.watched_.CommandCodesSince(before), std::vector<uint8_t>{cnc::kCmdStop});
  QVERIFY(Form4->isVisible());

  b.PutCounters(0, 0, 0);  // moved off by other means
  before = b.watched_.Count();
  Form4->bOtkat->click();
  QCOMPARE(b.watched_.CommandCodesSince(before), std::vector<uint8_t>{cnc::kCmdStop});
  QVERIFY(!Form4->isVisible());
  QVERIFY(b.sim.AxisMoves().empty());
  QCOMPARE(b.scratch.UstFiles(), files);
  QCOMPARE(cnc::Ust, ustBefore);
}

// The stop button pressed in the middle of a run, "Останов" clicked in
// the alarm, all inside the program's own event loop as main() runs it:
// the loop ends, the ring is empty from the click on, and the board gets
// nothing after the reset but the shutdown's; the shutdown keeps the
// position and the run for the next start.
void MainWindowStatusTest::theAlarmsStopEndsTheControllerAndNothingMovesAfter() {
  TBench b;
  TForm1& form = *b.form;
  const TModalHandler previous = SetModalHandler([](const QStringList&) { return true; });
  QVERIFY(form.LoadChosenFile(b.scratch.Program("rows.nc", RowsProgram())));
  b.Enter(form.tsWork);
  QVERIFY(form.SessionLoaded);
  StopLine = 0;

  size_t atStop = 0;
  int64_t packetsAtStop = -1;
  bool ringEmptyAtStop = false;
  TWhen raise([&] { return StopLine >= 4; }, [&] { b.Raise(2); });  // the stop button
  TWhen stop([&] { return Form4->isVisible(); },
             [&] {
               atStop = b.watched_.Count();
               QTest::mouseClick(Form4->bReset, Qt::LeftButton);
               ringEmptyAtStop = cnc::RingIsEmpty();
               packetsAtStop = b.sim.MotionPackets();
             });
  QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.bGo, Qt::LeftButton); });
  // The loop that never ends would hold the test: it is ended from outside.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  const int rc = QApplication::exec();
  guard.stop();
  SetModalHandler(previous);
  QCOMPARE(rc, 0);
  QVERIFY(stop.Done());
  QVERIFY(ringEmptyAtStop);
  QCOMPARE(b.watched_.CommandCodesSince(atStop), std::vector<uint8_t>{cnc::kCmdReset});
  QCOMPARE(b.sim.MotionPackets(), packetsAtStop);
  QVERIFY(cnc::StopFlag);
  const int32_t stoppedAt = StopLine;
  QVERIFY(stoppedAt >= 4);

  // The shutdown as main() makes it once the loop has ended.
  const cnc::TPositionI machine = b.sim.Counters();
  b.form.reset();
  // The shutdown switches coolant and spindle off (M9, M5) before its reset.
  QCOMPARE(b.watched_.CommandCodesSince(atStop),
           (std::vector<uint8_t>{cnc::kCmdReset, cnc::kCmdMCode, cnc::kCmdMCode, cnc::kCmdReset}));
  QCOMPARE(b.sim.MotionPackets(), packetsAtStop);
  const QByteArray saved = Line(b.scratch.Ust("sgUst.1"), 11) + " " + Line(b.scratch.Ust("sgUst.2"), 11) + " " +
                           Line(b.scratch.Ust("sgUst.3"), 11);
  QCOMPARE(saved, QByteArray::number(machine.X / 400.0, 'f', 3) + " " + QByteArray::number(machine.Y / 400.0, 'f', 3) +
                      " " + QByteArray::number(machine.Z / 400.0, 'f', 3));
  QFile state(b.scratch.Ust("state.sg"));
  QVERIFY(state.open(QIODevice::ReadOnly));
  QVERIFY(state.readAll().contains("column=\"2\" row=\"1\" text=\"" + QByteArray::number(stoppedAt) + "\""));
  QVERIFY(b.sim.ProtocolErrors().empty());
  StopLine = 0;
}

// A switch that stays made: "Продолжим" sends nothing, the run stays held
// and the operator is told which switch it is; released, the same button
// lets the run go on to its end.
void MainWindowStatusTest::continueWithTheSwitchStillMadeKeepsTheHold() {
  TBench b;
  TForm1& form = *b.form;
  const TModalHandler previous = SetModalHandler([](const QStringList&) { return true; });
  QVERIFY(form.LoadChosenFile(b.scratch.Program("rows.nc", RowsProgram())));
  b.Enter(form.tsWork);
  StopLine = 0;

  size_t atContinue = 0;
  int64_t packetsAtContinue = -1;
  bool stillOpen = false;
  std::vector<uint8_t> sentByContinue{0xFF};
  QStringList told;
  int turns = 0;
  TWhen raise([&] { return StopLine >= 4; }, [&] { b.Raise(6); });  // the right switch
  TWhen press([&] { return Form4->isVisible(); },
              [&] {
                b.messages.Clear();
                atContinue = b.watched_.Count();
                packetsAtContinue = b.sim.MotionPackets();
                QTest::mouseClick(Form4->bReset1, Qt::LeftButton);
                told = b.messages.Texts();
              });
  // A while later the run has not moved on.
  TWhen look([&] { return press.Done() && ++turns > 100; },
             [&] {
               stillOpen = Form4->isVisible() && cnc::HoldFlag;
               sentByContinue = b.watched_.CommandCodesSince(atContinue);
               QCOMPARE(b.sim.MotionPackets(), packetsAtContinue);
               b.sim.SetInputTriggered(6, false);
               QTest::mouseClick(Form4->bReset1, Qt::LeftButton);
             });
  form.bGoClick();
  SetModalHandler(previous);
  QVERIFY(look.Done());
  QVERIFY(stillOpen);
  QCOMPARE(sentByContinue, std::vector<uint8_t>{});
  QCOMPARE(told, QStringList{QString::fromUtf8("Датчик ещё не отпущен: Правый.\r\nПока он нажат, продолжать нельзя: "
                                               "станок пойдёт дальше на датчик.")});
  QVERIFY(!Form4->isVisible());
  QCOMPARE(StopLine, -1);
  QVERIFY(b.sim.ProtocolErrors().empty());
  StopLine = 0;
}

// An arrow jog on a slow board, then the G-code tab at once: the jog is
// stopped and the counters are read once the board stands; the manual-mode
// commands and the counters' rewrite never reach a busy board. A board that
// never stands keeps the tab, and the status line says why.
void MainWindowStatusTest::aTabChangeNeverRewritesTheCountersUnderAMove() {
  TBench b;
  TForm1& form = *b.form;
  b.Enter(form.tsJoy);
  form.sbDigital->click();
  form.tb1->setValue(2);
  QCOMPARE(JogStep, 2.0);
  b.sim.SetTicksPerStatusRead(8);
  const size_t before = b.watched_.Count();
  form.bXup->click();
  QVERIFY(!cnc::RingIsEmpty() || b.sim.Status().Busy());
  form.pc1->setCurrentWidget(form.tsPrev);
  QCOMPARE(form.pc1->currentWidget(), form.tsPrev);
  QCOMPARE(b.watched_.CommandCodesSince(before), (std::vector<uint8_t>{cnc::kCmdJogStop, cnc::kCmdLeaveManual}));
  const cnc::TPositionI stood = b.sim.Counters();
  QVERIFY(stood.X > 0 && stood.X < 2 * 400);
  QCOMPARE(cnc::PosToSteps(cnc::Ust.SavedPos, cnc::Ust.StepsPerMm), stood);

  b.Enter(form.tsJoy);
  form.TimerUSBTimer();
  QCOMPARE(b.sim.Counters(), stood);
  QCOMPARE(cnc::PosSteps, stood);
  std::vector<uint8_t> rewrites;
  for (const auto& a : b.watched_.CommandsSince(before)) {
    if (a.Command.Code == cnc::kCmdJogStop) continue;
    rewrites.push_back(a.Command.Code);
    QVERIFY(!a.Busy);
  }
  QCOMPARE(rewrites, (std::vector<uint8_t>{cnc::kCmdLeaveManual, cnc::kCmdEnterManual, cnc::kCmdSetPosition}));

  // A board that goes on reporting a move.
  b.sim.SetStalled(true);
  const size_t stalled = b.watched_.Count();
  form.pc1->setCurrentWidget(form.tsWork);
  QCOMPARE(form.pc1->currentWidget(), form.tsJoy);
  QCOMPARE(form.Edit4->text(), QString::fromUtf8(texts::kTabKeptMoving));
  QCOMPARE(b.watched_.CommandCodesSince(stalled), std::vector<uint8_t>{cnc::kCmdJogStop});
  b.sim.SetStalled(false);
  form.pc1->setCurrentWidget(form.tsWork);
  QCOMPARE(form.pc1->currentWidget(), form.tsWork);
  QVERIFY(b.sim.ProtocolErrors().empty());
}

void MainWindowStatusTest::aTabChangeWaitsWithTheWindowAlive_data() {
  QTest::addColumn<bool>("otherTabMeanwhile");
  QTest::newRow("the tab asked") << false;
  QTest::newRow("another tab chosen during the wait") << true;
}

// A board that goes on reporting a move after the jog's stop: the tab
// change waits for it with the window's events running. Meanwhile the page
// left is shown, its STOP reaches the board, a tab chosen then replaces the
// one asked, and a timer runs: here the one that lets the board stand,
// after which the change is made. A wait that ran no events would run out
// its bound and keep the tab.
void MainWindowStatusTest::aTabChangeWaitsWithTheWindowAlive() {
  QFETCH(bool, otherTabMeanwhile);
  TBench b;
  TForm1& form = *b.form;
  b.Enter(form.tsJoy);
  b.sim.SetStalled(true);
  const size_t before = b.watched_.Count();
  bool ran = false;
  QWidget* shownMeanwhile = nullptr;
  std::vector<uint8_t> sentByStop;
  QTimer::singleShot(0, &form, [&] {
    ran = true;
    const size_t atStop = b.watched_.Count();
    QTest::mouseClick(form.bJoyStop, Qt::LeftButton);
    sentByStop = b.watched_.CommandCodesSince(atStop);
    if (otherTabMeanwhile) form.pc1->setCurrentWidget(form.tsPrev);
    shownMeanwhile = form.pc1->currentWidget();
    b.sim.SetStalled(false);
  });
  form.pc1->setCurrentWidget(form.tsWork);
  QVERIFY(ran);
  QCOMPARE(shownMeanwhile, form.tsJoy);
  QCOMPARE(sentByStop, std::vector<uint8_t>{cnc::kCmdJogStop});
  QWidget* const entered = otherTabMeanwhile ? form.tsPrev : form.tsWork;
  QCOMPARE(form.pc1->currentWidget(), entered);
  QCOMPARE(form.ActivePage(), entered);
  const std::vector<uint8_t> entry = otherTabMeanwhile
                                         ? std::vector<uint8_t>{cnc::kCmdLeaveManual}
                                         : std::vector<uint8_t>{cnc::kCmdEnterManual, cnc::kCmdSetPosition};
  std::vector<uint8_t> want{cnc::kCmdJogStop, cnc::kCmdJogStop};
  want.insert(want.end(), entry.begin(), entry.end());
  QCOMPARE(b.watched_.CommandCodesSince(before), want);
  QCOMPARE(cnc::PosToSteps(cnc::Ust.SavedPos, cnc::Ust.StepsPerMm), b.sim.Counters());
  QVERIFY(b.sim.ProtocolErrors().empty());
}

}  // namespace mainwindow_status_qt_test

CNC_QTEST_MAIN(mainwindow_status_qt_test::MainWindowStatusTest);
#include "mainwindow_status_qt_test.moc"
