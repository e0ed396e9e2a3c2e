// The Joystick tab's mouse modes on the main window, offscreen, with the
// simulated board on the bus and the program's own worker thread: the mode
// buttons, the map (hover, click, drag, wheel), the Z scale, the Coarse
// target picture and the Fine joystick, each driven by mouse events.
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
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
#include <QList>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "board.h"
#include "boardsim.h"
#include "canvaspanel.h"
#include "ctltexts.h"
#include "gridcells.h"
#include "mousejog.h"
#include "msgbox.h"
#include "notices.h"
#include "portring.h"
#include "preview.h"
#include "previewview.h"
#include "run.h"
#include "scratch_test_support.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "alarmdialog.h"
#include "qtestmain.h"

namespace mainwindow_map_qt_test {

using namespace cncctl;

namespace {

using cncctl::testing::TScratch;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// One mouse event delivered to a control, as the window system would.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
           Qt::MouseButtons held = Qt::NoButton) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

void Hover(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseMove, at); }
void Press(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
void Drag(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
void Release(QWidget* w, QPoint at) { Mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
void Click(QWidget* w, QPoint at) {
  Press(w, at);
  Release(w, at);
}

void Wheel(QWidget* w, QPoint at, int notches) {
  QWheelEvent e(QPointF(at), w->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

bool AnyPixel(const QImage& image, const QRect& r, QRgb rgb) {
  for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
    for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) == rgb) return true;
  return false;
}

constexpr QRgb kGrey = 0x808080;
constexpr QRgb kCyan = 0x00FFFF;

QString Target(const TForm1& form, int row) { return Cell(form.sgXYZJoy, 2, row); }

// Replaces line `index` (0-based) of a text file.
void SetLine(const QString& path, int index, const QByteArray& text) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QList<QByteArray> lines = f.readAll().split('\n');
  f.close();
  QVERIFY(index < lines.size());
  lines[index] = text;
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(lines.join('\n'));
}

}  // namespace

class MainWindowMapTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void modeButtonsLayOutTheTab_data();
  void modeButtonsLayOutTheTab();
  void mapHoverReadsTheTablePointAndAClickJogsThere();
  void aDragPansAndItsReleaseMovesNothing();
  void theWheelZoomsAboutTheMouseExceptDuringTheAnimation();
  void aStuckBoardReleasesTheClickWithinItsBound();
  void zScaleAndCoarseTargetsJogByWhatTheyShow();
  void fineJoystickFollowsTheMouseStepForStep();
  void anAlarmDuringAJoystickPressEndsTheJog();
  void aMapClickOnABoardThatStopsTakingPacketsIsBounded();
  void aShortMapClickReturnsWithTheMoveDone();
  void screenshots();
  void aDrawnCornerReadsItsOwnX_data();
  void aDrawnCornerReadsItsOwnX();

 private:
  // The window on the Joystick tab with the board open.
  TForm1* Open();
  std::unique_ptr<cncctl::testing::TWindowStand> stand_;
};

void MainWindowMapTest::init() {
  stand_ = std::make_unique<cncctl::testing::TWindowStand>(cncctl::testing::TBoardOnBus::Present);
  // The worker thread polls the board from the start-up on.
  cnc::SetSleepFunction(cnc::testing::YieldSleep);
  DragFlag = false;
  JoyRelease();
}

void MainWindowMapTest::cleanup() {
  // The alarm dialog of a test went with its window.
  Form4 = nullptr;
  stand_->scope.Board().SetStalled(false);
  stand_.reset();
  JoyRelease();
}

TForm1* MainWindowMapTest::Open() {
  TForm1* form = &stand_->Open();
  form->resize(1100, 800);
  form->show();
  if (!QTest::qWaitForWindowExposed(form)) return nullptr;
  form->pc1->setCurrentWidget(form->tsJoy);
  if (!QTest::qWaitFor([&] { return !form->TimerDelay->isActive(); })) return nullptr;
  return form;
}

