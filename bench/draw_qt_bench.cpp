// Cost of drawing a program against the cost of interpreting it: a generated
// surfacing program of a million lines, interpreted as the preview does and
// drawn with its compensated path into a 2000 x 2000 image through QPainter.
// Both are measured in the same run, so the ratio holds on a noisy machine.
#include "benchrun.h"
#include "garray.h"
#include "gcode.h"
#include "draw_program.h"
#include "gen_program.h"
#include "preview.h"
#include "qpainter_canvas.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kProgramLines = 1'000'000;
constexpr int kImageSize = 2000;

const std::vector<std::string>& Program() {
  static const std::vector<std::string> program = cnc::bench::GenerateSurfacingProgram(kProgramLines);
  return program;
}


// The loader's part, done once outside every timing: the program's box, the
// fitted view and a radius for every tool, so compensated blocks draw their
// offset path too.
void SetUpView() {
  cnc::ResetCoreGlobals();
  cnc::ProgramBox = cnc::testing::MeasureProgram(Program());
  cnc::ToolRadius.fill(3.0);
  cnc::Hooks.PreviewPanelHeight = [] { return kImageSize; };
  cnc::FitProgramView(kImageSize, kImageSize);
}

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One pass of the interpreter alone, as the preview runs it.
double InterpretPass() {
  const auto t0 = std::chrono::steady_clock::now();
  cnc::TInterpreter interp(cnc::TPosition{});
  for (const auto& line : Program()) interp.NextLine(line);
  benchmark::DoNotOptimize(interp.Record());
  return Seconds(t0);
}

// One pass that interprets and draws every line, image cleared first.
double DrawPass(QImage& image, double minZ) {
  const auto t0 = std::chrono::steady_clock::now();
  cnc::ProgramBox.MinZ = minZ;
  cnc::TInterpreter interp(cnc::TPosition{});
  {
    cnc::QPainterCanvas canvas(image);
    cnc::ClearCanvas(canvas);
    for (const auto& line : Program()) cnc::ParseAndDrawLine(interp.Record(), line, canvas);
  }
  benchmark::DoNotOptimize(image.constBits());
  return Seconds(t0);
}

double gBestInterpretS = std::numeric_limits<double>::max();
double gBestDrawS = std::numeric_limits<double>::max();

void BM_Interpret(benchmark::State& state) {
  for (auto _ : state) gBestInterpretS = std::min(gBestInterpretS, InterpretPass());
  state.counters["lines_per_s"] = benchmark::Counter(
      static_cast<double>(Program().size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Interpret)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each iteration times both passes back to back, so that the load of a
// shared machine falls on both alike; the ratio uses the best of each.
void BM_InterpretAndDraw(benchmark::State& state) {
  QImage image(kImageSize, kImageSize, QImage::Format_RGB32);
  const double minZ = cnc::ProgramBox.MinZ;
  for (auto _ : state) {
    state.PauseTiming();
    gBestInterpretS = std::min(gBestInterpretS, InterpretPass());
    state.ResumeTiming();
    gBestDrawS = std::min(gBestDrawS, DrawPass(image, minZ));
  }
  state.counters["lines_per_s"] = benchmark::Counter(
      static_cast<double>(Program().size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpretAndDraw)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  Program();  // generated once, outside every timing
  SetUpView();
  if (!cnc::bench::RunBenchmarks(argc, argv)) return 1;
  if (gBestInterpretS < std::numeric_limits<double>::max() &&
      gBestDrawS < std::numeric_limits<double>::max()) {
    const double drawOnlyS = gBestDrawS - gBestInterpretS;
    std::printf(
        "draw: interpret %.3f s, interpret + draw %.3f s over %zu lines into %d x %d; "
        "drawing costs %.2f x the interpretation (goal at most 2.00), whole %.3f s (goal under 1 s)\n",
        gBestInterpretS, gBestDrawS, Program().size(), kImageSize, kImageSize,
        drawOnlyS / gBestInterpretS, gBestDrawS);
  }
  return 0;
}
