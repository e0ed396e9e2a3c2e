// The board failing under a running job, through the real window on the
// simulated board with a tap in front of it: silent for every transfer or
// for writes only, each silent transfer hanging until the board answers,
// timing out as libusb's do (scaled down) or failing at once, for a while
// or for good, with the window closed meanwhile or not; and every status
// read late while the operator lifts the tool on the pause panel. Each row
// expects where the machine ends, or the stop and its message; what the
// status line told; and the first command the board gets when it answers.
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QObject>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "boardtap.h"
#include "ctlglobals.h"
#include "ctltexts.h"
#include "portring.h"
#include "usblink.h"
#include "windowstand.h"
#include "mainwindow.h"
#include "mainwindow_test_support.h"
#include "qtestmain.h"

namespace mainwindow_link_qt_test {

using namespace cncctl;
using TSilent = cnc::testing::TBoardTap::TSilent;
using TEnd = cnc::testing::TBoardTap::TEnd;

namespace {

// libusb's 5 s time-out and the link's bounds, scaled down alike.
constexpr int32_t kTimeoutMs = 100;
constexpr int32_t kSlowBoardMs = 100;
constexpr int32_t kBoardGoneMs = 1000;
// A silence that ends: long enough for several time-outs.
constexpr int32_t kSilenceMs = 500;
// The longest the window may go without turning its event loop.
constexpr qint64 kLongestGapMs = 150;

// The zigzag job: spindle and coolant on, 16 short passes at Z-1, ending at
// X0 Y16 Z-1. The spindle is started again after the sixth pass: the
// machine stands there through the spin-up, with nothing queued.
QByteArray ZigzagJob() {
  QByteArray text = "G21 G90 F600\nM3 S3000 M8\nG1 Z-1\n";
  for (int i = 1; i <= 16; ++i) {
    text += "X" + QByteArray::number(i % 2 ? 6 : 0) + " Y" + QByteArray::number(i) + "\n";
    if (i == 6) text += "M3 S3000\n";
  }
  return text + "M30\n";
}

cnc::TPositionI Steps(double x, double y, double z) {
  return cnc::PosToSteps(cnc::TPosition{x, y, z}, cnc::Ust.StepsPerMm);
}

// The window on the board behind the tap, on the Work tab with the job
// loaded.
class TBench : public cncctl::testing::TWindowStand {
 public:
  TBench() : TWindowStand(cncctl::testing::TBoardOnBus::Present) {
    cnc::SetSleepFunction(cnc::testing::YieldSleep);
    cnc::SetUsbApi(&tap);
    cnc::LinkState.SlowBoardMs = kSlowBoardMs;
    cnc::LinkState.BoardGoneMs = kBoardGoneMs;
    Open();
    form->show();
    cncctl::testing::EnterTab(*form, form->tsWork);
  }
  ~TBench() {
    tap.Answer();
    form.reset();
    cnc::USBClose();
    cnc::SetUsbApi(&sim);
  }
  void Load(const QByteArray& program) { QVERIFY(form->LoadChosenFile(scratch.Program("job.nc", program))); }

  // Codes the board got from `from` on, from its first command: a packet
  // the worker had taken before still arrives first.
  std::vector<uint8_t> CommandsSince(size_t from) const {
    const std::vector<uint8_t> codes = sim.ReceivedCodes();
    auto first = codes.begin() + static_cast<std::ptrdiff_t>(std::min(from, codes.size()));
    while (first != codes.end() && *first == cnc::kCmdMotion) ++first;
    return {first, codes.end()};
  }

  cnc::testing::TBoardSimulator& sim = scope.Board();
  cnc::testing::TBoardTap tap{sim};
};

// What the status line did: how often it turned to the silence's text, and
// whether it still shows it.
struct TStatusWatch {
  int told = 0;
  bool showing = false;
  void Look(const QString& text) {
    const bool silent = text == QString::fromUtf8(texts::kBoardSilent);
    if (silent && !showing) ++told;
    showing = silent;
  }
};

}  // namespace

class MainWindowLinkTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup();
  void boardFailuresDuringARun_data();
  void boardFailuresDuringARun();
  void lateStatusReadsOnThePausePanel_data();
  void lateStatusReadsOnThePausePanel();
};

