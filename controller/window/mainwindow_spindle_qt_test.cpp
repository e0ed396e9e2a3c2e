// The hand controls of the main window, offscreen: the spindle buttons with
// and without a spindle model (frames and board command through a simulated
// board), a spindle button pressed while a run is paused, the button after a
// program that switched the coolant, and the feed override, the options
// panel and the jog speed display.
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

#include "bench_board_test_support.h"
#include "canvaspanel.h"
#include "commonfuncs.h"
#include "ctlglobals.h"
#include "mcodes.h"
#include "msgbox.h"
#include "notices.h"
#include "portring.h"
#include "run.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "spindle.h"
#include "mainwindow.h"
#include "qtestmain.h"

namespace mainwindow_spindle_qt_test {

using namespace cncctl;
using cnc::testing::TBoardSimulator;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

enum class TModel { None, Good, Damaged };

// A spindle model as the spindle editor hands it over: run forward, reverse,
// stop, and a speed frame in hundredths of a hertz. The damaged one has a
// cell in its speed frame that is no byte: its run frames are read before
// the reader stops at that cell.
QByteArray SpindleModelFile(TModel model) {
  cnc::TGridTable g(6, 21);
  std::vector<std::vector<std::string>> cols = {
      {"M3 FOR", "1", "01", "06", "20", "00", "00", "01", "CRCL", "CRCH"},
      {"M4 REV", "1", "01", "06", "20", "00", "00", "02", "CRCL", "CRCH"},
      {"M5 STOP", "1", "01", "06", "20", "00", "00", "05", "CRCL", "CRCH"},
      {"SPEED", "100", "01", "06", "00", "01", "S1", "S0", "CRCL", "CRCH"},
      {"Опрос", "0"},
  };
  if (model == TModel::Damaged) cols[3][4] = "O1";
  for (size_t c = 0; c < cols.size(); ++c) {
    for (size_t r = 0; r < cols[c].size(); ++r) g.SetCell(static_cast<int32_t>(c + 1), static_cast<int32_t>(r), cols[c][r]);
  }
  return QByteArray::fromStdString(cnc::GridToText(g));
}

// A program long enough that the run is still going when the test looks.
QByteArray LongProgram() {
  QByteArray text = "G21 G90 F600\nG1 Z-1\n";
  for (int i = 1; i <= 40; ++i) text += "X" + QByteArray::number(i % 2 ? 20 : 0) + " Y" + QByteArray::number(i) + "\n";
  text += "G0 Z5\nM30\n";
  return text;
}

QString Hex(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())).toHex(' ').toUpper();
}

// Codes of the blocks the board received from `from` on.
QString CodesFrom(const TBoardSimulator& board, size_t from) {
  QStringList codes;
  const auto all = board.Commands();
  for (size_t k = from; k < all.size(); ++k) codes << QString::asprintf("%02X", all[k].Block[0]);
  return codes.join(' ');
}

// Clicks a control where the operator would, through the window, so that
// whatever lies over it takes the click as it would.
void ClickThroughWindow(QWidget* window, QWidget* control) {
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
}

}  // namespace
}  // namespace mainwindow_spindle_qt_test

Q_DECLARE_METATYPE(mainwindow_spindle_qt_test::TModel)

namespace mainwindow_spindle_qt_test {

class MainWindowSpindleTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void spindleButtons_data();
  void spindleButtons();
  void aButtonPressedDuringAPauseEndsWithTheStop();
  void m3AfterAProgramThatSwitchedTheCoolant();
  void overrideOptionsAndJogSpeed();

 private:
  // The window, its session, the board found on the Joystick tab and, with
  // a model file in ust/, the spindle model the start-up loads.
  void Start(TModel model);

  std::unique_ptr<cncctl::testing::TWindowStand> stand_;
};

void MainWindowSpindleTest::init() {
  stand_ = std::make_unique<cncctl::testing::TWindowStand>();
}

void MainWindowSpindleTest::cleanup() {
  stand_.reset();
}

