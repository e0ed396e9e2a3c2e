// Machining time of real programs on a machine with play: each program of
// the shared collection named on the command line (or the two defaults) runs
// through the core chain (interpreter, planner, pulse generation, ring,
// simulated board) and prints the time the board replays, with whether every
// speed, acceleration and step check held. What a change to the planner's
// reserves costs a machinist shows here, in seconds of his machine.
//
//   machine_time_bench [--lines N] [program ...]
#include "corpus_files.h"
#include "motion_chain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace cnc::testing;

constexpr double kTickS = 32e-6;
constexpr size_t kDefaultLines = 3000;

// 80 steps per mm, 1500 mm/min on X and Y, two steps of play on each.
TChainMachine MachineWithPlay() {
  TChainMachine m;
  m.StepsPerMm = {80, 80, 80};
  m.MaxFeedMmMin = {1500, 1500, 600};
  m.AccelMmS2 = {200, 200, 100};
  m.BacklashSteps = {2, 2, 0};
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  size_t lines = kDefaultLines;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
      lines = static_cast<size_t>(std::strtoull(argv[++i], nullptr, 10));
    } else {
      names.emplace_back(argv[i]);
    }
  }
  if (names.empty()) names = {"lcnc-tp-contour.ngc", "cncjs-tball-pocket.gcode"};
  const auto dir = SharedCorpusDir();
  if (!dir) {
    std::fprintf(stderr, "no program collection (set CNC_GCODE_CORPUS)\n");
    return 2;
  }
  int failed = 0;
  for (const std::string& name : names) {
    TChainProgram p;
    p.Machine = MachineWithPlay();
    p.Lines = ReadLines(*dir / name);
    if (p.Lines.empty()) {
      std::fprintf(stderr, "%s: no lines\n", name.c_str());
      ++failed;
      continue;
    }
    if (lines > 0 && p.Lines.size() > lines) p.Lines.resize(lines);
    const TChainResult r = RunChain(p);
    std::printf("%-28s %6zu lines %7lld moves  machine time %9.1f s  %s\n", name.c_str(), p.Lines.size(),
                static_cast<long long>(r.Moves), static_cast<double>(r.Ticks) * kTickS,
                r.Ok ? "checks hold" : ("FAILED: " + r.Failure).c_str());
    if (!r.Ok) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