void MainWindowLinkTest::cleanup() { cncctl::testing::ResetForWindowTest(); }

void MainWindowLinkTest::boardFailuresDuringARun_data() {
  QTest::addColumn<int>("silent");
  QTest::addColumn<int>("end");
  QTest::addColumn<int>("silentMs");  // -1: never answers on its own
  QTest::addColumn<bool>("close");    // the window is closed in the silence
  const auto all = static_cast<int>(TSilent::All);
  const auto writes = static_cast<int>(TSilent::Writes);
  const auto hang = static_cast<int>(TEnd::Hang);
  const auto io = static_cast<int>(TEnd::IoError);
  QTest::newRow("all silent, answers again") << all << hang << kSilenceMs << false;
  QTest::newRow("writes silent, time-outs, answers again") << writes << hang << kSilenceMs << false;
  QTest::newRow("all failing at once, answers again") << all << io << kSilenceMs << false;
  QTest::newRow("all silent, time-outs, never") << all << hang << -1 << false;
  QTest::newRow("writes silent, time-outs, never") << writes << hang << -1 << false;
  QTest::newRow("all silent, closed, answers again") << all << hang << kSilenceMs << true;
  QTest::newRow("all silent, closed, never") << all << hang << -1 << true;
}

void MainWindowLinkTest::boardFailuresDuringARun() {
  QFETCH(int, silent);
  QFETCH(int, end);
  QFETCH(int, silentMs);
  QFETCH(bool, close);
  TBench b;
  b.Load(ZigzagJob());
  // The board keeps its real pace against the worker's polls: a packet's
  // time per read.
  b.sim.SetTicksPerStatusRead(cnc::kPortBytesPerPacket);

  size_t mark = 0;
  bool silenced = false;
  bool closed = false;
  QElapsedTimer clock;
  qint64 lastTurnMs = -1;
  qint64 longestGapMs = 0;
  TStatusWatch status;
  QTimer driver;
  driver.setInterval(5);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (!silenced) {
      if (StopLine < 10) return;
      silenced = true;
      mark = b.sim.ReceivedCodes().size();
      b.tap.Silence(static_cast<TSilent>(silent), static_cast<TEnd>(end), silentMs, kTimeoutMs);
      clock.start();
      return;
    }
    const qint64 now = clock.elapsed();
    if (lastTurnMs >= 0 && b.tap.SilentNow()) longestGapMs = std::max(longestGapMs, now - lastTurnMs);
    lastTurnMs = now;
    if (!closed && b.form) status.Look(b.form->Edit4->text());
    if (close && !closed && now >= kSilenceMs / 2) {
      closed = true;
      b.form->close();
    }
  });
  driver.start();
  b.form->bGoClick();
  QVERIFY(silenced);

  if (silentMs < 0) {
    if (close) {
      // The shutdown with a board that never answers: bounded, and the
      // operator is told to stop the machine by its own switch.
      driver.stop();
      QElapsedTimer took;
      took.start();
      b.form.reset();
      QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
      QVERIFY(b.messages.Texts().contains(QString::fromUtf8(texts::kExitNotStopped)));
      QCOMPARE(status.told, 1);
      return;
    } else {
      // Given up past the bound: stopped with its message, never reported
      // as completed.
      QVERIFY(clock.elapsed() >= kBoardGoneMs);
      QVERIFY(b.windows.contains(QString::fromUtf8(texts::kLinkLost)));
      QVERIFY(!b.windows.join(" ").contains(QString::fromUtf8(texts::kProgramEnd)));
    }
    b.tap.Answer();
  }
  QTRY_VERIFY_WITH_TIMEOUT(!b.tap.SilentNow() && cnc::BlocksWaiting() == 0 && cnc::RingIsEmpty(), 5000);
  QVERIFY2(longestGapMs < kLongestGapMs, qPrintable(QString::number(longestGapMs)));
  QCOMPARE(status.told, 1);  // told once, within the silence

  const std::vector<uint8_t> commands = b.CommandsSince(mark);
  if (silentMs > 0 && !close) {
    const std::vector<uint8_t> codes = b.sim.ReceivedCodes();
    // The job went through the silence: where it was meant to end, every
    // step on the board, reported as completed, the text taken back.
    QCOMPARE(b.sim.Counters(), Steps(0, 16, -1));
    QVERIFY(b.windows.join(" ").contains(QString::fromUtf8(texts::kProgramEnd)));
    QTRY_VERIFY(b.form->Edit4->text() != QString::fromUtf8(texts::kBoardSilent));
    // The packet the board did not take comes first, once.
    QVERIFY(codes.size() > mark);
    QCOMPARE(codes[mark], cnc::kCmdMotion);
    QVERIFY(!b.windows.join(" ").contains(QString::fromUtf8(texts::kLinkLost)));
    return;
  }
  // Stopped: the stop is the first command the board gets when it answers,
  // no packet follows it, and spindle and coolant go off (at the exit,
  // when the window was closed).
  if (close) {
    b.form.reset();
    QVERIFY(!b.messages.Texts().contains(QString::fromUtf8(texts::kExitNotStopped)));
  }
  const std::vector<uint8_t> codes = b.sim.ReceivedCodes();
  QVERIFY(!commands.empty());
  QCOMPARE(commands.front(), cnc::kCmdStop);
  const auto stop = std::find(codes.begin() + static_cast<std::ptrdiff_t>(mark), codes.end(), cnc::kCmdStop);
  QCOMPARE(std::count(stop, codes.end(), cnc::kCmdMotion), 0);
  QVERIFY(std::count(stop, codes.end(), cnc::kCmdMCode) >= 1);
  if (!close) {
    // The position shown comes from the board's counters.
    QTRY_COMPARE(cnc::PosSteps, b.sim.Counters());
  }
}

