// A run in real time: a generated surfacing program streamed through the
// worker thread to a simulated board that replays its packets at the
// board's own pace (one port byte per 32 us of wall-clock time), while a
// window redraws the work view and the listing follows the run. For 20
// seconds the ring must never run empty, so the board never waits for the
// run (it may wait for a worker thread that the host held up).

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "board.h"
#include "boardsim.h"
#include "usbforward.h"
#include "gcode.h"
#include "gen_program.h"
#include "listingview.h"
#include "motion_run_support.h"
#include "motion_support.h"
#include "notices.h"
#include "portring.h"
#include "preview.h"
#include "qpainter_canvas.h"
#include "run.h"

namespace cncctl {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTickUs = 32.0;
constexpr double kStreamSeconds = 20.0;

// The simulator's clock follows the wall clock: each status read lets the
// ticks pass that are due since the last one, and counts the ticks the
// board had nothing to replay once the first packet came.
class TPacedBoard final : public cnc::testing::TSimulatorForward {
 public:
  explicit TPacedBoard(cnc::testing::TBoardSimulator& sim) : TSimulatorForward(sim) { sim_.SetTicksPerStatusRead(0); }

  std::atomic<bool> Counting{false};
  std::atomic<int64_t> StarvedTicks{0};
  std::atomic<int64_t> WorkerLateTicks{0};
  std::atomic<int64_t> EmptyRingReads{0};
  std::atomic<int64_t> StatusReads{0};

  int ControlTransfer(cnc::TUsbHandle* h, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                      uint8_t* data, uint16_t length, unsigned int timeoutMs) override {
    if (requestType == cnc::kInRequestType) Pace();
    return sim_.ControlTransfer(h, requestType, request, value, index, data, length, timeoutMs);
  }

 private:
  // Status reads come from the worker thread only.
  void Pace() {
    const auto now = Clock::now();
    if (!started_) {
      started_ = true;
      start_ = now;
    }
    const double us = std::chrono::duration<double, std::micro>(now - start_).count();
    const auto dueTotal = static_cast<int64_t>(us / kTickUs);
    const int64_t due = dueTotal - advanced_;
    advanced_ = dueTotal;
    const int64_t before = sim_.TicksReplayed();
    sim_.Advance(due);
    const int64_t replayed = sim_.TicksReplayed() - before;
    if (Counting && sim_.MotionPackets() > 0) {
      ++StatusReads;
      if (cnc::RingWaiting() == 0) {
        ++EmptyRingReads;
        StarvedTicks += due - replayed;
      } else {
        // Packets were waiting: the worker thread itself was held up (a
        // loaded host), which the run cannot help.
        WorkerLateTicks += due - replayed;
      }
    }
  }

  bool started_ = false;
  Clock::time_point start_;
  int64_t advanced_ = 0;
};

// The work view: an image the run draws on, painted by the window.
class TWorkPanel : public QWidget {
 public:
  TWorkPanel() : image(640, 480, QImage::Format_RGB32) { image.fill(Qt::black); }
  QImage image;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image);
    ++paints;
  }
};

// The program without its spindle, coolant and tool words: nothing in it
// stops the machine on purpose, so any wait of the board is the run's.
std::vector<std::string> MotionOnly(std::vector<std::string> lines) {
  std::vector<std::string> out;
  for (std::string& l : lines) {
    const std::string words = cnc::StripBlanksAndComments(l);
    if (words.find_first_of("MST%") != std::string::npos) continue;
    out.push_back(std::move(l));
  }
  return out;
}

