// Jogging by hand on the main window, offscreen, against the simulated
// board: the arrow buttons' targets and jogs, the step sliders and field,
// the keys as the platform hands them to the window (held, repeated,
// released, across a tab change), the pause panel's keys, lifts and
// corrections during a real run, and Go pressed inside a jog.
#include <cmath>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

#include "board.h"
#include "boardsim.h"
#include "calcedit.h"
#include "ctlglobals.h"
#include "ctltexts.h"
#include "gridcells.h"
#include "jog.h"
#include "msgbox.h"
#include "notices.h"
#include "pause.h"
#include "portring.h"
#include "run.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "qtestmain.h"

namespace mainwindow_jog_qt_test {

using namespace cncctl;
using cncctl::testing::LongProgram;
using cncctl::testing::TScratch;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The saved position (row 11 of the machine table) the start-up takes over.
void SetSavedPosition(const TScratch& scratch, const QByteArray& x) {
  QFile f(scratch.Ust("sgUst.1"));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QList<QByteArray> lines = f.readAll().split('\n');
  f.close();
  QVERIFY(lines.size() > 11);
  lines[11] = x;
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(lines.join('\n'));
}

// A key as the platform hands it to the window.
void Key(TForm1& form, QEvent::Type type, int key, Qt::KeyboardModifiers mods = {}, bool autoRepeat = false) {
  QKeyEvent e(type, key, mods, QString(), autoRepeat);
  QCoreApplication::sendEvent(form.windowHandle(), &e);
}

// The blocks the board received since the last look, motion packets left
// out.
class TBlocksSeen {
 public:
  explicit TBlocksSeen(cnc::testing::TBoardSimulator& board) : board_(board), seen_(board.CommandCodes().size()) {}
  std::vector<uint8_t> New() {
    const std::vector<uint8_t> all = board_.CommandCodes();
    std::vector<uint8_t> out(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return out;
  }

 private:
  cnc::testing::TBoardSimulator& board_;
  size_t seen_;
};

using Codes = std::vector<uint8_t>;

// Operates the calculator once it is the modal window: clears it, types
// `keys`, confirms.
std::unique_ptr<QTimer> EnterInCalculator(const QStringList& keys) {
  auto poll = std::make_unique<QTimer>();
  QObject::connect(poll.get(), &QTimer::timeout, [timer = poll.get(), keys] {
    auto* dialog = qobject_cast<qtc::TCalcDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    dialog->Press("C");
    for (const QString& k : keys) dialog->Press(k);
    dialog->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
  });
  poll->start(5);
  return poll;
}

// A value accepted through the field's calculator button.
void Accept(qtc::TCalcEdit* edit, const QStringList& keys) {
  const auto watch = EnterInCalculator(keys);
  QTest::mouseClick(edit->Button(), Qt::LeftButton);
}

}  // namespace

class MainWindowJogTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void arrowButtonsShowTheTargetAndJogOneStep();
  void stepSlidersAndTheStepField();
  void stopButtonsStopTheBoardsMove();
  void keysJogOnTheJoystickTabUntilReleased_data();
  void keysJogOnTheJoystickTabUntilReleased();
  void aKeyJogStopsWhenItsReleaseCannotCome();
  void aHeldKeyStartsOneJogThroughItsRepeats();
  void keysInTheDigitalModeMoveNothingNorTheTab();
  void keysDuringARunPauseNudgeAndTheCorrectionsFollow();
  void goInsideAJogStartsNoRun();

 private:
  // A window on a connected simulated board, shown, on the Joystick tab.
  TForm1& Start();

  std::unique_ptr<cncctl::testing::TWindowStand> stand_;
};

void MainWindowJogTest::init() {
  stand_ = std::make_unique<cncctl::testing::TWindowStand>(cncctl::testing::TBoardOnBus::Present);
  // The worker thread polls the board once the start-up found it.
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
}

void MainWindowJogTest::cleanup() {
  // A failed check may leave a key jog remembered: the next test starts
  // without one.
  StopRunningKeyJog();
  stand_.reset();
}

TForm1& MainWindowJogTest::Start() {
  TForm1& form = stand_->Open();
  form.show();
  [&] { QVERIFY(QTest::qWaitForWindowExposed(&form)); }();
  // The session restore of the start, before the test loads anything.
  form.Timer1Timer();
  form.pc1->setCurrentWidget(form.tsJoy);
  return form;
}

