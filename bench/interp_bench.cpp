// Lines per second of the G-code line interpreter on a generated surfacing
// program of a million lines, interpreted as a run does: each block starts
// where the previous one ended.
#include "benchrun.h"
#include "gcode.h"
#include "gen_program.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kProgramLines = 1'000'000;

const std::vector<std::string>& Program() {
  static const std::vector<std::string> program = cnc::bench::GenerateSurfacingProgram(kProgramLines);
  return program;
}

double gBestLinesPerS = 0.0;

void BM_InterpretProgram(benchmark::State& state) {
  const auto& program = Program();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    cnc::ResetCoreGlobals();
    cnc::TInterpreter interp(cnc::TPosition{});
    std::size_t failed = 0;
    for (const auto& line : program) failed += interp.NextLine(line) < 0;
    benchmark::DoNotOptimize(interp.Record());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gBestLinesPerS = std::max(gBestLinesPerS, static_cast<double>(program.size()) / s);
    if (failed != 0) state.SkipWithError("the generated program has lines that do not read");
  }
  state.counters["lines_per_s"] = benchmark::Counter(
      static_cast<double>(program.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpretProgram)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  Program();  // generated once, outside every timing
  if (!cnc::bench::RunBenchmarks(argc, argv)) return 1;
  std::printf("interp: %.2f million lines per second (best pass over %zu lines; goal 3.00)\n",
              gBestLinesPerS / 1e6, Program().size());
  return 0;
}
