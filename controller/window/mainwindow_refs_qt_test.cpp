// The reference panel of the Joystick tab on the offscreen platform: the
// work zero, the table limits and the FIX points rewrite the machine table
// and its files, the work zero sets the board's counters, and a limit that
// would put a maximum below its minimum is refused.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QAction>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTableWidgetItem>
#include <QTest>

#include <memory>

#include "board.h"
#include "boardsim.h"
#include "cncglobals.h"
#include "ctltexts.h"
#include "gnoumeter.h"
#include "jog.h"
#include "msgbox.h"
#include "numtext.h"
#include "planner.h"
#include "portring.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "settings.h"
#include "mainwindow.h"
#include "qtestmain.h"

Q_DECLARE_METATYPE(cnc::TPosition)

namespace mainwindow_refs_qt_test {

using cncctl::TForm1;
namespace tx = cncctl::texts;

class MainWindowRefsTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void originXYInDemonstrationMode();
  void originOnTheBoardSetsItsCounters();
  void originZAfterAWideningLoadShiftsTheTablesOwnLimits();
  void originThatCannotBeSavedChangesNothingElse();
  void limitThatCannotBeSavedIsNotKept_data();
  void limitThatCannotBeSavedIsNotKept();
  void buttonsRewriteTheirCells_data();
  void buttonsRewriteTheirCells();
  void maximumBelowItsMinimumIsRefused_data();
  void maximumBelowItsMinimumIsRefused();
  void rightClickOffersTheLimitMenus();
  void gotoWorkZeroJogsToXY0();
};

namespace {

using cncctl::testing::TScratch;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

QString Cell(const QTableWidget* g, int col, int row) {
  const QTableWidgetItem* item = g->item(row, col);
  return item ? item->text() : QString();
}

// Table X -10..290, Y -5..195, Z -40..60 at 400 steps/mm; FIX1 (120, 80, 7);
// the machine kept at (100, 50, -3).
void WriteMachineTable(const TScratch& scratch) {
  WriteAll(scratch.Ust("sgUst.1"), "X\n290\n-10\n400\n3000\n100\n0\n120\n0\n0\n0\n100.000\n");
  WriteAll(scratch.Ust("sgUst.2"), "Y\n195\n-5\n400\n3000\n100\n0\n80\n0\n0\n0\n50.000\n");
  WriteAll(scratch.Ust("sgUst.3"), "Z\n60\n-40\n400\n1000\n50\n0\n7\n0\n0\n0\n-3.000\n");
}

// The column file a save of the grid writes.
QByteArray ColumnFile(const QTableWidget* g, int col) {
  QByteArray data;
  for (int r = 0; r < g->rowCount(); ++r) data += Cell(g, col, r).toUtf8() + '\n';
  return data;
}

QStringList GridTexts(const QTableWidget* g) {
  QStringList texts;
  for (int r = 0; r < g->rowCount(); ++r) {
    for (int c = 0; c < g->columnCount(); ++c) texts << Cell(g, c, r);
  }
  return texts;
}

// Where a demonstration-mode move and the status display would have put
// the machine.
void StandAt(const cnc::TPosition& pos) {
  cnc::CurPos = pos;
  cnc::PosSteps = cnc::PosToSteps(pos, cnc::Ust.StepsPerMm);
  cnc::CountedSteps = cnc::PosSteps;
}

QString LimitMessage(const QString& axis) {
  return U(tx::kLimitOrderHead) + axis + U(tx::kLimitOrderMid) + axis + U(tx::kLimitOrderTail);
}

// A window started on the machine table above; without a board unless
// `withBoard`, its start-up messages taken.
struct TStartedForm : cncctl::testing::TWindowStand {
  explicit TStartedForm(bool withBoard = false)
      : TWindowStand(withBoard ? cncctl::testing::TBoardOnBus::Present : cncctl::testing::TBoardOnBus::Absent) {
    WriteMachineTable(scratch);
    Start();
  }
  void Start() {
    TForm1& f = Open();
    // The operator reaches the buttons once the start-up's session restore
    // has run (it may load the last program again).
    QTRY_VERIFY(f.SessionLoaded);
    f.pc1->setCurrentWidget(f.tsJoy);
    messages.Clear();
  }
};

// The action a test name stands for, as the operator reaches it.
void Press(TForm1& f, const QString& name) {
  if (QPushButton* b = f.findChild<QPushButton*>(name)) {
    b->click();
    return;
  }
  QAction* item = f.findChild<QAction*>(name);
  QVERIFY2(item, qPrintable(name));
  item->trigger();
}

}  // namespace