// X at 12.3456 with a step of 1 mm: hovering shows the target of the coming
// click, a click the target of the click after it, and the board moves one
// step's worth; leaving shows the position again.
void MainWindowJogTest::arrowButtonsShowTheTargetAndJogOneStep() {
  SetSavedPosition(stand_->scratch, "12.3456");
  TForm1& form = Start();
  auto& board = stand_->scope.Board();
  QTest::mouseClick(form.sbDigital, Qt::LeftButton);
  // The Digital mode shows the arrow panel; its buttons are placed once its
  // layout has run.
  QVERIFY(form.gbJoy->isVisible());
  // Until the status display first reads the board, the position is the
  // saved one: its tick is held back here, or a slow machine lets it come
  // before the hover. The tab's deferred redraw starts it: that comes first.
  QTRY_VERIFY(!form.TimerDelay->isActive());
  form.TimerUSB->stop();
  QCoreApplication::processEvents();
  const int32_t x0 = board.Counters().X;
  QCOMPARE(x0, 4938);
  // On a loaded machine a status tick may still have come before the timer
  // was held: then the targets count from the board's 12.345. Either way
  // the hover shows the coming click's target and the click the next one.
  const double basis = cnc::CurPos.X;
  QVERIFY2(std::abs(basis - 12.3456) < 1e-9 || std::abs(basis - 12.345) < 1e-9, qPrintable(QString::number(basis)));
  const QString hoverTarget = QString::number(basis + 1.0, 'f', 3);
  const QString clickTarget = QString::number(basis + 2.0, 'f', 3);

  QTest::mouseMove(form.bXup);
  QTRY_COMPARE(Cell(form.sgXYZJoy, 2, 1), hoverTarget);
  QTest::mouseClick(form.bXup, Qt::LeftButton);
  QCOMPARE(Cell(form.sgXYZJoy, 2, 1), clickTarget);
  QTRY_COMPARE(board.Counters().X - x0, 400);
  QCOMPARE(cnc::JogRecord.Motion, 1);
  form.TimerUSB->start();

  // Once the status display has read the board, the targets count from the
  // step the board stands on: 5338 steps, X 13.345.
  QTRY_COMPARE(cnc::PosSteps, board.Counters());
  QTest::mouseMove(form.bXDown);
  QCOMPARE(Cell(form.sgXYZJoy, 2, 1), QString("12.345"));
  QTest::mouseMove(form.sbDigital);
  QCOMPARE(Cell(form.sgXYZJoy, 2, 1), QString("13.345"));
  QCOMPARE(Cell(form.sgXYZJoy, 2, 2), QString("0.000"));
  QCOMPARE(Cell(form.sgXYZJoy, 2, 3), QString("0.000"));

  // Each button its axis and sign. The targets are counted from the
  // position the status display shows once the previous jog is done.
  struct TArrow {
    QPushButton* button;
    int row;
    int sign;
  } arrows[] = {
      {form.bXDown, 1, -1}, {form.bYUp, 2, 1}, {form.bYdown, 2, -1}, {form.BzUp, 3, 1}, {form.bZdown, 3, -1},
  };
  for (const TArrow& a : arrows) {
    const cnc::TPositionI before = board.Counters();
    QTRY_COMPARE(cnc::PosSteps, before);
    const int32_t axisSteps = a.row == 1 ? before.X : a.row == 2 ? before.Y : before.Z;
    const auto target = [&](int steps) { return QString::number(axisSteps / 400.0 + steps * a.sign, 'f', 3); };
    QTest::mouseMove(a.button);
    QCOMPARE(Cell(form.sgXYZJoy, 2, a.row), target(1));
    QTest::mouseClick(a.button, Qt::LeftButton);
    QCOMPARE(Cell(form.sgXYZJoy, 2, a.row), target(2));
    cnc::TPositionI moved = before;
    (a.row == 1 ? moved.X : a.row == 2 ? moved.Y : moved.Z) += 400 * a.sign;
    QTRY_COMPARE(board.Counters(), moved);
  }
  QVERIFY(board.ProtocolErrors().empty());
}

void MainWindowJogTest::stepSlidersAndTheStepField() {
  TForm1& form = Start();
  QCOMPARE(form.eS->text(), QString("1"));
  QCOMPARE(form.tb1->value(), 1);
  form.tb1->setValue(3);
  form.tb001->setValue(25);
  QCOMPARE(JogStep, 3.25);
  QCOMPARE(form.eS->text(), QString("3.25"));

  // Typed straight into the field, nothing changes until the calculator.
  form.eS->setText("7");
  QCOMPARE(JogStep, 3.25);

  struct TCase {
    QStringList keys;
    QString shown;
    int tb1, tb001;
    double step;
  } cases[] = {
      {{"0", ".", "5", "±"}, "0.5", 0, 50, 0.5},
      {{"2", "5", "0"}, "250", 100, 100, 250},
      {{"0", ".", "2", "9"}, "0.29", 0, 29, 0.29},
      {{"1", "0", ".", "0", "7"}, "10.07", 10, 7, 10.07},
  };
  for (const TCase& c : cases) {
    Accept(form.eS, c.keys);
    QCOMPARE(form.eS->text(), c.shown);
    QCOMPARE(form.tb1->value(), c.tb1);
    QCOMPARE(form.tb001->value(), c.tb001);
    QCOMPARE(JogStep, c.step);
  }
  QVERIFY(stand_->messages.Texts().isEmpty());
}

