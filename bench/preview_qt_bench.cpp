// The controller's preview redraw through its own window, against the
// interpretation of the same program alone: a generated surfacing program
// of a million lines, parsed and drawn into the 2000 x 2000 preview image
// with the table outline and the marks, as the G-code tab's redraw does it.
// Then the hover over that preview: the crosshair, the world point and the
// warning, which must not redraw a single program line.
// Both passes are measured in the same run, so the ratio holds on a noisy
// machine. Last, the animation of a 10,000-line program through the
// window's own Animate button and its 10 ms timer, with the event loop's
// turns timed: the longest stretch between two turns is what the operator
// would see as a step that hangs (its processor time tells the window's
// own work from a busy machine's).
#include "benchrun.h"
#include "draw_program.h"
#include "gcode.h"
#include "gen_program.h"
#include "listingmodel.h"
#include "preview.h"
#include "boardsim.h"
#include "canvaspanel.h"
#include "msgbox.h"
#include "notices.h"
#include "pacing_test_support.h"
#include "mainwindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kProgramLines = 1'000'000;
constexpr int kImageSize = 2000;

cncctl::TForm1* gForm = nullptr;

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of this thread (s): what a pass costs, whatever else a
// busy machine runs meanwhile.
double ThreadCpuS() { return std::chrono::duration<double>(cncctl::testing::ThreadCpuTime()).count(); }
double gBestInterpretCpuS = std::numeric_limits<double>::max();
double gBestRedrawCpuS = std::numeric_limits<double>::max();

// The program the window shows, its box and a view that spreads it over the
// whole preview image (the image is as tall as the view's panel here).
void SetUpProgram() {
  cnc::ProgramLines = cnc::bench::GenerateSurfacingProgram(kProgramLines);
  cnc::ProgramBox = cnc::testing::MeasureProgram(cnc::ProgramLines);
  cnc::Hooks.PreviewPanelHeight = [] { return kImageSize; };
  cnc::FitProgramView(kImageSize, kImageSize);
  cnc::FixPoints[0] = {10.0, 10.0, 0.0};
  cnc::FixPoints[2] = {50.0, 20.0, 0.0};
}

double InterpretPass() {
  const double c0 = ThreadCpuS();
  const auto t0 = std::chrono::steady_clock::now();
  cnc::TInterpreter interp(cnc::CurPos);
  for (const auto& line : cnc::ProgramLines) interp.NextLine(line);
  benchmark::DoNotOptimize(interp.Record());
  const double wall = Seconds(t0);
  gBestInterpretCpuS = std::min(gBestInterpretCpuS, ThreadCpuS() - c0);
  return wall;
}

double RedrawPass() {
  const double c0 = ThreadCpuS();
  const auto t0 = std::chrono::steady_clock::now();
  gForm->RedrawPreview(true);
  benchmark::DoNotOptimize(cncctl::PrevBmp.constBits());
  const double wall = Seconds(t0);
  gBestRedrawCpuS = std::min(gBestRedrawCpuS, ThreadCpuS() - c0);
  return wall;
}

double gBestInterpretS = std::numeric_limits<double>::max();
double gBestRedrawS = std::numeric_limits<double>::max();
double gBestHoverS = std::numeric_limits<double>::max();
bool gHoverDrewLines = false;

void BM_RedrawPreview(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    gBestInterpretS = std::min(gBestInterpretS, InterpretPass());
    state.ResumeTiming();
    gBestRedrawS = std::min(gBestRedrawS, RedrawPass());
  }
  state.counters["lines_per_s"] = benchmark::Counter(
      static_cast<double>(kProgramLines) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RedrawPreview)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A sweep of the mouse across the preview; the time is per move.
void BM_Hover(benchmark::State& state) {
  constexpr int kMoves = 200;
  const int w = gForm->P1->width(), h = gForm->P1->height();
  for (auto _ : state) {
    const cnc::TGCommand before = cnc::CurrentCmd;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kMoves; ++i) gForm->Image1MouseMove(Qt::NoButton, (i * 7) % w, (i * 5) % h);
    gBestHoverS = std::min(gBestHoverS, Seconds(t0) / kMoves);
    gHoverDrewLines = gHoverDrewLines || cnc::CurrentCmd.Target.X != before.Target.X ||
                      cnc::CurrentCmd.Target.Y != before.Target.Y;
  }
  state.counters["moves_per_s"] = benchmark::Counter(
      static_cast<double>(kMoves) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Hover)->Unit(benchmark::kMillisecond)->MinTime(1.0);

constexpr std::size_t kAnimatedLines = 10'000;