void MainWindowRefsTest::init() {
  cncctl::testing::ResetForWindowTest();
}

void MainWindowRefsTest::cleanup() {
  cncctl::testing::ResetForWindowTest();
}

// Everything stored in table coordinates moves with the zero; the simulated
// counters follow. Pressed again at the new zero it changes nothing, and a
// restart finds the machine at the new zero on the shifted table.
void MainWindowRefsTest::originXYInDemonstrationMode() {
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  {
    TForm1& f = *s.form;
    QVERIFY(!cnc::Connected);
    QCOMPARE(cnc::CurPos, cnc::MakePos(100, 50, -3));
    for (int row = 1; row <= 3; ++row) f.sgXYZJoy->setItem(row, 2, new QTableWidgetItem(QStringLiteral("7")));

    f.bOrigin->click();
    QCOMPARE(s.messages.Texts(), QStringList());
    const QStringList cells = {Cell(f.sgUst, 1, 1),  Cell(f.sgUst, 2, 1),  Cell(f.sgUst, 1, 2),
                               Cell(f.sgUst, 2, 2),  Cell(f.sgUst, 1, 7),  Cell(f.sgUst, 2, 7),
                               Cell(f.sgUst, 1, 11), Cell(f.sgUst, 2, 11), Cell(f.sgUst, 3, 11)};
    QCOMPARE(cells, (QStringList{"190.000", "145.000", "-110.000", "-55.000", "20.000", "30.000", "0", "0", "-3.000"}));
    const QByteArray x = "X\n190.000\n-110.000\n400\n3000\n100\n0\n20.000\n-100.000\n-100.000\n-100.000\n0\n";
    const QByteArray y = "Y\n145.000\n-55.000\n400\n3000\n100\n0\n30.000\n-50.000\n-50.000\n-50.000\n0\n";
    const QByteArray z = "Z\n60\n-40\n400\n1000\n50\n0\n7\n0\n0\n0\n-3.000\n";
    QCOMPARE(ReadAll(scratch.Ust("sgUst.1")), x);
    QCOMPARE(ReadAll(scratch.Ust("sgUst.2")), y);
    QCOMPARE(ReadAll(scratch.Ust("sgUst.3")), z);
    QCOMPARE(cnc::Ust.TableMin, cnc::MakePos(-110, -55, -40));
    QCOMPARE(cnc::Ust.TableMax, cnc::MakePos(190, 145, 60));
    QCOMPARE(cnc::FixPoints[0], cnc::MakePos(20, 30, 7));
    QCOMPARE(cnc::PosSteps, cnc::MakePosI(0, 0, -1200));
    QCOMPARE(cnc::CurPos, cnc::MakePos(0, 0, -3));
    for (int row = 1; row <= 3; ++row) QCOMPARE(Cell(f.sgXYZJoy, 2, row), QString());

    f.bOrigin->click();
    QCOMPARE(ReadAll(scratch.Ust("sgUst.1")), x);
    QCOMPARE(ReadAll(scratch.Ust("sgUst.2")), y);
    QCOMPARE(cnc::CurPos, cnc::MakePos(0, 0, -3));

    // The simulated machine moves on from the new zero.
    cnc::SetSleepFunction(cnc::testing::VirtualSleep);
    cnc::JogMove(1, 0, 0);
    QCOMPARE(cnc::PosSteps, cnc::MakePosI(400, 0, -1200));
    StandAt(cnc::MakePos(0, 0, -3));
  }
  // A new start of the program on the same folder.
  s.form.reset();
  cncctl::testing::ResetForWindowTest();
  s.Open();
  QCOMPARE(cnc::CurPos, cnc::MakePos(0, 0, -3));
  QCOMPARE(cnc::Ust.TableMin, cnc::MakePos(-110, -55, -40));
  QCOMPARE(cnc::FixPoints[0], cnc::MakePos(20, 30, 7));
}