void MainWindowJogTest::stopButtonsStopTheBoardsMove() {
  TForm1& form = Start();
  TBlocksSeen blocks(stand_->scope.Board());
  for (QPushButton* stop : {form.bJoyStop, form.bYUp1, form.bYUp3}) {
    stop->click();
    QCOMPARE(blocks.New(), Codes{cnc::kCmdJogStop});
  }
}

void MainWindowJogTest::keysJogOnTheJoystickTabUntilReleased_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<int>("axis");
  QTest::addColumn<int>("dir");
  QTest::addColumn<int>("factor");
  QTest::newRow("Shift+Left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 1 << -1 << 4;
  QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << 2 << 1 << 16;
  QTest::newRow("Shift+Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ShiftModifier | Qt::ControlModifier) << 1 << 1
                                    << 4;
  QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << 3 << -1 << 1;
  QTest::newRow("keypad 8") << int(Qt::Key_8) << int(Qt::KeypadModifier) << 2 << 1 << 1;
  QTest::newRow("keypad 3") << int(Qt::Key_3) << int(Qt::KeypadModifier) << 3 << -1 << 1;
}

// In the Map mode (the start's) a held key runs the axis at its speed
// slowed by the modifiers; a repeated release is no release; any real one
// stops it.
void MainWindowJogTest::keysJogOnTheJoystickTabUntilReleased() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(int, axis);
  QFETCH(int, dir);
  QFETCH(int, factor);
  TForm1& form = Start();
  QVERIFY(form.sbReal->isChecked());
  auto& board = stand_->scope.Board();
  TBlocksSeen blocks(board);
  const auto mods = Qt::KeyboardModifiers(modifiers);
  // The tab bar, which has arrow and page keys of its own, has the focus.
  form.activateWindow();
  form.pc1->tabBar()->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), form.pc1->tabBar());

  Key(form, QEvent::KeyPress, key, mods);
  QCOMPARE(blocks.New(), Codes{cnc::kCmdAxisMove});
  QCOMPARE(form.pc1->currentWidget(), form.tsJoy);
  const auto move = board.AxisMoves().back();
  const int32_t minPeriod = axis == 1 ? cnc::Ust.MinStepPeriod.X : axis == 2 ? cnc::Ust.MinStepPeriod.Y
                                                                              : cnc::Ust.MinStepPeriod.Z;
  QCOMPARE(move.Axis, axis);
  QCOMPARE(move.Dir, dir);
  QCOMPARE(int(move.Steps), 30000);
  QCOMPARE(int(move.Period), factor * minPeriod);
  QCOMPARE(int(move.Ratio), 100 / factor);

  Key(form, QEvent::KeyRelease, key, mods, true);
  QCOMPARE(blocks.New(), Codes{});
  Key(form, QEvent::KeyRelease, Qt::Key_A);  // any key
  QCOMPARE(blocks.New(), Codes{cnc::kCmdKeyJogStop});
  QVERIFY(board.ProtocolErrors().empty());
}