TEST(RunRealTime, TheRingNeverRunsEmptyWhileTheWindowRedraws) {
  int argc = 1;
  char name[] = "cncctl_realtime_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  cnc::testing::TSimulatedBoardScope scope;
  cnc::testing::TBoardSimulator& sim = scope.Board();
  TPacedBoard paced(sim);
  cnc::SetUsbApi(&paced);
  cnc::SetSleepFunction(nullptr);  // real pauses: the board runs on the clock
  cnc::testing::UseTestMachineSettings();
  ASSERT_TRUE(cncctl::testing::ApplyMotionMachine({{400, 400, 400}, {3000, 3000, 1200}, {500, 500, 300}, {0, 0, 0}}));
  ASSERT_TRUE(cnc::USBOpen());
  cnc::SendSettings();
  cnc::Hooks.ProcessMessages = [] { DoEvents(); };

  // The window: work view, listing, status line, redrawn by a timer too.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* panel = new TWorkPanel;
  panel->setMinimumSize(640, 480);
  auto* listing = new cncctl::TListingView;  // the window's listing view
  auto* status = new QLabel;
  layout->addWidget(panel);
  layout->addWidget(listing);
  layout->addWidget(status);
  const std::vector<std::string> lines = MotionOnly(cnc::bench::GenerateSurfacingProgram(20000, 7));
  QStringList shownLines;
  for (const std::string& l : lines) shownLines << QString::fromStdString(l);
  QStringListModel model(shownLines);
  listing->setModel(&model);
  window.show();
  QTimer redraw;
  QObject::connect(&redraw, &QTimer::timeout, panel, [panel] { panel->update(); });
  redraw.start(200);
  cnc::PreviewScale = {2, 2, 0};
  cnc::Hooks.PreviewPanelHeight = [] { return 480; };

  cnc::TMyThread worker(true);
  worker.Start();

  TRunView view;
  view.Lines = &lines;
  view.DrawBlock = [panel](const cnc::TGCommand& block, cnc::TColor color) {
    cnc::QPainterCanvas canvas(panel->image);
    cnc::DrawSegment(canvas, block, color);
  };
  view.PresentWork = [panel] { panel->update(); };
  view.ShowStatusLine = [status](const QString& t) { status->setText(t); };
  view.SelectLine = [listing, &model](int32_t line, bool) {
    const QModelIndex i = model.index(line);
    listing->setCurrentIndex(i);
    listing->scrollTo(i);
  };
  Clock::time_point streamStart;
  bool streaming = false;
  int64_t ticksAtStop = 0;
  double secondsAtStop = 0;
  view.ShowBlock = [&](const cnc::TGCommand&) {
    if (!streaming && sim.MotionPackets() > 0) {
      streaming = true;
      streamStart = Clock::now();
      paced.Counting = true;
    }
    if (!streaming || cnc::StopFlag) return;
    const double s = std::chrono::duration<double>(Clock::now() - streamStart).count();
    if (s < kStreamSeconds) return;
    paced.Counting = false;
    ticksAtStop = sim.TicksReplayed();
    secondsAtStop = s;
    cnc::SendStop();
  };
  RunProgram(view);
  worker.Terminate();
  worker.WaitFor();

  std::printf("streamed %.1f s; status reads %lld; board waits for a late worker: %lld ticks\n", secondsAtStop,
              static_cast<long long>(paced.StatusReads.load()), static_cast<long long>(paced.WorkerLateTicks.load()));
  EXPECT_GE(secondsAtStop, kStreamSeconds);
  // The board replayed at its real speed the whole time.
  EXPECT_GT(static_cast<double>(ticksAtStop + paced.WorkerLateTicks.load()) * kTickUs / 1e6, kStreamSeconds - 0.5);
  EXPECT_EQ(paced.StarvedTicks.load(), 0);
  EXPECT_EQ(paced.EmptyRingReads.load(), 0);
  EXPECT_GT(paced.StatusReads.load(), 1000);
  EXPECT_GT(panel->paints, 20);
  EXPECT_TRUE(sim.ProtocolErrors().empty());

  cnc::Hooks.ProcessMessages.Unbind();
  cnc::Hooks.PreviewPanelHeight.Unbind();
  cnc::USBClose();
  cnc::SetUsbApi(&sim);
}

}  // namespace
}  // namespace cncctl