// The board learns the new counters; its Z stays. Origin Z right after
// sends X and Y as they now are, not as they were before Origin XY.
void MainWindowRefsTest::originOnTheBoardSetsItsCounters() {
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
  TStartedForm s(true);
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  auto& board = s.scope.Board();
  QVERIFY(cnc::Connected);
  QCOMPARE(board.Counters(), cnc::MakePosI(40000, 20000, -1200));

  const auto lastBlock = [&board] {
    const auto commands = board.Commands();
    const cnc::TFromHost& b = commands.back().Block;
    return QByteArray(reinterpret_cast<const char*>(b.Bytes.data()), 14).toHex(' ').toUpper();
  };
  // A block meeting the link taken by the worker goes with the worker's
  // next transfer: the board may get it a little later.
  f.bOrigin->click();
  QTRY_COMPARE(lastBlock(), QByteArray("0A 0A 00 00 00 00 00 00 00 00 50 FB FF FF"));
  QTRY_COMPARE(board.Counters(), cnc::MakePosI(0, 0, -1200));

  f.bOriginZ->click();
  QTRY_COMPARE(lastBlock(), QByteArray("0A 0A 00 00 00 00 00 00 00 00 00 00 00 00"));
  QTRY_COMPARE(board.Counters(), cnc::MakePosI(0, 0, 0));
  QCOMPARE(ReadAll(scratch.Ust("sgUst.3")), QByteArray("Z\n63.000\n-37.000\n400\n1000\n50\n0\n7\n0\n0\n0\n0\n"));
  QCOMPARE(s.messages.Texts(), QStringList());
  QVERIFY(board.ProtocolErrors().empty());
}

// The load widens Ust's Z limits to the program in memory; the work zero
// shifts the limits the table holds, so the widening never reaches a file.
void MainWindowRefsTest::originZAfterAWideningLoadShiftsTheTablesOwnLimits() {
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  const QString program = scratch.Program("deep.nc", "G0 X10 Y10\nG1 Z-80 F300\nG0 Z70\nM30\n");
  QVERIFY(f.LoadChosenFile(program));
  QCOMPARE(cnc::Ust.TableMin.Z, -80.0);
  QCOMPARE(cnc::Ust.TableMax.Z, 70.0);
  s.messages.Clear();

  f.bOriginZ->click();
  QCOMPARE(s.messages.Texts(), QStringList());
  QCOMPARE(ReadAll(scratch.Ust("sgUst.3")), QByteArray("Z\n63.000\n-37.000\n400\n1000\n50\n0\n7\n0\n0\n0\n0\n"));
  QCOMPARE(cnc::Ust.TableMin.Z, -37.0);
  QCOMPARE(cnc::Ust.TableMax.Z, 63.0);
}

// The table files cannot all be written: after the save's message the
// grid, the settings in force and the counters stay in the old coordinates,
// so nothing disagrees with the position the machine stands at.
void MainWindowRefsTest::originThatCannotBeSavedChangesNothingElse() {
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  QVERIFY(QFile::remove(scratch.Ust("sgUst.2")));
  QVERIFY(QDir().mkdir(scratch.Ust("sgUst.2")));  // nothing can be renamed over it
  const QStringList grid = GridTexts(f.sgUst);
  const cnc::TUst settings = cnc::Ust;

  f.bOrigin->click();
  QCOMPARE(s.messages.Texts().size(), 1);
  QCOMPARE(s.messages.Texts()[0], U("Не удалось записать ") + scratch.Ust("sgUst.2") + U(": на месте файла стоит папка."));
  QCOMPARE(GridTexts(f.sgUst), grid);
  QCOMPARE(cnc::Ust.TableMin, settings.TableMin);
  QCOMPARE(cnc::Ust.SavedPos, settings.SavedPos);
  QCOMPARE(cnc::CurPos, cnc::MakePos(100, 50, -3));
  QCOMPARE(cnc::PosSteps, cnc::MakePosI(40000, 20000, -1200));
}

void MainWindowRefsTest::limitThatCannotBeSavedIsNotKept_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<cnc::TPosition>("at");
  QTest::addColumn<int>("column");
  QTest::addColumn<int>("row");
  QTest::newRow("popup: bottom Z") << "mBot" << cnc::MakePos(100, 50, -25) << 3 << 2;
  QTest::newRow("popup: right X") << "miRight" << cnc::MakePos(280.5, 50, -3) << 1 << 1;
}