// Processor time of this thread (ms): the window's own work in a gap,
// whatever else the machine runs meanwhile.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct TAnimation {
  int32_t steps = 0;
  double seconds = 0.0;
  double longestGapMs = 0.0;
  double longestCpuGapMs = 0.0;
  int32_t gapsOver50Ms = 0;
};

// Animates the listing from its first line as the Animate button does,
// until the animation ends by itself or `maxSteps` lines were shown (then
// Stop ends it). A zero-interval probe timer marks every turn of the event
// loop.
TAnimation Animate(int32_t maxSteps) {
  cncctl::TForm1& form = *gForm;
  TAnimation a;
  QElapsedTimer clock;
  QEventLoop loop;
  QTimer probe;
  probe.setInterval(0);
  qint64 lastNs = 0;
  double lastCpuMs = 0.0;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    const double gapMs = static_cast<double>(now - lastNs) * 1e-6;
    a.longestGapMs = std::max(a.longestGapMs, gapMs);
    a.gapsOver50Ms += gapMs > 50.0;
    a.longestCpuGapMs = std::max(a.longestCpuGapMs, ThreadCpuMs() - lastCpuMs);
    lastNs = now;
    lastCpuMs = ThreadCpuMs();
    const QModelIndex current = form.lb1->currentIndex();
    a.steps = current.isValid() ? current.row() + 1 : a.steps;
    if (a.steps >= maxSteps && cncctl::IsShown(form.bStop0)) form.bStop0Click();
    if (!cncctl::IsShown(form.bStop0)) loop.quit();
  });
  clock.start();
  form.bAnimateClick();
  lastNs = clock.nsecsElapsed();
  lastCpuMs = ThreadCpuMs();
  probe.start();
  loop.exec();
  a.seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
  probe.stop();
  return a;
}

void AnimationFigures() {
  // The first thousand lines: ten seconds at the timer's pace.
  constexpr int32_t kSteps = 1000;
  const std::vector<std::string> lines = cnc::bench::GenerateSurfacingProgram(kAnimatedLines);
  cncctl::SetListing(gForm->lb1, &lines);
  QApplication::processEvents();
  const TAnimation a = Animate(kSteps);
  cncctl::SetListing(gForm->lb1, nullptr);
  std::printf("animation: %zu-line program, %d steps in %.1f s at the window's 10 ms timer; longest event-loop gap "
              "%.1f ms (%.1f ms of it this thread's processor time), %d gaps over 50 ms; goal no gap over 50 ms\n",
              lines.size(), a.steps, a.seconds, a.longestGapMs, a.longestCpuGapMs, a.gapsOver50Ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The window reads its settings from the program tree the build lays out
  // beside the programs (bin/), next to this benchmark's folder.
  QString programDir = QCoreApplication::applicationDirPath();
  if (const QDir bin(programDir + "/../bin"); bin.exists("ust")) programDir = bin.absolutePath();
  // No board and no one to answer a message: the demonstration mode.
  cnc::testing::TSimulatedBoardScope board;
  board.Board().SetBus({});
  qtc::TMessageCapture messages;
  cncctl::SetModalHandler([](const QStringList&) { return true; });
  auto form = std::make_unique<cncctl::TForm1>(programDir);
  form->resize(1100, 800);
  form->show();
  QApplication::processEvents();
  gForm = form.get();
  SetUpProgram();
  if (!cnc::bench::RunBenchmarks(argc, argv)) return 1;
  if (gBestInterpretS < std::numeric_limits<double>::max() && gBestRedrawS < std::numeric_limits<double>::max()) {
    std::printf(
        "preview: interpret %.3f s, full redraw %.3f s over %zu lines into %d x %d with outline and marks; "
        "%.2f x the interpretation (goal at most 2.00), whole %.3f s (goal under 0.3 s)\n",
        gBestInterpretS, gBestRedrawS, kProgramLines, kImageSize, kImageSize, gBestRedrawS / gBestInterpretS,
        gBestRedrawS);
  }
  if (gBestInterpretCpuS < std::numeric_limits<double>::max() &&
      gBestRedrawCpuS < std::numeric_limits<double>::max()) {
    std::printf("preview, this thread's processor time (a busy machine's waits left out): interpret %.3f s, "
                "full redraw %.3f s, %.2f x the interpretation\n",
                gBestInterpretCpuS, gBestRedrawCpuS, gBestRedrawCpuS / gBestInterpretCpuS);
  }
  if (gBestHoverS < std::numeric_limits<double>::max()) {
    std::printf("hover: %.3f ms per mouse move (goal under 1 ms), program lines redrawn: %s\n", gBestHoverS * 1e3,
                gHoverDrewLines ? "yes" : "none");
  }
  AnimationFigures();
  gForm = nullptr;
  form.reset();
  cncctl::SetModalHandler({});
  return 0;
}