void MainWindowSpindleTest::Start(TModel model) {
  if (model != TModel::None) {
    QFile f(stand_->scratch.Ust("mySpindel.sp"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(SpindleModelFile(model));
  }
  stand_->Open();
  stand_->form->Timer1Timer();
  QVERIFY(cncctl::testing::OpenBenchBoard(stand_->scope.Board()));
  QCOMPARE(stand_->form->LoadSpindel(), model == TModel::Good ? 1 : 0);
  stand_->form->pc1->setCurrentWidget(stand_->form->tsJoy);
  // The tab's deferred redraw reads the program again, which sets the
  // interpreter's modal values: it is done before a button is pressed.
  QTRY_VERIFY(!stand_->form->TimerDelay->isActive());
}

void MainWindowSpindleTest::spindleButtons_data() {
  QTest::addColumn<TModel>("model");
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("rpm");
  QTest::addColumn<QStringList>("frames");
  QTest::addColumn<QString>("codes");
  QTest::addColumn<int>("m");
  QTest::addColumn<int>("s");
  const QStringList none;
  QTest::newRow("M3 with a model: speed frame, run frame, board command")
      << TModel::Good << "bSetSP" << 12000 << QStringList{"01 06 00 01 4E 20 EC 72", "01 06 20 00 00 01 43 CA"} << "13 13 05"
      << 3 << 12000;
  QTest::newRow("M4 with a model")
      << TModel::Good << "bSetSP1" << 6000 << QStringList{"01 06 00 01 27 10 C2 36", "01 06 20 00 00 02 03 CB"} << "13 13 05"
      << 4 << 6000;
  QTest::newRow("M5 with a model: the speed frame for 0 rpm first")
      << TModel::Good << "bSetSP3" << 12000 << QStringList{"01 06 00 01 00 00 D8 0A", "01 06 20 00 00 05 42 09"} << "13 13 05"
      << 5 << 0;
  QTest::newRow("M3 without a model: the board command alone")
      << TModel::None << "bSetSP" << 12000 << none << "05" << 3 << 12000;
  QTest::newRow("M5 without a model") << TModel::None << "bSetSP3" << 12000 << none << "05" << 5 << 0;
  QTest::newRow("M3 with a damaged model: nothing for the drive, as in a run")
      << TModel::Damaged << "bSetSP" << 12000 << none << "05" << 3 << 12000;
}

void MainWindowSpindleTest::spindleButtons() {
  QFETCH(TModel, model);
  QFETCH(QString, button);
  QFETCH(int, rpm);
  QFETCH(QStringList, frames);
  QFETCH(QString, codes);
  QFETCH(int, m);
  QFETCH(int, s);
  Start(model);
  TBoardSimulator& board = stand_->scope.Board();
  stand_->form->udSP->setValue(rpm);
  QCOMPARE(stand_->form->udSP->value(), rpm);
  const size_t before = board.Commands().size();
  auto* b = stand_->form->findChild<QPushButton*>(button);
  QVERIFY(b);
  b->click();
  QCOMPARE(CodesFrom(board, before), codes);
  QStringList sent;
  for (const auto& f : board.Rs485Frames()) sent << Hex(f);
  QCOMPARE(sent, frames);
  QCOMPARE(int{board.MCodes().back().M}, m);
  QCOMPARE(cnc::CurrentCmd.S, s);
  QCOMPARE(int{cnc::CurrentCmd.SpindleM}, m);
}

// The run is paused with packets in the ring when M3 is pressed: the
// board command waits for the ring, processing messages, until the window
// is closed, which stops the machine; then the button returns and the run
// ends.
void MainWindowSpindleTest::aButtonPressedDuringAPauseEndsWithTheStop() {
  Start(TModel::None);
  TBoardSimulator& board = stand_->scope.Board();
  QVERIFY(stand_->form->LoadChosenFile(stand_->scratch.Program("long.nc", LongProgram())));
  stand_->form->pc1->setCurrentWidget(stand_->form->tsWork);
  bool pressed = false, returned = false, ranInTheWait = false;
  int32_t waitingAtTheStop = 0;
  size_t atPress = 0;
  QTimer poll;
  poll.setInterval(0);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (pressed || cnc::RingWaiting() < 2) return;
    pressed = true;
    poll.stop();
    stand_->form->bPauseClick();
    QTimer::singleShot(0, stand_->form.get(), [&] {
      ranInTheWait = true;
      waitingAtTheStop = cnc::RingWaiting();
      stand_->form->close();
    });
    atPress = board.Commands().size();
    stand_->form->bSetSP->click();
    returned = true;
  });
  poll.start();
  stand_->form->bGoClick();
  QVERIFY(pressed);
  QVERIFY(ranInTheWait);
  QVERIFY(waitingAtTheStop > 0);
  QVERIFY(returned);
  QCOMPARE(CodesFrom(board, atPress), QString("0E 05"));
  QCOMPARE(int{board.MCodes().back().M}, 3);
  QVERIFY(StopLine != -1);  // the program did not go on to its end
}

