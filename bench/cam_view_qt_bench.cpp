// The CAM editor's view against its budgets on a generated 100,000-line
// program: a full redraw (under 100 ms), a pan step by drag (which must not
// interpret the program again), the finest dot grid over the whole bitmap
// (under 5 ms) and a mouse move during a line's rubber band (under 8 ms, no
// interpretation). A pass that interprets the program fills CmdArray, so
// an emptied CmdArray that stays empty shows that nothing was interpreted.
#include "benchrun.h"
#include "camview.h"
#include "element.h"
#include "garray.h"
#include "preview.h"
#include "mainwindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;
double gRedrawMs = std::numeric_limits<double>::max();
double gRedrawCpuMs = std::numeric_limits<double>::max();
double gPanMs = std::numeric_limits<double>::max();
double gGridMs = std::numeric_limits<double>::max();
double gMoveMs = std::numeric_limits<double>::max();
long gGridDots = 0;
bool gPanParsed = false;
bool gMoveParsed = false;

cam::TForm22* gForm = nullptr;

// Shapes of cuts, arcs and lifts spread over 200 x 200 mm, as passes leave them.
std::vector<std::string> Program() {
  std::vector<std::string> out;
  out.reserve(kLines);
  for (int i = 0; out.size() < kLines; ++i) {
    const double x = (i * 7) % 200, y = (i * 13) % 200;
    out.push_back("G1 X" + std::to_string(x) + " Y" + std::to_string(y) + " Z-1");
    out.push_back("G2 X" + std::to_string(x + 4) + " Y" + std::to_string(y) + " I2 J0");
    out.push_back("G0 Z5");
  }
  out.resize(kLines);
  return out;
}

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The processor time of this thread: on a machine shared with other work
// a redraw may wait for a processor, and this shows what it cost itself.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(x, y), QPointF(x, y), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(gForm->p1, &e);
}

void BM_FullRedraw(benchmark::State& state) {
  bool flip = false;
  for (auto _ : state) {
    gForm->Doc().Program.back() = flip ? "(a)" : "(b)";  // a changed text: a full redraw
    flip = !flip;
    const double cpu0 = ThreadCpuMs();
    const auto t0 = std::chrono::steady_clock::now();
    gForm->RedrawView();
    gRedrawMs = std::min(gRedrawMs, Ms(std::chrono::steady_clock::now() - t0));
    gRedrawCpuMs = std::min(gRedrawCpuMs, ThreadCpuMs() - cpu0);
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PanStep(benchmark::State& state) {
  gForm->RedrawView();
  Send(QEvent::MouseButtonPress, 200, 200, Qt::LeftButton, Qt::LeftButton);
  int x = 200;
  for (auto _ : state) {
    x = x == 200 ? 220 : 200;
    cnc::CmdArray.clear();
    const auto t0 = std::chrono::steady_clock::now();
    Send(QEvent::MouseMove, x, 200, Qt::NoButton, Qt::LeftButton);
    gPanMs = std::min(gPanMs, Ms(std::chrono::steady_clock::now() - t0));
    gPanParsed = gPanParsed || !cnc::CmdArray.empty();
  }
  Send(QEvent::MouseButtonRelease, x, 200, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond)->Iterations(20);

// The worst grid: the finest step the zoom allows (0.5 px/mm, 10 mm = 5 px)
// with the origin on the bitmap's bottom left corner, so that all
// (2000 / 5)^2 = 160,000 dots land on the bitmap.
void BM_FinestGrid(benchmark::State& state) {
  QImage image(2000, 2000, QImage::Format_RGB32);
  const cnc::TPosition scale = cnc::ViewScale;
  const cnc::TPositionI pan = cnc::ViewPan;
  cnc::ViewScale = cnc::MakePos(cam::kZoomTable[cam::kZoomLast], cam::kZoomTable[cam::kZoomLast], 0);
  const int32_t height5 = gForm->p1->height() / cam::kSnapPx * cam::kSnapPx;
  cnc::ViewPan = cnc::MakePosI(0, image.height() - cam::kSnapPx - height5, 0);
  for (auto _ : state) {
    image.fill(Qt::black);
    const auto t0 = std::chrono::steady_clock::now();
    cam::DrawGrid(image);
    gGridMs = std::min(gGridMs, Ms(std::chrono::steady_clock::now() - t0));
  }
  gGridDots = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) gGridDots += (row[x] & 0xFFFFFF) != 0 ? 1 : 0;
  }
  cnc::ViewScale = scale;
  cnc::ViewPan = pan;
}
BENCHMARK(BM_FinestGrid)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_RubberBandMove(benchmark::State& state) {
  gForm->SetElementKind(cam::kLine);
  int x = 300;
  for (auto _ : state) {
    x = x == 300 ? 305 : 300;
    cnc::CmdArray.clear();
    const auto t0 = std::chrono::steady_clock::now();
    Send(QEvent::MouseMove, x, 250, Qt::NoButton, Qt::NoButton);
    gMoveMs = std::min(gMoveMs, Ms(std::chrono::steady_clock::now() - t0));
    gMoveParsed = gMoveParsed || !cnc::CmdArray.empty();
  }
}
BENCHMARK(BM_RubberBandMove)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  auto form = std::make_unique<cam::TForm22>(dir.path());
  gForm = form.get();
  form->p1->resize(800, 600);
  form->p1Resize();
  form->bParOKClick();
  form->Doc().Program = Program();
  if (!cnc::bench::RunBenchmarks(argc, argv)) return 1;
  // Only what ran (a filter may pick some).
  constexpr double kNotRun = std::numeric_limits<double>::max();
  std::printf("cam view on %d lines:", kLines);
  if (gRedrawMs < kNotRun) {
    std::printf(" full redraw %.2f ms (goal under 100), %.2f ms of processor time;", gRedrawMs, gRedrawCpuMs);
  }
  if (gPanMs < kNotRun) std::printf(" pan step %.2f ms, %s;", gPanMs, gPanParsed ? "RE-PARSED" : "no parse");
  if (gGridMs < kNotRun) std::printf(" finest grid %.3f ms over %ld dots (goal under 5);", gGridMs, gGridDots);
  if (gMoveMs < kNotRun) {
    std::printf(" rubber-band move %.2f ms (goal under 8), %s;", gMoveMs, gMoveParsed ? "RE-PARSED" : "no parse");
  }
  if (gPanMs < kNotRun && gRedrawMs < kNotRun) std::printf(" pan step costs %.3f x a full redraw", gPanMs / gRedrawMs);
  std::printf("\n");
  return 0;
}