void MainWindowJogTest::aKeyJogStopsWhenItsReleaseCannotCome() {
  TForm1& form = Start();
  auto& board = stand_->scope.Board();
  TBlocksSeen blocks(board);

  // The Digital mode keeps the keyboard idle; a key without a code is
  // never handed on.
  form.sbDigital->setChecked(true);
  form.sgXYZJoy->setFocus();
  Key(form, QEvent::KeyPress, Qt::Key_Left);
  Key(form, QEvent::KeyRelease, Qt::Key_Left);
  form.sbDigital->setChecked(false);
  form.sbReal->setChecked(true);
  Key(form, QEvent::KeyPress, Qt::Key_VolumeUp);
  Key(form, QEvent::KeyRelease, Qt::Key_VolumeUp);
  QCOMPARE(blocks.New(), Codes{});

  // A tab change with the key held: the stop goes out first, before the
  // change waits for the board to stand and puts its counters back.
  Key(form, QEvent::KeyPress, Qt::Key_Left);
  QCOMPARE(blocks.New(), Codes{cnc::kCmdAxisMove});
  form.pc1->setCurrentWidget(form.tsWork);
  QCOMPARE(blocks.New(), (Codes{cnc::kCmdKeyJogStop, cnc::kCmdEnterManual, cnc::kCmdSetPosition}));
  QVERIFY(!KeyJogRunning());
  // Its release on the Work tab sends nothing more.
  Key(form, QEvent::KeyRelease, Qt::Key_Left);
  QCOMPARE(blocks.New(), Codes{});

  // The window loses the keyboard with the key held: its release goes to
  // another window.
  form.pc1->setCurrentWidget(form.tsJoy);
  blocks.New();
  Key(form, QEvent::KeyPress, Qt::Key_PageUp, Qt::ControlModifier);
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(&form, &deactivate);
  QCOMPARE(blocks.New(), (Codes{cnc::kCmdAxisMove, cnc::kCmdKeyJogStop}));
  QVERIFY(board.ProtocolErrors().empty());
}

// Left held 1.5 s: the platform repeats it as release and press pairs.
// One axis move from the first press, one stop at the real release, and
// the board never gets a move over a running one.
void MainWindowJogTest::aHeldKeyStartsOneJogThroughItsRepeats() {
  TForm1& form = Start();
  auto& board = stand_->scope.Board();
  TBlocksSeen blocks(board);
  Key(form, QEvent::KeyPress, Qt::Key_Left);
  for (int repeat = 0; repeat < 22; ++repeat) {
    Key(form, QEvent::KeyRelease, Qt::Key_Left, {}, true);
    Key(form, QEvent::KeyPress, Qt::Key_Left, {}, true);
  }
  QCOMPARE(blocks.New(), Codes{cnc::kCmdAxisMove});
  QCOMPARE(board.AxisMoves().size(), size_t{1});
  Key(form, QEvent::KeyRelease, Qt::Key_Left);
  QCOMPARE(blocks.New(), Codes{cnc::kCmdKeyJogStop});
  QVERIFY(board.ProtocolErrors().empty());
}

// "В мм" keeps the keyboard idle, also where a control would take the keys
// as a tab change: the tab bar after a click on the Джойстик tab, and the
// page control's Ctrl with a page key. Nothing goes to the board and the
// tab stays.
void MainWindowJogTest::keysInTheDigitalModeMoveNothingNorTheTab() {
  TForm1& form = Start();
  TBlocksSeen blocks(stand_->scope.Board());
  QTest::mouseClick(form.sbDigital, Qt::LeftButton);
  QVERIFY(form.sbDigital->isChecked());
  form.activateWindow();
  QTest::mouseClick(form.pc1->tabBar(), Qt::LeftButton, {}, form.pc1->tabBar()->tabRect(form.pc1->indexOf(form.tsJoy)).center());
  form.pc1->tabBar()->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), form.pc1->tabBar());
  blocks.New();
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
  } keys[] = {{Qt::Key_Left, {}},          {Qt::Key_Right, {}},
              {Qt::Key_Up, {}},            {Qt::Key_Down, {}},
              {Qt::Key_PageUp, {}},        {Qt::Key_PageDown, Qt::ControlModifier},
              {Qt::Key_Clear, {}},         {Qt::Key_5, Qt::KeypadModifier}};
  const auto pressAll = [&] {
    for (const auto& k : keys) {
      Key(form, QEvent::KeyPress, k.key, k.mods);
      Key(form, QEvent::KeyRelease, k.key, k.mods);
      QCOMPARE(form.pc1->currentWidget(), form.tsJoy);
      QCOMPARE(blocks.New(), Codes{});
    }
  };
  pressAll();
  // With the focus on a control that passes Ctrl and the page keys on to
  // the page control.
  form.bJoyStop->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), form.bJoyStop);
  pressAll();
}

