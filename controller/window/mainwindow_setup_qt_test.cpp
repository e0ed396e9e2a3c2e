// The Setup tab of the main window on the offscreen platform: its buttons
// write, restore and apply the tables; its hints follow the cell about to be
// selected.
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QIODevice>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTableWidgetItem>
#include <QTest>

#include "board.h"
#include "boardsim.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "msgbox.h"
#include "planner.h"
#include "settings.h"
#include "ctltexts.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "testing/sizelimit.h"
#include "mainwindow.h"
#include "qtestmain.h"

namespace mainwindow_setup_qt_test {

using cncctl::TForm1;
namespace tx = cncctl::texts;

class MainWindowSetupTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void startUpAppliesTheShippedTables();
  void applySavesTheEditedTablesWithThePosition();
  void refusedApplySavesNothing();
  void applySendsTheSettingsToAnOpenBoard();
  void cancelBringsBackTheFilesAndKeepsTheSettings();
  void reserveButtonsCopyAndRestoreThroughTheGrids();
  void hintsFollowTheCellOnlyOnTheSetupTab_data();
  void hintsFollowTheCellOnlyOnTheSetupTab();
  void inputCellTooltipIsItsRowNumber();
  void activeLevelsArePickedFromZeroAndOne_data();
  void activeLevelsArePickedFromZeroAndOne();
};

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using cncctl::testing::TScratch;

QString Cell(const QTableWidget* g, int col, int row) {
  const QTableWidgetItem* item = g->item(row, col);
  return item ? item->text() : QString();
}

void SetCell(QTableWidget* g, int col, int row, const QString& text) {
  if (!g->item(row, col)) g->setItem(row, col, new QTableWidgetItem);
  g->item(row, col)->setText(text);
}

// A window started without a board, its demonstration-mode message taken.
struct TStartedForm : cncctl::testing::TWindowStand {
  TStartedForm() {
    TForm1& f = Open();
    messages.Clear();
    f.pc1->setCurrentWidget(f.tsSetup);
  }
};

}  // namespace

void MainWindowSetupTest::init() {
  cncctl::testing::ResetForWindowTest();
}

void MainWindowSetupTest::cleanup() {
  cncctl::testing::ResetForWindowTest();
}

void MainWindowSetupTest::startUpAppliesTheShippedTables() {
  TStartedForm s;
  TForm1& f = *s.form;
  QCOMPARE(Cell(f.sgUst, 0, 3), U("Шагов на мм"));
  QCOMPARE(Cell(f.sgSpindel, 2, 1), QStringLiteral("24000"));
  QCOMPARE(cnc::Ust.StepsPerMm, cnc::MakePos(400, 400, 400));
  QCOMPARE(cnc::AxisRapidSpeed[1], 50.0);
  QCOMPARE(f.tbSpeed->maximum(), 16);
  QCOMPARE(f.udSP->minimum(), 6000);
  QCOMPARE(f.udSP->maximum(), 24000);
  QCOMPARE(f.udSP->value(), 6000);
}

void MainWindowSetupTest::applySavesTheEditedTablesWithThePosition() {
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  SetCell(f.sgUst, 2, cncctl::kRowTableMax, QStringLiteral("180"));
  SetCell(f.sgSignals, 1, 5, QStringLiteral("2"));
  SetCell(f.sgSpindel, 1, 3, QStringLiteral("1"));
  cnc::CurPos = cnc::MakePos(5.5, 6.25, -1.25);
  f.bApply->click();
  QCOMPARE(s.messages.Texts(), QStringList());
  QCOMPARE(ReadAll(scratch.Ust("sgUst.2")), QByteArray("Y\n180\n0\n400\n3000\n100\n0\n0\n0\n0\n0\n6.250\n"));
  QCOMPARE(ReadAll(scratch.Ust("sgUst.3")), QByteArray("Z\n0\n-60\n400\n1000\n50\n0\n0\n0\n0\n0\n-1.250\n"));
  QCOMPARE(ReadAll(scratch.Ust("sgSignals.1")), QByteArray("Active\n1\n1\n1\n0\n1\n0\n1\n1\n1\n0\n0\n0\n"));
  QCOMPARE(ReadAll(scratch.Ust("sgSpindel.1")), U("Мин.\n6000\n64\n1\n").toUtf8());
  QCOMPARE(cnc::Ust.TableMax.Y, 180.0);
  QCOMPARE(cnc::Ust.OutActive, uint8_t(0x17));
  QCOMPARE(cnc::Ust.SpinUpTime.Min, 1);
  QCOMPARE(cnc::Ust.SavedPos, cnc::MakePos(5.5, 6.25, -1.25));
}