void MainWindowMapTest::modeButtonsLayOutTheTab_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QStringList>("hidden");
  QTest::addColumn<QString>("hint");
  QTest::addColumn<QString>("title");
  const QStringList all = {"Image2", "imReal", "bgotoW", "bgotoWZ", "imAxisXY", "imAxisZ",
                           "imTargetXY", "imTargetZ", "gbJoy", "pZ"};
  const auto others = [&](const QStringList& shown) {
    QStringList rest;
    for (const QString& name : all)
      if (!shown.contains(name)) rest << name;
    return rest;
  };
  const QStringList fine = {"imAxisXY", "imAxisZ", "pZ"};
  const QStringList coarse = {"imTargetXY", "imTargetZ", "pZ"};
  const QStringList digital = {"gbJoy"};
  const QStringList real = {"Image2", "imReal", "bgotoW", "bgotoWZ", "pZ"};
  QTest::newRow("Fine") << "sbFine" << fine << others(fine)
                        << U("Нажмите и удерживайте левую кнопку мыши на картинке. Шпиндель будет перемещаться "
                             "вместе с мышью. ")
                        << U("Путь");
  QTest::newRow("Coarse") << "sbCoarse" << coarse << others(coarse)
                          << U(" В графе ПУТЬ отображается планируемое смещения. Клик левой кнопкой мыши "
                               "переместит шпиндель")
                          << U("Путь");
  QTest::newRow("Digital") << "sbDigital" << digital << others(digital)
                           << U("Движками слева установите нужное перемещение, движком справа-скорость ")
                           << U("Цель");
  QTest::newRow("Map") << "sbReal" << real << others(real)
                       << U("Кликните по карте, чтобы переместить шпиндель. Кнопками слева установите "
                            "контрольные точки. ")
                       << U("Цель");
}

void MainWindowMapTest::modeButtonsLayOutTheTab() {
  QFETCH(QString, button);
  QFETCH(QStringList, shown);
  QFETCH(QStringList, hidden);
  QFETCH(QString, hint);
  QFETCH(QString, title);
  auto form = Open();
  QVERIFY(form);
  // Another mode first, so each button changes the layout.
  QTest::mouseClick(button == "sbCoarse" ? form->sbFine : form->sbCoarse, Qt::LeftButton);
  SetCell(form->sgXYZJoy, 2, 1, QStringLiteral("12.000"));
  cnc::StopFlag = true;
  auto* b = form->findChild<QToolButton*>(button);
  QVERIFY(b);
  QTest::mouseClick(b, Qt::LeftButton);
  QVERIFY(b->isChecked());
  for (const QString& name : shown) QVERIFY2(IsShown(form->findChild<QWidget*>(name)), qPrintable(name));
  for (const QString& name : hidden) QVERIFY2(!IsShown(form->findChild<QWidget*>(name)), qPrintable(name));
  QCOMPARE(form->Edit4->text(), hint);
  QCOMPARE(Target(*form, 0), title);
  QCOMPARE(Target(*form, 1), QString());
  QVERIFY(!cnc::StopFlag);
  // The arrows lie over an empty panel; the map comes back with its mode.
  QCOMPARE(form->p3->HasPicture(), button != "sbDigital");
  QTest::mouseClick(form->sbReal, Qt::LeftButton);
  QVERIFY(form->p3->HasPicture());
}