void MainWindowLinkTest::lateStatusReadsOnThePausePanel_data() {
  QTest::addColumn<int>("lateMs");
  for (int late : {0, 12, 50, 200}) QTest::newRow(qPrintable(QString::number(late) + " ms late")) << late;
}

// Paused at Z-1 with every status read late: five lifts of a millimetre
// and Продолжим each do what they say, the board is never called silent,
// and the job ends exactly where it was meant to.
void MainWindowLinkTest::lateStatusReadsOnThePausePanel() {
  QFETCH(int, lateMs);
  TBench b;
  b.Load(ZigzagJob());
  // A slow board, live: its time runs on while its answer is on the way.
  cnc::LinkState.SlowBoardMs = cnc::kSlowBoardMs;
  b.sim.SetTicksPerStatusRead(cnc::kPortBytesPerPacket * (1 + lateMs));
  TStatusWatch status;
  QStringList lines;
  bool done = false;
  int32_t zAtPause = 0;
  QTimer driver;
  driver.setInterval(0);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    status.Look(b.form->Edit4->text());
    if (done || StopLine < 5 || !cnc::RingIsEmpty() || b.sim.Status().Busy()) return;
    done = true;
    b.form->bPause->click();
    zAtPause = b.sim.Counters().Z;
    b.tap.SetReadDelayMs(lateMs);
    for (int i = 0; i < 5; ++i) {
      b.form->bUp1mmClick();
      lines << b.form->Edit4->text();
    }
    const int32_t lifted = b.sim.Counters().Z - zAtPause;
    b.form->bResumeClick();
    lines << b.form->Edit4->text() << QString::number(lifted);
    // The rest of the job with the board's answers on time again (a packet
    // per read would take minutes).
    b.tap.SetReadDelayMs(0);
    b.sim.SetTicksPerStatusRead(cnc::kPortBytesPerPacket);
  });
  driver.start();
  b.form->bGoClick();
  driver.stop();
  QVERIFY(done);
  QCOMPARE(lines.last().toInt(), 5 * cnc::Round(cnc::Ust.StepsPerMm.Z));
  for (const QString& line : lines) {
    QVERIFY2(line != QString::fromUtf8(texts::kPressDropped), qPrintable(line));
    QVERIFY2(line != QString::fromUtf8(texts::kWaitForMove), qPrintable(line));
  }
  QCOMPARE(status.told, 0);
  QCOMPARE(b.sim.Counters(), Steps(0, 16, -1));
  QVERIFY(b.windows.join(" ").contains(QString::fromUtf8(texts::kProgramEnd)));
}

}  // namespace mainwindow_link_qt_test

CNC_QTEST_MAIN(mainwindow_link_qt_test::MainWindowLinkTest);
#include "mainwindow_link_qt_test.moc"