void MainWindowSetupTest::refusedApplySavesNothing() {
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  const auto files = scratch.UstFiles();
  const cnc::TUst applied = cnc::Ust;
  SetCell(f.sgUst, 1, cncctl::kRowStepsPerMm, QStringLiteral("0"));
  SetCell(f.sgUst, 2, cncctl::kRowTableMax, QStringLiteral("180"));
  f.bApply->click();
  QCOMPARE(s.messages.Texts(), QStringList{U(tx::kZeroStepsHead) + "X" + U(tx::kZeroStepsTail)});
  QCOMPARE(scratch.UstFiles(), files);
  QVERIFY(cnc::Ust == applied);
}

// After a start with a board the device is closed again; the Work tab opens
// it, and from then on Apply sends the applied settings.
void MainWindowSetupTest::applySendsTheSettingsToAnOpenBoard() {
  cncctl::testing::TWindowStand stand(cncctl::testing::TBoardOnBus::Present);
  cnc::testing::TSimulatedBoardScope& scope = stand.scope;
  TForm1& f = stand.Open();
  f.pc1->setCurrentWidget(f.tsWork);
  f.pc1->setCurrentWidget(f.tsSetup);
  QVERIFY(cnc::Connected);
  const size_t before = scope.Board().Commands().size();
  SetCell(f.sgUst, 1, cncctl::kRowMaxFeed, QStringLiteral("1500"));
  SetCell(f.sgInput, 1, 7, QStringLiteral("1"));
  f.bApply->click();
  // A block meeting the link taken by the worker goes with the worker's
  // next transfer: the board may get it a little later.
  const auto settingsSent = [&] {
    std::vector<cnc::TFromHost> sent;
    const auto commands = scope.Board().Commands();
    for (size_t i = before; i < commands.size(); ++i) {
      if (commands[i].Block[0] == 0x08) sent.push_back(commands[i].Block);
    }
    return sent;
  };
  QTRY_COMPARE(settingsSent().size(), size_t(1));
  const cnc::TFromHost b = settingsSent().back();
  QCOMPARE(int(b[0]), 0x08);
  QCOMPARE(int(b[8]), 0x04);   // the stop button's input is active high now
  QCOMPARE(int(b[11] | (b[12] << 8)), 200);  // 1500 mm/min at 400 steps/mm
}

void MainWindowSetupTest::cancelBringsBackTheFilesAndKeepsTheSettings() {
  TStartedForm s;
  TForm1& f = *s.form;
  SetCell(f.sgUst, 1, cncctl::kRowAccel, QStringLiteral("250"));
  SetCell(f.sgInput, 1, 1, QStringLiteral("1"));
  QVERIFY(f.ApplySetupTables());
  f.bCancel->click();
  QCOMPARE(Cell(f.sgUst, 1, cncctl::kRowAccel), QStringLiteral("100"));
  QCOMPARE(Cell(f.sgInput, 1, 1), QStringLiteral("0"));
  QCOMPARE(cnc::Ust.Accel.X, 250.0);
  QCOMPARE(cnc::Ust.InActive, uint8_t(0x80));
  QCOMPARE(s.messages.Texts(), QStringList());
}

void MainWindowSetupTest::reserveButtonsCopyAndRestoreThroughTheGrids() {
  TStartedForm s;
  const TScratch& scratch = s.scratch;
  TForm1& f = *s.form;
  QVERIFY(QDir(scratch.Ust("reserve")).removeRecursively());
  SetCell(f.sgSpindel, 2, 1, QStringLiteral("18000"));
  f.bsaveRes->click();
  QCOMPARE(ReadAll(scratch.Ust("reserve/sgSpindel.2")), U("Макс.\n18000\n255\n5\n").toUtf8());
  QCOMPARE(ReadAll(scratch.Ust("reserve/sgUst.1")), ReadAll(scratch.Ust("sgUst.1")));

  const auto files = scratch.UstFiles();
  SetCell(f.sgSpindel, 2, 1, QStringLiteral("12000"));
  SetCell(f.sgUst, 3, cncctl::kRowTableMin, QStringLiteral("-30"));
  f.bLoadRes->click();
  QCOMPARE(Cell(f.sgSpindel, 2, 1), QStringLiteral("18000"));
  QCOMPARE(Cell(f.sgUst, 3, cncctl::kRowTableMin), QStringLiteral("-60"));
  QCOMPARE(cnc::Ust.Rpm.Max, 24000);  // restored, not applied
  QCOMPARE(scratch.UstFiles(), files);

  f.bCancel->click();
  QCOMPARE(Cell(f.sgSpindel, 2, 1), QStringLiteral("24000"));
  QCOMPARE(s.messages.Texts(), QStringList());
}

