// The Z-zero search through its button on the Joystick tab, offscreen, with
// a simulated board whose probe input triggers at a chosen Z: the descent
// step by step to the contact, "Готово" setting the counters and lifting,
// the height kept over a restart, the dialog closed mid-descent, and the
// heights refused.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

#include "bench_board_test_support.h"
#include "calcedit.h"
#include "ctltexts.h"
#include "msgbox.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "zzerodialog.h"
#include "qtestmain.h"

namespace zzerodialog_qt_test {

using namespace cncctl;
using cnc::testing::TBoardSimulator;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs `inside` while the dialog the button opened is showing, then makes
// sure it is closed so that the button returns.
void WithDialog(TForm1& form, const std::function<void(TForm6&)>& inside) {
  bool ran = false;
  QTimer::singleShot(0, &form, [&] {
    ran = true;
    inside(*Form6);
    if (Form6->isVisible()) Form6->reject();
  });
  form.bgotoWZ->click();
  QVERIFY(ran);
}

// The blocks the board received from `from` on, with the poll's ticks left
// out: they come whenever the 100 ms timer happens to fire.
std::vector<cnc::TFromHost> CommandsFrom(const TBoardSimulator& board, size_t from) {
  std::vector<cnc::TFromHost> out;
  const auto all = board.Commands();
  for (size_t k = from; k < all.size(); ++k) {
    if (all[k].Block[0] != cnc::kCmdProbeTick) out.push_back(all[k].Block);
  }
  return out;
}

// Codes in order, a run of one code written once with its count: "03 15x150 03".
QString Runs(const std::vector<cnc::TFromHost>& blocks) {
  QStringList parts;
  for (size_t k = 0; k < blocks.size();) {
    size_t n = 1;
    while (k + n < blocks.size() && blocks[k + n][0] == blocks[k][0]) ++n;
    QString part = QString::asprintf("%02X", blocks[k][0]);
    if (n > 1) part += QString::asprintf("x%zu", n);
    parts << part;
    k += n;
  }
  return parts.join(' ');
}

}  // namespace

class ZZeroDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void theDialogAsDesigned();
  void descentStopsAtTheContactAndReadyLiftsFromTheHeight();
  void pollShowsTheContactOnlyWhileTheDialogShows();
  void closingMidDescentStopsIt();
  void pressesDuringTheirOwnActionAreRefused();
  void aHeightThatIsNoNumberSendsNothing_data();
  void aHeightThatIsNoNumberSendsNothing();

 private:
  // A start as the program makes it: the window, the session read by the
  // start-up's timer, the dialog, then the board found on the Joystick tab.
  void Start();

  std::unique_ptr<cncctl::testing::TWindowStand> stand_;
  TForm6* dialog_ = nullptr;
};

void ZZeroDialogTest::init() {
  stand_ = std::make_unique<cncctl::testing::TWindowStand>();
}

void ZZeroDialogTest::cleanup() {
  Form6 = nullptr;
  stand_.reset();
}

void ZZeroDialogTest::Start() {
  Form6 = nullptr;
  stand_->form.reset();
  cnc::StopFlag = false;
  cnc::HoldFlag = false;
  stand_->scope.Board().SetBus({});
  TForm1& form = stand_->Open();
  form.Timer1Timer();
  dialog_ = new TForm6(&form);
  Form6 = dialog_;
  QVERIFY(cncctl::testing::OpenBenchBoard(stand_->scope.Board()));
  form.pc1->setCurrentWidget(form.tsJoy);
  stand_->messages.Clear();
}

void ZZeroDialogTest::theDialogAsDesigned() {
  TForm6 dialog;
  QCOMPARE(dialog.windowTitle(), U("Поиск 0 по Z"));
  QStringList want;
  for (const char* line : texts::kZSearchProcedure) want << U(line);
  QCOMPARE(want.size(), 11);
  QCOMPARE(dialog.Memo1->toPlainText().split('\n'), want);
  QVERIFY(dialog.Memo1->isReadOnly());
  QCOMPARE(dialog.Label1->text(), U("Высота датчика "));
  QCOMPARE(dialog.bStart->text(), U("   Старт"));
  QCOMPARE(dialog.bEnd->text(), U("Готово"));
  QVERIFY(dialog.Image2->isHidden());
  QCOMPARE(dialog.Image2->parentWidget(), dialog.Image1);
  QCOMPARE(dialog.Timer1->interval(), 100);
  QVERIFY(!dialog.Timer1->isActive());
}