// The map is the preview: X = (x + PanX) / scale, Y = (H - y + PanY) / scale
// against the preview panel's height, rounded to 0.1 mm, x and y being the
// map panel's pixel under the mouse. The picture control lies inside the
// panel's frame: the cross, the read-out and the click all take the pixel
// under the mouse, not the one a frame's width up and left of it.
void MainWindowMapTest::mapHoverReadsTheTablePointAndAClickJogsThere() {
  auto form = Open();
  QVERIFY(form);
  auto& board = stand_->scope.Board();
  const int h = form->P1->height();
  QCOMPARE(form->p3->height(), h);
  QVERIFY(form->Image2->pos() != QPoint(0, 0));
  cnc::PreviewScale = {2.0, 2.0, 0.0};
  cnc::PanX = 10;
  cnc::PanY = -20;
  const QPoint onMap(30, h - 60);
  const QPoint at = onMap - form->Image2->pos();  // the same pixel, as the picture control sees it
  Hover(form->Image2, at);
  QCOMPARE(Target(*form, 1), QStringLiteral("20.000"));
  QCOMPARE(Target(*form, 2), QStringLiteral("20.000"));
  QCOMPARE(Target(*form, 3), QString::number(cnc::CurPos.Z, 'f', 3));
  const QImage& shown = form->p3->Canvas();
  QCOMPARE(shown.pixel(onMap.x(), 3) & 0xFFFFFFu, kGrey);
  QCOMPARE(shown.pixel(form->p3->width() - 3, onMap.y()) & 0xFFFFFFu, kGrey);
  QVERIFY((shown.pixel(onMap.x() - 1, 3) & 0xFFFFFFu) != kGrey);
  QVERIFY((shown.pixel(form->p3->width() - 3, onMap.y() - 1) & 0xFFFFFFu) != kGrey);

  Click(form->Image2, at);
  QTRY_COMPARE(board.Counters().X, 8000);  // 20 mm at 400 steps per mm
  QTRY_COMPARE(board.Counters().Y, 8000);
  QVERIFY(board.ProtocolErrors().empty());

  // Left of the table: the warning above the cursor, in cyan on black,
  // well away from the table's outline (also cyan).
  cnc::PanX = -50;  // X 0 at x = 50
  const int y100 = h - 220;  // Y 100
  Hover(form->Image2, QPoint(48, y100) - form->Image2->pos());
  QCOMPARE(Target(*form, 1), QStringLiteral("-1.000"));
  QCOMPARE(Target(*form, 2), QStringLiteral("100.000"));
  const QRect text(53, y100 - 10, 60, 14);
  QVERIFY(AnyPixel(form->p3->Canvas(), text, kCyan));
  // Leaving the map takes the cross and the text away.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(form->Image2, &leave);
  QVERIFY(!AnyPixel(form->p3->Canvas(), text, kCyan));
}

void MainWindowMapTest::aDragPansAndItsReleaseMovesNothing() {
  auto form = Open();
  QVERIFY(form);
  auto& board = stand_->scope.Board();
  cnc::PreviewScale = {2.0, 2.0, 0.0};
  const int32_t panX = cnc::PanX, panY = cnc::PanY;
  const int64_t packets = board.MotionPackets();
  Press(form->Image2, QPoint(100, 100));
  Drag(form->Image2, QPoint(110, 90));
  Drag(form->Image2, QPoint(130, 95));
  QCOMPARE(cnc::PanX, panX - 30);
  QCOMPARE(cnc::PanY, panY - 5);
  Release(form->Image2, QPoint(130, 95));
  QVERIFY(!DragFlag);
  QTest::qWait(50);
  QCOMPARE(board.MotionPackets(), packets);
  // The next plain click moves again: 1 mm right of where the tool is.
  const cnc::TPositionI near = cnc::WorldToScreen({cnc::CurPos.X + 1.0, cnc::CurPos.Y, 0.0});
  Click(form->Image2, QPoint(near.X, near.Y));
  QTRY_VERIFY(board.MotionPackets() > packets);
  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());
}