void MainWindowSetupTest::hintsFollowTheCellOnlyOnTheSetupTab_data() {
  QTest::addColumn<QString>("grid");
  QTest::addColumn<int>("col");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("hint");
  QTest::newRow("steps") << "sgUst" << 2 << 3 << U(tx::kHintStepsPerMm);
  QTest::newRow("saved position") << "sgUst" << 1 << 11 << U(tx::kHintSavedPos);
  QTest::newRow("spindle spin-up max") << "sgSpindel" << 2 << 3 << U(tx::kHintSpinUpMax);
  QTest::newRow("cooling relay") << "sgSignals" << 1 << 12 << U(tx::kHintCooling);
  QTest::newRow("input") << "sgInput" << 1 << 4 << U(tx::kHintInputs);
}

void MainWindowSetupTest::hintsFollowTheCellOnlyOnTheSetupTab() {
  QFETCH(QString, grid);
  QFETCH(int, col);
  QFETCH(int, row);
  QFETCH(QString, hint);
  TStartedForm s;
  TForm1& f = *s.form;
  auto* g = f.findChild<QTableWidget*>(grid);
  QVERIFY(g);
  g->setCurrentCell(row, col);
  QCOMPARE(f.Lhelp->text(), hint);
  // A cell without a text clears the label.
  f.sgSpindel->setCurrentCell(0, 1);
  QCOMPARE(f.Lhelp->text(), QString());
  // Behind another tab the label stays as it is.
  f.pc1->setCurrentWidget(f.tsPrev);
  f.sgSpindel->setCurrentCell(1, 1);
  QCOMPARE(f.Lhelp->text(), QString());
}

void MainWindowSetupTest::inputCellTooltipIsItsRowNumber() {
  TStartedForm s;
  TForm1& f = *s.form;
  QString hint;
  f.sgInputGetCellHint(1, 6, hint);
  QCOMPARE(hint, QStringLiteral("6"));

  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  const QRect cell = f.sgInput->visualRect(f.sgInput->model()->index(5, 1));
  QHelpEvent help(QEvent::ToolTip, cell.center(), f.sgInput->viewport()->mapToGlobal(cell.center()));
  QCoreApplication::sendEvent(f.sgInput->viewport(), &help);
  QCOMPARE(QToolTip::text(), QStringLiteral("5"));
}

// The program itself on the shipped data tree, under a file-size limit
// smaller than any table column: Apply on the Setup tab ends in the message
// naming the first column it writes, not in the death of the process, and
// leaves every file in ust/ as it was with nothing beside it. The control
// run shows the save does run into the limit.
void MainWindowSetupTest::activeLevelsArePickedFromZeroAndOne_data() {
  QTest::addColumn<QString>("grid");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("picked");
  QTest::newRow("output, 0 to 1") << "sgSignals" << 4 << int(Qt::Key_Down) << "1";
  QTest::newRow("relay, 1 to 0") << "sgSignals" << 12 << int(Qt::Key_Up) << "0";
  QTest::newRow("input, 0 to 1") << "sgInput" << 7 << int(Qt::Key_Down) << "1";
  QTest::newRow("input, 1 to 0") << "sgInput" << 1 << int(Qt::Key_Up) << "0";
}

// A double click on an Active cell opens its pick list, "0" and "1"; the
// arrow keys pick the other level and Enter puts it into the cell.
void MainWindowSetupTest::activeLevelsArePickedFromZeroAndOne() {
  QFETCH(QString, grid);
  QFETCH(int, row);
  QFETCH(int, key);
  QFETCH(QString, picked);
  TStartedForm s;
  TForm1& f = *s.form;
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  auto* g = f.findChild<QTableWidget*>(grid);
  QVERIFY(g);
  SetCell(g, 1, row, picked == "1" ? QStringLiteral("0") : QStringLiteral("1"));
  g->scrollToItem(g->item(row, 1));
  const QPoint at = g->visualItemRect(g->item(row, 1)).center();
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
  QComboBox* box = g->viewport()->findChild<QComboBox*>();
  QVERIFY(box);
  QTRY_VERIFY(box->hasFocus());
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  QCOMPARE(items, (QStringList{"0", "1"}));
  QTest::keyClick(box, Qt::Key(key));
  QTest::keyClick(box, Qt::Key_Return);
  QTRY_COMPARE(Cell(g, 1, row), picked);
  QVERIFY(s.messages.Texts().isEmpty());
}

}  // namespace mainwindow_setup_qt_test

CNC_QTEST_MAIN(mainwindow_setup_qt_test::MainWindowSetupTest);
#include "mainwindow_setup_qt_test.moc"