// 400 steps per mm, the probe touching at step 150, the plate 10.5 mm high.
void ZZeroDialogTest::descentStopsAtTheContactAndReadyLiftsFromTheHeight() {
  Start();
  TBoardSimulator& board = stand_->scope.Board();
  QCOMPARE(board.Counters().Z, 0);
  board.SetProbeAtZ(-150);
  const size_t before = board.Commands().size();
  WithDialog(stand_->Form(), [&](TForm6& d) {
    QVERIFY(d.Timer1->isActive());
    QCOMPARE(d.Edit1->text(), QString());  // no height kept yet
    d.Edit1->Edit()->setText("10.5");
    d.bStart->click();
    QCOMPARE(board.Counters().Z, -150);
    QVERIFY(d.Image2->isVisible());
    QVERIFY(d.Timer1->isActive());
    QCOMPARE(d.Label3->text(), U("Z=0.00"));  // the status display, not this dialog, moves CurPos
    QCOMPARE(Runs(CommandsFrom(board, before)), QString("03 15x150 03"));

    // Start again at the contact: the next step down already touches.
    d.bStart->click();
    QCOMPARE(board.Counters().Z, -151);
    const size_t atReady = board.Commands().size();
    d.bEnd->click();
    QVERIFY(!d.isVisible());
    const auto sent = CommandsFrom(board, atReady);
    QCOMPARE(Runs(sent), QString("0A 15x800 03"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sent[0].Bytes.data()), 14).toHex(' ').toUpper(),
             QByteArray("0A 0A 00 00 00 00 00 00 00 00 68 10 00 00"));
    QVERIFY(!d.Timer1->isActive());
  });
  QCOMPARE(board.Counters().Z, 4200 + 800);
  QCOMPARE(stand_->form->GetStateZSensor(), QString("10.5"));

  // The height goes into the session file at exit, and the next start
  // proposes it.
  stand_->form.reset();
  QFile state(stand_->scratch.Ust("state.sg"));
  QVERIFY(state.open(QIODevice::ReadOnly));
  QVERIFY(state.readAll().contains("column=\"3\" row=\"1\" text=\"10.5\""));
  Start();
  WithDialog(stand_->Form(), [](TForm6& d) { QCOMPARE(d.Edit1->text(), QString("10.5")); });
}

void ZZeroDialogTest::pollShowsTheContactOnlyWhileTheDialogShows() {
  Start();
  TBoardSimulator& board = stand_->scope.Board();
  const auto ticks = [&] {
    int n = 0;
    for (uint8_t c : board.CommandCodes()) n += c == cnc::kCmdProbeTick;
    return n;
  };
  WithDialog(stand_->Form(), [&](TForm6& d) {
    board.SetInputTriggered(6, true);  // any input counts, not only the sensor's
    QTRY_VERIFY(d.Image2->isVisible());
    board.SetInputTriggered(6, false);
    QTRY_VERIFY(!d.Image2->isVisible());
    QCOMPARE(d.Label3->text(), U("Z=0.000"));
    QVERIFY(ticks() >= 2);
  });
  QVERIFY(!dialog_->Timer1->isActive());
  const int afterClose = ticks();
  QTest::qWait(250);
  QCOMPARE(ticks(), afterClose);
  QCOMPARE(board.CommandCodes().back(), cnc::kCmdContinue);
}