void MainWindowMapTest::theWheelZoomsAboutTheMouseExceptDuringTheAnimation() {
  QByteArray program = "G1 F600\n";
  for (int i = 0; i < 400; ++i) program += "X" + QByteArray::number(i % 50) + "\n";
  auto form = Open();
  QVERIFY(form);
  QVERIFY(form->LoadChosenFile(stand_->scratch.Program("p.nc", program)));
  form->pc1->setCurrentWidget(form->tsJoy);
  cnc::PreviewScale = {2.0, 2.0, 0.0};
  cnc::PanX = 10;
  cnc::PanY = -20;
  const int hImage = form->Image2->height();
  const QPoint at(200, 300);
  const auto world = [&] {
    return QPointF((at.x() + cnc::PanX) / cnc::PreviewScale.X,
                   (hImage - 1 - at.y() + cnc::PanY) / cnc::PreviewScale.Y);
  };
  const QPointF before = world();
  Wheel(form->Image2, at - form->Image2->pos(), 1);  // the mouse over map pixel `at`
  QCOMPARE(cnc::PreviewScale.X, 2.2);
  QVERIFY(std::abs(world().x() - before.x()) < 0.5 / 2.2);
  QVERIFY(std::abs(world().y() - before.y()) < 0.5 / 2.2);
  QCOMPARE(form->p3->Canvas().pixel(at.x(), 3) & 0xFFFFFFu, kGrey);

  // The animation draws with the view it started with.
  form->pc1->setCurrentWidget(form->tsPrev);
  form->bAnimateClick();
  QVERIFY(IsShown(form->bStop0));
  form->pc1->setCurrentWidget(form->tsJoy);
  Wheel(form->Image2, at, -1);
  QCOMPARE(cnc::PreviewScale.X, 2.2);
  QCOMPARE(WheelCount, 0);
  form->bStop0Click();
  Wheel(form->Image2, at, -1);
  QCOMPARE(cnc::PreviewScale.X, 2.2 / 1.1);

  // Past 30 pixels per mm a notch up is refused but counted; a hover over
  // the map forgets it, so the next notch down zooms out at once.
  cnc::PreviewScale = {30.5, 30.5, 0.0};
  Wheel(form->Image2, at, 1);
  QCOMPARE(cnc::PreviewScale.X, 30.5);
  QCOMPARE(WheelCount, 1);
  Hover(form->Image2, at);
  QCOMPARE(WheelCount, 0);
  Wheel(form->Image2, at, -1);
  QCOMPARE(cnc::PreviewScale.X, 30.5 / 1.1);
}

// The click waits for the board while it reports busy; a board that never
// stops being busy no longer holds the window, and STOP is taken meanwhile.
void MainWindowMapTest::aStuckBoardReleasesTheClickWithinItsBound() {
  cnc::SetSleepFunction(nullptr);  // real time: the bound is in milliseconds
  auto form = Open();
  QVERIFY(form);
  auto& board = stand_->scope.Board();
  board.SetStalled(true);
  QTRY_VERIFY(cnc::StatusBlock.Load().Busy());
  QElapsedTimer clock;
  clock.start();
  Click(form->Image2, QPoint(40, 40));
  const qint64 stuckMs = clock.elapsed();
  // The wait ends by the clock; the slack above it is for a busy machine
  // (two cores under sanitizers), which delays the click's own events and
  // the last status read. A window held by the board stays far beyond it.
  constexpr qint64 kBusyMachineSlackMs = 2500;
  QVERIFY2(stuckMs >= kMapWaitLimitMs && stuckMs < kMapWaitLimitMs + kMapSettleMs + kBusyMachineSlackMs,
           qPrintable(QString::number(stuckMs)));

  // STOP pressed while the click waits reaches the board and ends the wait.
  bool inside = false;
  bool stopSeenInside = false;
  connect(form->bJoyStop, &QPushButton::clicked, this, [&] { stopSeenInside = inside; });
  QTimer::singleShot(0, this, [&] { QTest::mouseClick(form->bJoyStop, Qt::LeftButton); });
  const auto stops = [&] {
    const std::vector<uint8_t> codes = board.CommandCodes();
    return std::count(codes.begin(), codes.end(), cnc::kCmdJogStop);
  };
  const auto stopsBefore = stops();
  inside = true;
  clock.restart();
  Click(form->Image2, QPoint(40, 40));
  const qint64 stoppedMs = clock.elapsed();
  inside = false;
  QVERIFY(stopSeenInside);
  QCOMPARE(stops(), stopsBefore + 1);
  QVERIFY2(stoppedMs < kMapWaitLimitMs, qPrintable(QString::number(stoppedMs)));
  board.SetStalled(false);
}

