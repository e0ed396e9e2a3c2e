// Whole programs through the core's real chain (interpreter, planner, pulse
// generation, ring, simulated board, demonstration mode), checked for exact
// step counts, the step and direction protocol, and every axis's speed and
// acceleration (motion_chain.h). First the programs that once broke them,
// then seeded random programs on random machines.
//
// CNC_RANDOM_PROGRAMS=<n> runs n random programs instead of the default few
// hundred; CNC_RANDOM_SEED=<s> starts from another seed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion_chain.h"

namespace cnc {
namespace {

using testing::RunChain;
using testing::TChainMachine;
using testing::TChainProgram;
using testing::TChainResult;

struct TKnownProgram {
  const char* name;
  TChainMachine machine;
  std::vector<std::string> lines;
  double feedOverride = 1.0;
};

TChainMachine Machine(TPosition spm, TPosition feed, TPosition accel, TPosition play) {
  return testing::MakeChainMachine(spm, feed, accel, play);
}

// Each of these broke an invariant of the chain once.
TEST(MotionRandomPrograms, ProgramsThatOnceFailed) {
  const TKnownProgram programs[] = {
      // The play of X was taken up in a burst at each turning point of the
      // circle, Y standing still for 19 ms and restarting at 20 mm/s.
      {"backlash at the turning points of a circle",
       Machine({400, 400, 400}, {3000, 3000, 600}, {500, 500, 100}, {3, 3, 0}),
       {"G21 G90 F1200", "G1 X1", "G0 X0", "G3 X0 Y0 I10 J0"}},
      // Two steps in adjacent ticks, the direction flipping between them:
      // bytes 08 09 | 01 00 00.
      {"a step, then a reversal's first take-up step in the next tick",
       Machine({1000, 1000, 1000}, {1800, 1800, 600}, {200, 200, 100}, {3, 3, 3}),
       {"G21 G91 F600", "G1 X0.0015", "G1 X-1"}},
      // A direction line changed in the tick of its axis's step at every
      // reversal of an arc.
      {"direction and step in one tick at an arc's reversals",
       Machine({400, 400, 400}, {1800, 1800, 600}, {200, 200, 100}, {0, 0, 0}),
       {"G21 G90 F900", "G2 X0 Y0 I5 J0", "G3 X4 Y4 I2 J2"}},
      // Z ran at 9.77 mm/s from the first millisecond to the last.
      {"a steep helix", Machine({400, 400, 400}, {1800, 1800, 600}, {200, 200, 100}, {0, 0, 0}),
       {"G21 G90 F600", "G2 X0 Y0 Z-2 I0.002 J0"}},
      // Tangent arcs at an axis's speed limit, each carrying what the one
      // before left between two steps: the step rhythm shifted by up to
      // half a step at every join, a step too many in 8 ms (0.2 % and 1.5 %
      // over the limit).
      {"a circle of tangent arcs at Y's limit, in inches",
       Machine({305.17, 1682.07, 86.95}, {500.704982, 282.392429, 1430.985749}, {105.35035, 162.623498, 27.339191},
               {0, 0, 2}),
       {"G20 G90 F49", "G3 X-0.0227127 Y-0.0227127 Z0 I0 J-0.0227127", "G3 X0 Y-0.0454254 Z0 I0.0227127 J0",
        "G3 X0.0227127 Y-0.0227127 I0 J0.0227127", "G3 X0 Y0 I-0.0227127 J0"}},
      {"a circle of tangent arcs at X's limit after a rapid",
       Machine({79.6, 325.49, 817.09}, {632.614127, 2560.453941, 944.762145}, {1100.679434, 1691.448791, 307.763006},
               {0, 39, 0}),
       {"G21 G90 F1999", "G1 X0 Y0 Z-0.003372", "G1 X-2.867989 Y-0.329324 Z-0.003372",
        "G1 X-2.867989 Y-0.329324 Z-0.005735", "G1 X-2.867989 Y-0.324839 Z-0.010220",
        "G3 X-2.720036 Y-0.273109 Z-0.010220 I0.092487 J-0.027077", "G1 X-1.485955 Y10.892975 Z-1.664628",
        "G0 X1.024116 Y10.634451 Z-2.561248", "G3 X0.733252 Y10.343587 Z-2.561248 I0 J-0.290864",
        "G3 X1.024116 Y10.052723 Z-2.561248 I0.290864 J0", "G3 X1.314980 Y10.343587 I0 J0.290864",
        "G3 X1.024116 Y10.634451 I-0.290864 J0"},
       1.796832},
      // Y reverses at its own limit at a slight corner: its take-up rode on
      // top of the line (6.41 mm/s against 5.00).
      {"a reversal with play at the axis's limit",
       Machine({200, 400, 400}, {6000, 300, 600}, {200, 200, 100}, {0, 20, 0}),
       {"G21 G90 F6000", "G1 X20 Y2", "G1 X40 Y0"}},
      // The same with a slow Y: the take-up added its acceleration to the
      // line's (31 mm/s2 against 20).
      {"a reversal with play on a slowly accelerating axis",
       Machine({200, 400, 400}, {6000, 300, 600}, {200, 20, 100}, {0, 20, 0}),
       {"G21 G90 F6000", "G1 X2 Y0.2", "G1 X42 Y-3.8"}},
      // Path and take-up stepped within two ticks of each other at the
      // circle's extremes.
      {"a circle with a little play", Machine({80, 80, 80}, {1500, 1500, 600}, {200, 200, 100}, {2, 2, 0}),
       {"G21 G90 F1500", "G1 X5 Y0", "G3 X5 Y0 I-5 J0", "G3 X-5 Y0 I-5 J0", "G3 X5 Y0 I5 J0"}},
  };
  for (const TKnownProgram& k : programs) {
    SCOPED_TRACE(k.name);
    TChainProgram p;
    p.Machine = k.machine;
    p.Lines = k.lines;
    p.FeedOverride = k.feedOverride;
    const TChainResult r = RunChain(p);
    EXPECT_TRUE(r.Ok) << r.Failure;
    EXPECT_GT(r.Moves, 0);
  }
}

// Seeds whose programs once broke a step interval, a speed over a sliding
// window or the direction's settling tick (a take-up on top of a line at the
// axis's limit, two steps a few ticks apart from path and take-up or across
// moves, a joined line restarting the step rhythm, a direction change in
// the tick after a step).
TEST(MotionRandomPrograms, SeedsThatOnceFailed) {
  for (const uint64_t seed : {307084u, 300074u, 305549u, 303737u, 323035u, 55487u, 20261369u}) {
    SCOPED_TRACE(seed);
    testing::TSeededChoices choices(seed);
    const TChainProgram p = testing::RandomProgram(choices);
    const TChainResult r = RunChain(p);
    EXPECT_TRUE(r.Ok) << r.Failure << "\n" << testing::ChainListing(p);
  }
}

// Straight lines in pieces and zigzags at a slow side axis with play (the
// chain joins the pieces of a line; a zigzag's corners only the run does).
TEST(MotionRandomPrograms, ShapesThatOnceFailed) {
  for (const testing::TNamedProgram& k : testing::ShapesThatOnceFailed()) {
    SCOPED_TRACE(k.Name);
    const TChainResult r = RunChain(k.Program);
    EXPECT_TRUE(r.Ok) << r.Failure << "\n" << testing::ChainListing(k.Program);
    EXPECT_GT(r.Moves, 0);
  }
}

TEST(MotionRandomPrograms, RandomProgramsOnRandomMachines) {
  const std::vector<std::string> failures = testing::RunRandomPrograms(250, [](const TChainProgram& p, int64_t& ticks) {
    const TChainResult r = RunChain(p);
    ticks += r.Ticks;
    return r.Ok ? std::string() : r.Failure;
  });
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace cnc