// No sensor under the tool: one press goes down exactly 1 mm; the dialog
// closed by its close box during the next press stops that descent at once
// and leaves its poll off.
void ZZeroDialogTest::closingMidDescentStopsIt() {
  Start();
  TBoardSimulator& board = stand_->scope.Board();
  WithDialog(stand_->Form(), [&](TForm6& d) {
    d.bStart->click();
    QCOMPARE(board.Counters().Z, -400);
    QVERIFY(d.Timer1->isActive());
    QVERIFY(d.Image2->isHidden());
    const size_t before = board.Commands().size();
    QTimer::singleShot(0, &d, [&d] { d.close(); });
    d.bStart->click();
    QVERIFY(!d.isVisible());
    QVERIFY(!d.Timer1->isActive());
    QCOMPARE(Runs(CommandsFrom(board, before)), QString("03 15 03"));
  });
  QCOMPARE(board.Counters().Z, -401);
  QTest::qWait(250);
  QVERIFY(!dialog_->Timer1->isActive());
  QCOMPARE(board.CommandCodes().back(), cnc::kCmdContinue);
}

// The operator presses again while the dialog still steps: a second
// "   Старт" during the descent, then "Готово", "   Старт" and the close box
// during the lift, each a real click taken in the step's message
// processing. One descent to the contact, one zero, one 2 mm lift, and the
// dialog closes only at its end.
void ZZeroDialogTest::pressesDuringTheirOwnActionAreRefused() {
  Start();
  TBoardSimulator& board = stand_->scope.Board();
  board.SetProbeAtZ(-150);
  const size_t before = board.Commands().size();
  WithDialog(stand_->Form(), [&](TForm6& d) {
    d.Edit1->Edit()->setText("10.5");
    QTimer::singleShot(0, &d, [&] { QTest::mouseClick(d.bStart, Qt::LeftButton); });
    d.bStart->click();
    QCOMPARE(board.Counters().Z, -150);
    QCOMPARE(Runs(CommandsFrom(board, before)), QString("03 15x150 03"));

    const size_t atReady = board.Commands().size();
    int pressesInside = 0;
    bool shownAtEachPress = true;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, &d, [&] {
      if (!d.isVisible() || pressesInside == 3) return;
      ++pressesInside;
      if (pressesInside == 1) QTest::mouseClick(d.bEnd, Qt::LeftButton);
      if (pressesInside == 2) QTest::mouseClick(d.bStart, Qt::LeftButton);
      if (pressesInside == 3) d.close();
      shownAtEachPress = shownAtEachPress && d.isVisible() && !d.bEnd->isEnabled() && !d.bStart->isEnabled();
    });
    again.start(0);
    QTest::mouseClick(d.bEnd, Qt::LeftButton);
    again.stop();
    QCOMPARE(pressesInside, 3);
    QVERIFY(shownAtEachPress);
    QVERIFY(!d.isVisible());
    QCOMPARE(Runs(CommandsFrom(board, atReady)), QString("0A 15x800 03"));
    QVERIFY(d.bEnd->isEnabled() && d.bStart->isEnabled());
  });
  QCOMPARE(board.Counters().Z, 4200 + 800);
}

void ZZeroDialogTest::aHeightThatIsNoNumberSendsNothing_data() {
  QTest::addColumn<QString>("typed");
  QTest::newRow("empty") << QString();
  QTest::newRow("letters") << QString("h10");
  QTest::newRow("two points") << QString("10.5.1");
}

void ZZeroDialogTest::aHeightThatIsNoNumberSendsNothing() {
  QFETCH(QString, typed);
  Start();
  TBoardSimulator& board = stand_->scope.Board();
  const size_t before = board.Commands().size();
  WithDialog(stand_->Form(), [&](TForm6& d) {
    d.Edit1->Edit()->setText(typed);
    d.bEnd->click();
    QVERIFY(d.isVisible());
    QCOMPARE(stand_->messages.Texts(), QStringList{U("Введите высоту Z-Датчика\r\nиспользуя десятичную точку \".\"")});
    QVERIFY(CommandsFrom(board, before).empty());
  });
  QCOMPARE(stand_->form->GetStateZSensor(), QString());
}

}  // namespace zzerodialog_qt_test

CNC_QTEST_MAIN(zzerodialog_qt_test::ZZeroDialogTest);
#include "zzerodialog_qt_test.moc"