void MainWindowMapTest::zScaleAndCoarseTargetsJogByWhatTheyShow() {
  auto form = Open();
  QVERIFY(form);
  auto& board = stand_->scope.Board();
  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());
  const cnc::TPositionI start = board.Counters();

  // 45 pixels above the scale's middle: 1.5 mm up.
  const QPoint above(10, form->imReal->height() / 2 - 45);
  Hover(form->imReal, above);
  QCOMPARE(Target(*form, 3), QString::number(cnc::CurPos.Z + 1.5, 'f', 3));
  Press(form->imReal, above);
  QTRY_COMPARE(board.Counters().Z, start.Z + 600);
  Release(form->imReal, above);
  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());

  QTest::mouseClick(form->sbCoarse, Qt::LeftButton);
  QVERIFY(IsShown(form->imTargetXY));
  const QPoint right(form->imTargetXY->width() / 2 + 10, form->imTargetXY->height() / 2);
  Hover(form->imTargetXY, right);
  QCOMPARE(Target(*form, 1), QStringLiteral("1.000"));
  QCOMPARE(Target(*form, 2), QStringLiteral("0.000"));
  QCOMPARE(JoyOffset, (cnc::TPositionI{400, 0, 0}));
  Click(form->imTargetXY, right);
  QTRY_COMPARE(board.Counters().X, start.X + 400);
  QCOMPARE(board.Counters().Y, start.Y);

  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());
  const QPoint down(5, form->imTargetZ->height() / 2 + 5);
  Hover(form->imTargetZ, down);
  QCOMPARE(Target(*form, 3), QStringLiteral("-0.500"));
  Click(form->imTargetZ, down);
  QTRY_COMPARE(board.Counters().Z, start.Z + 600 - 200);
  QVERIFY(board.ProtocolErrors().empty());
}

void MainWindowMapTest::fineJoystickFollowsTheMouseStepForStep() {
  SetLine(stand_->scratch.Ust("sgUst.2"), 3, "200");  // Y: 200 steps per mm
  auto form = Open();
  QVERIFY(form);
  QCOMPARE(cnc::Ust.StepsPerMm.Y, 200.0);
  auto& board = stand_->scope.Board();
  QTest::mouseClick(form->sbFine, Qt::LeftButton);
  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());
  const cnc::TPositionI start = board.Counters();

  QVERIFY(!form->TimerJoy->isActive());
  Press(form->imAxisXY, QPoint(200, 250));
  QVERIFY(form->TimerJoy->isActive());
  Drag(form->imAxisXY, QPoint(200, 150));  // 100 px up
  QCOMPARE(Target(*form, 1), QStringLiteral("0.000"));
  QCOMPARE(Target(*form, 2), QStringLiteral("0.500"));
  QCOMPARE(Target(*form, 3), QStringLiteral("0.000"));
  QTRY_COMPARE(board.Counters().Y, start.Y + 100);
  QCOMPARE(board.Counters().X, start.X);
  Release(form->imAxisXY, QPoint(200, 150));
  QVERIFY(!form->TimerJoy->isActive());

  // Travel made after the last tick is dropped with the release.
  Press(form->imAxisXY, QPoint(200, 150));
  Drag(form->imAxisXY, QPoint(260, 150));
  Release(form->imAxisXY, QPoint(260, 150));
  QTest::qWait(100);
  QCOMPARE(board.Counters(), (cnc::TPositionI{start.X, start.Y + 100, start.Z}));
  // Without a press the mouse is not followed: the path shown stays.
  Hover(form->imAxisXY, QPoint(10, 10));
  QCOMPARE(Target(*form, 1), QStringLiteral("0.150"));

  // Z: down is negative.
  Press(form->imAxisZ, QPoint(20, 100));
  Drag(form->imAxisZ, QPoint(20, 140));
  QCOMPARE(Target(*form, 3), QStringLiteral("-0.100"));
  QTRY_COMPARE(board.Counters().Z, start.Z - 40);
  Release(form->imAxisZ, QPoint(20, 140));
  QVERIFY(!form->TimerJoy->isActive());
  QVERIFY(board.ProtocolErrors().empty());
}