void MainWindowSpindleTest::m3AfterAProgramThatSwitchedTheCoolant() {
  Start(TModel::None);
  TBoardSimulator& board = stand_->scope.Board();
  QVERIFY(stand_->form->LoadChosenFile(stand_->scratch.Program("cool.nc", "G21 G90 F600\nG1 X1\nM8\n")));
  stand_->form->pc1->setCurrentWidget(stand_->form->tsWork);
  stand_->form->bGoClick();
  QCOMPARE(int{board.MCodes().back().M}, 8);
  QVERIFY(cnc::BitTest(cnc::CurrentCmd.WordFlags, cnc::kWordCoolant));
  stand_->form->pc1->setCurrentWidget(stand_->form->tsJoy);
  stand_->form->bSetSP->click();
  QCOMPARE(int{board.MCodes().back().M}, 3);
}

void MainWindowSpindleTest::overrideOptionsAndJogSpeed() {
  stand_->Open();
  TForm1& f = stand_->Form();
  f.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  f.pc1->setCurrentWidget(f.tsWork);
  const auto badge = [&f] { return f.PFors->findChild<QLabel*>()->text(); };

  QVERIFY(f.gbOptions->isHidden());
  f.bOption->click();
  QVERIFY(f.gbOptions->isVisible());
  f.tbFors->setValue(110);
  QCOMPARE(f.Label11->text(), QString("110%"));
  QCOMPARE(badge(), U("Форсаж 110%"));
  QVERIFY(f.PFors->isVisible());
  // The hint is part of the panel: a click on it sets the override back.
  ClickThroughWindow(&f, f.Label13);
  QCOMPARE(f.tbFors->value(), 100);
  QCOMPARE(f.Label11->text(), QString("100%"));
  QVERIFY(f.PFors->isHidden());
  f.tbFors->setValue(150);
  ClickThroughWindow(&f, f.Panel11);
  QCOMPARE(f.tbFors->value(), 100);

  // The badge, the panel's own button and bOption all show and hide it.
  f.tbFors->setValue(120);
  ClickThroughWindow(&f, f.PFors);
  QVERIFY(f.gbOptions->isHidden());
  ClickThroughWindow(&f, f.PFors);
  QVERIFY(f.gbOptions->isVisible());
  f.BitBtn1->click();
  QVERIFY(f.gbOptions->isHidden());
  f.tbFors->setValue(90);
  QVERIFY(f.PFors->isHidden());
  QCOMPARE(badge(), U("Форсаж 90%"));

  struct TCase {
    int mmPerS;
    const char* speed;
    const char* feed;
  };
  for (const TCase& c : {TCase{12, "12mm/s", "F720"}, TCase{1, "1mm/s", "F60"}}) {
    f.tbSpeed->setValue(c.mmPerS);
    QCOMPARE(f.lmms->text(), QString(c.speed));
    QCOMPARE(f.lmms1->text(), QString(c.feed));
  }
}

}  // namespace mainwindow_spindle_qt_test

CNC_QTEST_MAIN(mainwindow_spindle_qt_test::MainWindowSpindleTest);
#include "mainwindow_spindle_qt_test.moc"
