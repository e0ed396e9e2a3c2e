// Machining time of real programs: each program of the shared collection
// named on the command line (or the three defaults) runs on three machines
// (the one below with two steps of play on X and Y, the same without play,
// and a fast one without play), through the core chain (interpreter,
// planner, pulse generation, ring, simulated board; joins only where the
// path is tangent) and through the controller's run (RunProgram, which also
// joins small turns), and prints the time the board replays in each, with
// whether every speed, acceleration and step check held. What a change to
// the planner's reserves or to the joins costs a machinist shows here, in
// seconds of his machine.
//
//   machine_time_bench [--lines N] [program ...]     N = 0: whole programs
#include "corpus_files.h"
#include "motion_chain.h"
#include "motion_run_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace cnc::testing;

constexpr double kTickS = 32e-6;
constexpr size_t kDefaultLines = 3000;

struct TNamedMachine {
  const char* Name;
  TChainMachine Machine;
};

// 80 steps per mm and 1500 mm/min on X and Y, with two steps of play on
// each and without; 200 steps per mm, 6000 mm/min and 1000 mm/s2 without.
const TNamedMachine kMachines[] = {
    {"80/mm play 2", MakeChainMachine({80, 80, 80}, {1500, 1500, 600}, {200, 200, 100}, {2, 2, 0})},
    {"80/mm no play", MakeChainMachine({80, 80, 80}, {1500, 1500, 600}, {200, 200, 100}, {0, 0, 0})},
    {"200/mm fast, no play", MakeChainMachine({200, 200, 200}, {6000, 6000, 2400}, {1000, 1000, 200}, {0, 0, 0})},
};

std::string Verdict(const std::string& failure) { return failure.empty() ? "hold" : "FAILED: " + failure; }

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
  if (names.empty()) names = {"lcnc-tp-contour.ngc", "lcnc-tp-trochoidal.ngc", "cncjs-tball-pocket.gcode"};
  const auto dir = SharedCorpusDir();
  if (!dir) {
    std::fprintf(stderr, "no program collection (set CNC_GCODE_CORPUS)\n");
    return 2;
  }
  std::printf("%-28s %-22s %6s %9s %9s  checks (chain; run)\n", "program", "machine", "lines", "chain s", "run s");
  int failed = 0;
  for (const std::string& name : names) {
    std::vector<std::string> text = ReadLines(*dir / name);
    if (text.empty()) {
      std::fprintf(stderr, "%s: no lines\n", name.c_str());
      ++failed;
      continue;
    }
    if (lines > 0 && text.size() > lines) text.resize(lines);
    for (const TNamedMachine& m : kMachines) {
      TChainProgram p;
      p.Machine = m.Machine;
      p.Lines = text;
      const TChainResult chain = RunChain(p);
      int64_t runTicks = 0;
      const std::string run = cncctl::testing::CheckRunProgram(p, runTicks);
      std::printf("%-28s %-22s %6zu %9.2f %9.2f  %s; %s\n", name.c_str(), m.Name, p.Lines.size(),
                  static_cast<double>(chain.Ticks) * kTickS, static_cast<double>(runTicks) * kTickS,
                  Verdict(chain.Ok ? std::string() : chain.Failure).c_str(), Verdict(run).c_str());
      if (!chain.Ok || !run.empty()) ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