// Fine mode, the joystick held and dragged 80 px when an input is raised:
// the alarm ends the jog, the release goes to the dialog, and after
// "Продолжим" the mouse merely passing over the picture moves nothing.
void MainWindowMapTest::anAlarmDuringAJoystickPressEndsTheJog() {
  auto form = Open();
  QVERIFY(form);
  Form4 = new TForm4(form);
  auto& board = stand_->scope.Board();
  QTest::mouseClick(form->sbFine, Qt::LeftButton);
  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());
  const cnc::TPositionI start = board.Counters();
  Press(form->imAxisXY, QPoint(200, 250));
  Drag(form->imAxisXY, QPoint(280, 250));
  QTRY_COMPARE(board.Counters().X, start.X + 80);

  board.SetInputTriggered(7, true);
  QTRY_VERIFY(Form4->isVisible());
  QVERIFY(!JoyActive);
  QVERIFY(!form->TimerJoy->isActive());
  Release(Form4, QPoint(5, 5));
  board.SetInputTriggered(7, false);
  QTest::mouseClick(Form4->bReset1, Qt::LeftButton);
  QVERIFY(!Form4->isVisible());

  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());
  const cnc::TPositionI atContinue = board.Counters();
  const int64_t packets = board.MotionPackets();
  Hover(form->imAxisXY, QPoint(50, 300));
  Hover(form->imAxisXY, QPoint(10, 350));
  QTest::qWait(5 * form->TimerJoy->interval());
  QCOMPARE(board.Counters(), atContinue);
  QCOMPARE(board.MotionPackets(), packets);
  QVERIFY(board.ProtocolErrors().empty());
}

// A 10 mm map jog is longer than the ring; the board takes its first
// packets and then no more. The click ends within its bound, the jog is
// stopped and the status line says why.
void MainWindowMapTest::aMapClickOnABoardThatStopsTakingPacketsIsBounded() {
  auto form = Open();
  QVERIFY(form);
  auto& board = stand_->scope.Board();
  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());
  board.SetTicksPerStatusRead(0);  // packets are taken, never replayed
  const cnc::TPositionI at = cnc::WorldToScreen(cnc::MakePos(cnc::CurPos.X + 10.0, cnc::CurPos.Y, 0.0));
  // Without a bound the click would wait until STOP: it is pressed from
  // outside a while later.
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, [&] { form->bJoyStop->click(); });
  rescue.start(5000);
  QElapsedTimer clock;
  clock.start();
  Click(form->Image2, QPoint(at.X, at.Y) - form->Image2->pos());
  const qint64 tookMs = clock.elapsed();
  QVERIFY2(rescue.isActive(), qPrintable(QString::number(tookMs)));
  rescue.stop();
  QVERIFY2(tookMs < 3000, qPrintable(QString::number(tookMs)));
  QVERIFY(cnc::RingIsEmpty());
  QCOMPARE(board.CommandCodes().back(), cnc::kCmdJogStop);
  QCOMPARE(form->Edit4->text(), U(texts::kBoardNotTaking));
  board.SetTicksPerStatusRead(254);
}

// A short click returns once the board has finished the move, not on a
// status read from before the packets reached it.
void MainWindowMapTest::aShortMapClickReturnsWithTheMoveDone() {
  auto form = Open();
  QVERIFY(form);
  auto& board = stand_->scope.Board();
  board.SetTicksPerStatusRead(64);  // a board a little slow to report
  QTRY_VERIFY(!cnc::StatusBlock.Load().Busy());
  QTRY_COMPARE(cnc::PosSteps, board.Counters());
  const cnc::TPositionI now = cnc::WorldToScreen(cnc::CurPos);
  const QPoint onMap(now.X + 1, now.Y);
  const QPoint at = onMap - form->Image2->pos();  // the same pixel, as the picture control sees it
  const cnc::TPosition target = MapPoint(onMap.x(), onMap.y(), form->P1->height());
  const int32_t wantX = cnc::Round(target.X * cnc::Ust.StepsPerMm.X);
  QVERIFY(wantX != board.Counters().X);
  Click(form->Image2, at);
  QVERIFY(cnc::RingIsEmpty());
  QVERIFY(!board.Status().Busy());
  QCOMPARE(board.Counters().X, wantX);
  board.SetTicksPerStatusRead(254);
}

// Pictures for the eye, only when asked for (CNC_SHOT_DIR): the map with
// its cross and a warning, the Coarse target and the Fine joystick.
void MainWindowMapTest::screenshots() {
  const QString dir = qEnvironmentVariable("CNC_SHOT_DIR");
  if (dir.isEmpty()) QSKIP("no screenshot asked for");
  auto form = Open();
  QVERIFY(form);
  const int h = form->Image2->height();
  Hover(form->Image2, QPoint(20, h / 2));
  QTest::qWait(100);
  QVERIFY(form->grab().save(dir + "/map.png"));
  QTest::mouseClick(form->sbCoarse, Qt::LeftButton);
  Hover(form->imTargetXY, QPoint(form->imTargetXY->width() / 2 + 25, form->imTargetXY->height() / 2 - 10));
  QTest::qWait(100);
  QVERIFY(form->grab().save(dir + "/coarse.png"));
  QTest::mouseClick(form->sbFine, Qt::LeftButton);
  QTest::qWait(100);
  QVERIFY(form->grab().save(dir + "/fine.png"));
}