// The save's message says the limit was not saved: the grid and the limit
// in force stay as they were, and once the file can be written again the
// exit's save of the table does not write the refused limit after all.
void MainWindowRefsTest::limitThatCannotBeSavedIsNotKept() {
  QFETCH(QString, action);
  QFETCH(cnc::TPosition, at);
  QFETCH(int, column);
  QFETCH(int, row);
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  StandAt(at);
  const QString file = scratch.Ust(QStringLiteral("sgUst.%1").arg(column));
  const QByteArray before = ReadAll(file);
  QVERIFY(QFile::remove(file));
  QVERIFY(QDir().mkdir(file));  // nothing can be renamed over it
  const QStringList grid = GridTexts(f.sgUst);
  const cnc::TUst settings = cnc::Ust;

  Press(f, action);
  QCOMPARE(s.messages.Texts().size(), 1);
  QCOMPARE(s.messages.Texts()[0], U("Не удалось записать ") + file + U(": на месте файла стоит папка."));
  QCOMPARE(GridTexts(f.sgUst), grid);
  QCOMPARE(cnc::Ust.TableMax, settings.TableMax);
  QCOMPARE(cnc::Ust.TableMin, settings.TableMin);

  QVERIFY(QDir().rmdir(file));
  WriteAll(file, before);
  s.form.reset();
  QCOMPARE(ReadAll(file).split('\n').value(row), before.split('\n').value(row));
}

void MainWindowRefsTest::buttonsRewriteTheirCells_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("fix");
  QTest::addColumn<cnc::TPosition>("at");
  QTest::addColumn<QStringList>("changes");  // "col,row,text"
  QTest::newRow("Max XY") << "bMax" << 1 << cnc::MakePos(250, 150, -3)
                          << QStringList{"1,1,250.000", "2,1,150.000", "1,11,250.000", "2,11,150.000"};
  QTest::newRow("Min XY") << "bMin" << 1 << cnc::MakePos(-5, 0.5, -3)
                          << QStringList{"1,2,-5.000", "2,2,0.500", "1,11,-5.000", "2,11,0.500"};
  QTest::newRow("Max Z") << "bMax1" << 1 << cnc::MakePos(100, 50, 12.25) << QStringList{"3,1,12.250"};
  QTest::newRow("Min Z") << "bMax2" << 1 << cnc::MakePos(100, 50, -25) << QStringList{"3,2,-25.000"};
  QTest::newRow("FIX 3") << "bFix" << 3 << cnc::MakePos(12.5, -7.25, 4)
                         << QStringList{"1,9,12.500", "2,9,-7.250", "1,11,12.500", "2,11,-7.250", "3,11,4.000"};
  QTest::newRow("Origin Z") << "bOriginZ" << 1 << cnc::MakePos(100, 50, -3)
                            << QStringList{"3,1,63.000", "3,2,-37.000", "1,11,100.000", "2,11,50.000", "3,11,0"};
  QTest::newRow("popup: bottom Z") << "mBot" << 1 << cnc::MakePos(100, 50, -25) << QStringList{"3,2,-25.000"};
  QTest::newRow("popup: right X") << "miRight" << 1 << cnc::MakePos(280.5, 50, -3) << QStringList{"1,1,280.500"};
}

// Only the listed cells change; the files hold the grid; Ust and the FIX
// points are in force at once.
void MainWindowRefsTest::buttonsRewriteTheirCells() {
  QFETCH(QString, action);
  QFETCH(int, fix);
  QFETCH(cnc::TPosition, at);
  QFETCH(QStringList, changes);
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  StandAt(at);
  f.udFix->setValue(fix);
  QStringList expected = GridTexts(f.sgUst);
  for (const QString& change : changes) {
    const QStringList p = change.split(',');
    expected[p[1].toInt() * f.sgUst->columnCount() + p[0].toInt()] = p[2];
  }

  Press(f, action);
  QCOMPARE(s.messages.Texts(), QStringList());
  QCOMPARE(GridTexts(f.sgUst), expected);
  for (int c = 1; c <= 3; ++c) QCOMPARE(ReadAll(scratch.Ust(QStringLiteral("sgUst.%1").arg(c))), ColumnFile(f.sgUst, c));
  const auto cellMm = [&f](int col, int row) { return *numtext::ParseFloat(Cell(f.sgUst, col, row).toStdString()); };
  QCOMPARE(cnc::Ust.TableMax, cnc::MakePos(cellMm(1, 1), cellMm(2, 1), cellMm(3, 1)));
  QCOMPARE(cnc::Ust.TableMin, cnc::MakePos(cellMm(1, 2), cellMm(2, 2), cellMm(3, 2)));
  QCOMPARE(cnc::FixPoints[2], cnc::MakePos(cellMm(1, 9), cellMm(2, 9), cellMm(3, 9)));
  if (action == "bMax1") QCOMPARE(f.zMeter->ValueMax(), at.Z);
  if (action == "bMax2") QCOMPARE(f.zMeter->ValueMin(), at.Z);
  if (action == "bMax1" || action == "bMax2") QCOMPARE(f.zMeter->Value(), at.Z);
}

