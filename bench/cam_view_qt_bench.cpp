// The CAM editor's view against its budgets on a generated 100,000-line
// program: a full redraw (under 100 ms), a pan step by drag (which must not
// interpret the program again), the finest dot grid (under 5 ms) and a
// mouse move during a line's rubber band (under 8 ms, no interpretation).
#include "camview.h"
#include "element.h"
#include "garray.h"
#include "preview.h"
#include "unit22.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;
double gRedrawMs = std::numeric_limits<double>::max();
double gPanMs = std::numeric_limits<double>::max();
double gGridMs = std::numeric_limits<double>::max();
double gMoveMs = std::numeric_limits<double>::max();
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

void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(x, y), QPointF(x, y), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(gForm->p1, &e);
}

void BM_FullRedraw(benchmark::State& state) {
  bool flip = false;
  for (auto _ : state) {
    gForm->Doc().Program.back() = flip ? "(a)" : "(b)";  // a changed text: a full redraw
    flip = !flip;
    const auto t0 = std::chrono::steady_clock::now();
    gForm->RedrawView();
    gRedrawMs = std::min(gRedrawMs, Ms(std::chrono::steady_clock::now() - t0));
  }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond)->Iterations(5);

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

void BM_FinestGrid(benchmark::State& state) {
  QImage image(2000, 2000, QImage::Format_RGB32);
  const cnc::TPosition scale = cnc::ViewScale;
  cnc::ViewScale = cnc::MakePos(0.5, 0.5, 0);  // 5 px steps: 160,000 dots
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    cam::DrawGrid(image);
    gGridMs = std::min(gGridMs, Ms(std::chrono::steady_clock::now() - t0));
  }
  cnc::ViewScale = scale;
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "cam view on %d lines: full redraw %.2f ms (goal under 100); pan step %.2f ms, %s; "
      "finest grid %.2f ms (goal under 5); rubber-band move %.2f ms (goal under 8), %s; "
      "pan step costs %.3f x a full redraw\n",
      kLines, gRedrawMs, gPanMs, gPanParsed ? "RE-PARSED" : "no parse", gGridMs, gMoveMs,
      gMoveParsed ? "RE-PARSED" : "no parse", gPanMs / gRedrawMs);
  return 0;
}