void MainWindowMapTest::aDrawnCornerReadsItsOwnX_data() {
  QTest::addColumn<int>("notches");
  for (int n = 0; n <= 5; ++n) QTest::newRow(qPrintable(QStringLiteral("%1 wheel notches in").arg(n))) << n;
}

// A corner drawn at X 100, Y 35, at the load's fit and zoomed in notch by
// notch (a pixel of 0.22 down to 0.14 mm): the mouse on the corner's pixel
// reads 100.000 and 35.000, and a click there ends at X 100 exactly. The
// tenth nearest the pixel's centre read 99.900 two notches in and
// 100.100 at four, where no pixel read X 100 at all.
void MainWindowMapTest::aDrawnCornerReadsItsOwnX() {
  QFETCH(int, notches);
  auto form = Open();
  QVERIFY(form);
  auto& board = stand_->scope.Board();
  QVERIFY(form->LoadChosenFile(
      stand_->scratch.Program("corner.nc", "G21 G90\nG0 X50 Y35\nG1 X100 Y35 F600\nG1 X100 Y80\n")));
  QTRY_VERIFY(!form->TimerDelay->isActive());
  for (int n = 0; n < notches; ++n) {
    const cnc::TPositionI at = cnc::WorldToScreen({100.0, 35.0, 0.0});
    Wheel(form->Image2, QPoint(at.X, at.Y) - form->Image2->pos(), 1);
  }
  // The wheel's cross goes with the mouse.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(form->Image2, &leave);
  // The corner on the map: the horizontal line ends there, the vertical one
  // begins.
  const cnc::TPositionI corner = cnc::WorldToScreen({100.0, 35.0, 0.0});
  const QPoint onMap(corner.X, corner.Y);
  const QImage& map = form->p3->Canvas();
  QVERIFY(QRect(QPoint(0, 0), map.size()).contains(onMap + QPoint(1, 1)));
  QVERIFY((map.pixel(onMap) & 0xFFFFFFu) != 0);
  QVERIFY((map.pixel(onMap - QPoint(1, 0)) & 0xFFFFFFu) != 0);
  QVERIFY((map.pixel(onMap - QPoint(0, 1)) & 0xFFFFFFu) != 0);
  QCOMPARE(map.pixel(onMap + QPoint(1, 0)) & 0xFFFFFFu, 0u);
  QCOMPARE(map.pixel(onMap + QPoint(0, 1)) & 0xFFFFFFu, 0u);

  const QPoint at = onMap - form->Image2->pos();  // the same pixel, as the picture control sees it
  Hover(form->Image2, at);
  QCOMPARE(Target(*form, 1), QStringLiteral("100.000"));
  QCOMPARE(Target(*form, 2), QStringLiteral("35.000"));

  // From half a millimetre beside the corner, so the jog is short.
  cnc::SendSetPosition(
      cnc::MakePosI(cnc::Round(99.5 * cnc::Ust.StepsPerMm.X), cnc::Round(34.5 * cnc::Ust.StepsPerMm.Y), 0));
  cnc::ReadStatus();
  form->TimerUSBTimer();
  QCOMPARE(cnc::CurPos.X, 99.5);
  Click(form->Image2, at);
  QTRY_COMPARE(board.Counters().X, cnc::Round(100.0 * cnc::Ust.StepsPerMm.X));
  QTRY_COMPARE(board.Counters().Y, cnc::Round(35.0 * cnc::Ust.StepsPerMm.Y));
  QVERIFY(board.ProtocolErrors().empty());
}

}  // namespace mainwindow_map_qt_test

CNC_QTEST_MAIN(mainwindow_map_qt_test::MainWindowMapTest);
#include "mainwindow_map_qt_test.moc"