// A key during a run pauses it (a nudge key then also steps), and the
// pause panel's lifts and corrections go to the board in their steps.
void MainWindowJogTest::keysDuringARunPauseNudgeAndTheCorrectionsFollow() {
  TForm1& form = Start();
  auto& board = stand_->scope.Board();
  QVERIFY(form.LoadChosenFile(stand_->scratch.Program("long.nc", LongProgram())));
  form.pc1->setCurrentWidget(form.tsWork);
  bool looked = false;
  QTimer::singleShot(0, [&] {
    looked = true;
    // However the checks end, the run ends too.
    const std::unique_ptr<bool, void (*)(bool*)> stop(&cnc::StopFlag, [](bool* f) { *f = true; });
    TBlocksSeen blocks(board);
    stand_->messages.Clear();  // the load's notes on the program's depth
    QVERIFY(!IsShown(form.GbCorrZ));
    Key(form, QEvent::KeyPress, Qt::Key_Right);
    Key(form, QEvent::KeyRelease, Qt::Key_Right);
    QCOMPARE(blocks.New(), (Codes{cnc::kCmdPause, cnc::kCmdNudge, cnc::kCmdKeyJogStop}));
    QVERIFY(IsShown(form.GbCorrZ));
    QVERIFY(!IsShown(form.bPause));

    // Paused: each press one step, none a key jog.
    Key(form, QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
    Key(form, QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier, true);
    QCOMPARE(blocks.New(), (Codes{cnc::kCmdNudge, cnc::kCmdNudge}));
    Key(form, QEvent::KeyRelease, Qt::Key_Left, Qt::ShiftModifier);
    blocks.New();

    // X -0.01 mm at 400 steps/mm: four single steps back.
    const cnc::TPositionI before = board.Counters();
    Accept(form.EX, {"0", ".", "0", "1", "±"});
    QCOMPARE(form.EX->text(), QString("-0.01"));
    QCOMPARE(blocks.New(), Codes{});
    form.bCorrCoord->click();
    QCOMPARE(blocks.New(), Codes(4, cnc::kCmdNudge));
    QCOMPARE(board.Counters(), cnc::MakePosI(before.X - 4, before.Y, before.Z));
    // 1.001 mm is refused aloud; exactly 1 is taken.
    Accept(form.EY, {"1", ".", "0", "0", "1"});
    QCOMPARE(stand_->messages.Texts(), QStringList{U(texts::kBigMove)});
    QCOMPARE(form.EY->text(), QString("0"));
    Accept(form.EZ, {"1"});
    QCOMPARE(form.EZ->text(), QString("1"));
    QCOMPARE(stand_->messages.Texts().size(), qsizetype(1));
    QCOMPARE(blocks.New(), Codes{});

    // Up 1 mm twice, then the resume brings Z back down. The operator
    // presses each once the board shows it stands (a press while it is
    // busy does nothing).
    const auto standing = [&] { return !board.Status().Busy() && !cnc::StatusBlock.Load().Busy(); };
    const int32_t z0 = board.Counters().Z;
    for (int lift = 1; lift <= 2; ++lift) {
      QTRY_VERIFY(standing());
      form.bUp1mm->click();
      QCOMPARE(LiftCount, lift);
    }
    QTRY_COMPARE(board.Counters().Z - z0, 800);
    QTRY_VERIFY(standing());
    form.bResume->click();
    QTRY_COMPARE(board.Counters().Z, z0);
    QCOMPARE(LiftCount, 0);
  });
  form.bGoClick();
  QVERIFY(looked);
  QVERIFY(board.ProtocolErrors().empty());
}

// Go pressed inside the wait of an arrow jog (the operator went over to the
// Work tab meanwhile) starts nothing; once the jog is done it runs.
void MainWindowJogTest::goInsideAJogStartsNoRun() {
  TForm1& form = Start();
  auto& board = stand_->scope.Board();
  QVERIFY(form.LoadChosenFile(stand_->scratch.Program("short.nc", "G21 G90 F600\nG1 X1\nM30\n")));
  form.pc1->setCurrentWidget(form.tsJoy);
  form.sbDigital->setChecked(true);
  form.gbJoy->show();
  form.tb1->setValue(20);
  const int32_t x0 = board.Counters().X;

  bool pressed = false;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!cnc::JogEmitting()) return;
    watch.stop();
    pressed = true;
    form.pc1->setCurrentWidget(form.tsWork);
    QTest::mouseClick(form.bGo, Qt::LeftButton);
  });
  watch.start();
  form.bXupClick();
  QVERIFY(pressed);
  QCOMPARE(StopLine, 0);
  QCOMPARE(form.Edit4->text(), U(texts::kWaitForMove));
  QVERIFY(IsShown(form.bGo));
  QVERIFY(IsShown(form.pc1->tabBar()));

  // After the jog, Go runs the program to its end.
  QTRY_VERIFY(cnc::RingIsEmpty() && !board.Status().Busy());
  Q_UNUSED(x0);
  form.bGoClick();
  QCOMPARE(StopLine, -1);
  QVERIFY(board.ProtocolErrors().empty());
}

}  // namespace mainwindow_jog_qt_test

CNC_QTEST_MAIN(mainwindow_jog_qt_test::MainWindowJogTest);
#include "mainwindow_jog_qt_test.moc"