void MainWindowRefsTest::maximumBelowItsMinimumIsRefused_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<cnc::TPosition>("at");
  QTest::addColumn<QString>("axis");
  QTest::newRow("Max XY left of the minimum") << "bMax" << cnc::MakePos(-20, 50, -3) << "X";
  QTest::newRow("Max XY nearer than the minimum") << "bMax" << cnc::MakePos(100, -8, -3) << "Y";
  QTest::newRow("Min XY right of the maximum") << "bMin" << cnc::MakePos(300, 50, -3) << "X";
  QTest::newRow("Max Z under the minimum") << "bMax1" << cnc::MakePos(100, 50, -45) << "Z";
  QTest::newRow("Min Z over the maximum") << "bMax2" << cnc::MakePos(100, 50, 70) << "Z";
  QTest::newRow("popup: far Y") << "miFar" << cnc::MakePos(100, -8, -3) << "Y";
  QTest::newRow("popup: bottom Z") << "mBot" << cnc::MakePos(100, 50, 70) << "Z";
}

// One message; the files stay byte for byte, the grid and the limits in
// force as they were.
void MainWindowRefsTest::maximumBelowItsMinimumIsRefused() {
  QFETCH(QString, action);
  QFETCH(cnc::TPosition, at);
  QFETCH(QString, axis);
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  StandAt(at);
  const auto files = scratch.UstFiles();
  const QStringList grid = GridTexts(f.sgUst);
  const cnc::TPosition max = cnc::Ust.TableMax;
  const cnc::TPosition min = cnc::Ust.TableMin;

  Press(f, action);
  QCOMPARE(s.messages.Texts(), QStringList{LimitMessage(axis)});
  QCOMPARE(scratch.UstFiles(), files);
  QCOMPARE(GridTexts(f.sgUst), grid);
  QCOMPARE(cnc::Ust.TableMax, max);
  QCOMPARE(cnc::Ust.TableMin, min);
}

void MainWindowRefsTest::rightClickOffersTheLimitMenus() {
  TStartedForm s;
  TForm1& f = *s.form;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  const struct {
    QPushButton* button;
    QMenu* menu;
  } cases[] = {{f.bMax, f.PMMax}, {f.bMax1, f.PMMax}, {f.bMax2, f.PMMax}, {f.bMin, f.PMMin}};
  for (const auto& c : cases) {
    const QPoint at(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, c.button->mapToGlobal(at));
    QApplication::sendEvent(c.button, &event);
    QTRY_VERIFY2(c.menu->isVisible(), qPrintable(c.button->objectName()));
    QVERIFY2(!(c.menu == f.PMMax ? f.PMMin : f.PMMax)->isVisible(), qPrintable(c.button->objectName()));
    c.menu->hide();
  }
}

// The jog goes from where the machine stands to X 0, Y 0 at its height.
void MainWindowRefsTest::gotoWorkZeroJogsToXY0() {
  TStartedForm s;
  TForm1& f = *s.form;
  cnc::SetSleepFunction(cnc::testing::VirtualSleep);
  StandAt(cnc::MakePos(100, 50, 5));
  f.bgotoW->click();
  QCOMPARE(cnc::JogRecord.Delta, (cnc::f3g{{-100.0, -50.0, 0.0}}));
  QCOMPARE(cnc::PosSteps, cnc::MakePosI(0, 0, 2000));
  QCOMPARE(s.messages.Texts(), QStringList());
}

}  // namespace mainwindow_refs_qt_test

CNC_QTEST_MAIN(mainwindow_refs_qt_test::MainWindowRefsTest);
#include "mainwindow_refs_qt_test.moc"
