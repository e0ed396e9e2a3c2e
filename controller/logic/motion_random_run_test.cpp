// Seeded random programs on random machines (motion_chain.h's generators)
// through the controller's own run, each checked by CheckRunProgram
// (motion_run_check.h): steps after every move, the board's protocol, every
// axis's step intervals, speed and acceleration, with exactly the jump the
// run's joins at small turns make allowed, and demonstration mode alike.
//
// CNC_RANDOM_PROGRAMS=<n> runs n programs instead of the default hundred;
// CNC_RANDOM_SEED=<s> starts from another seed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion_chain.h"
#include "motion_run_check.h"
#include "motion_run_support.h"
#include "numtext.h"
#include "planner.h"

namespace cnc {
namespace {

using cncctl::testing::CheckRunProgram;
using testing::TChainProgram;

// Programs that once broke an invariant through the run.
TEST(MotionRandomRun, ProgramsThatOnceFailed) {
  struct TKnownProgram {
    const char* name;
    TPosition spm, feed, accel, play;
    std::vector<std::string> lines;
  };
  const TKnownProgram programs[] = {
      // After a full helix, tangent arcs at X's speed limit, each carrying
      // what the one before left between two steps: the step rhythm shifted
      // by up to half a step at every join, 19 % over the limit in 8 ms.
      {"tangent arcs at X's limit after a helix",
       {125.52, 161.72, 73.62},
       {392.120836, 966.524626, 2047.69372},
       {1727.643738, 284.326507, 1033.987861},
       {0, 3, 0},
       {"G21 G90 F112", "G3 X-0.138294 Y0.138294 I-0.138294 J0", "G3 X-0.276588 Y0 Z0 I0 J-0.138294",
        "G3 X-0.138294 Y-0.138294 I0.138294 J0", "G3 X0 Y0 I0 J0.138294", "G1 X0.075363 Y-0.008246 Z0",
        "G1 X0.150726 Y-0.016492 Z0", "G2 X0.200044 Y-0.101914 I0 J-0.056948",
        "G2 X0.101408 Y-0.101914 I-0.049318 J0.028474", "G2 X0.150726 Y-0.016492 Z0 I0.049318 J0.028474",
        "G1 X0.178483 Y-0.182024 Z0", "F3286", "G1 X0.178483 Y-0.176888 Z0", "G1 X0.178483 Y-0.183248 Z0",
        "G3 X0.178483 Y-0.183248 Z-0.220089 I-0.000228 J0.008278", "G3 X-1.454530 Y1.449765 I-1.633013 J0",
        "G3 X-3.087543 Y-0.183248 Z-0.220089 I0 J-1.633013", "G3 X-1.454530 Y-1.816261 I1.633013 J0",
        "G3 X0.178483 Y-0.183248 I0 J1.633013"}},
      // The run joins this 11.4 degree corner, where Y reverses at its own
      // limit: its take-up rode on top of the line (6.41 mm/s against 5.00).
      {"a joined corner reversing an axis with play at its limit",
       {200, 400, 400},
       {6000, 300, 600},
       {200, 200, 100},
       {0, 20, 0},
       {"G21 G90 F6000", "G1 X20 Y2", "G1 X40 Y0"}},
      // The same with a slow Y: the take-up added its acceleration to the
      // line's (31 mm/s2 against 20).
      {"a joined corner reversing a slowly accelerating axis with play",
       {200, 400, 400},
       {6000, 300, 600},
       {200, 20, 100},
       {0, 20, 0},
       {"G21 G90 F6000", "G1 X2 Y0.2", "G1 X42 Y-3.8"}},
      // Path and take-up stepped within two ticks of each other at the
      // circle's extremes.
      {"a circle with a little play",
       {80, 80, 80},
       {1500, 1500, 600},
       {200, 200, 100},
       {2, 2, 0},
       {"G21 G90 F1500", "G1 X5 Y0", "G3 X5 Y0 I-5 J0", "G3 X-5 Y0 I-5 J0", "G3 X5 Y0 I5 J0"}},
  };
  for (const TKnownProgram& k : programs) {
    SCOPED_TRACE(k.name);
    TChainProgram p;
    p.Machine.StepsPerMm = k.spm;
    p.Machine.MaxFeedMmMin = k.feed;
    p.Machine.AccelMmS2 = k.accel;
    p.Machine.BacklashSteps = k.play;
    p.Lines = k.lines;
    int64_t ticks = 0;
    EXPECT_EQ(CheckRunProgram(p, ticks), "");
    EXPECT_GT(ticks, 0);
  }
}

// Straight lines in pieces and zigzags at a slow side axis with play, which
// the run joins at every corner.
TEST(MotionRandomRun, ShapesThatOnceFailed) {
  for (const testing::TNamedProgram& k : testing::ShapesThatOnceFailed()) {
    SCOPED_TRACE(k.Name);
    int64_t ticks = 0;
    EXPECT_EQ(CheckRunProgram(k.Program, ticks), "") << testing::ChainListing(k.Program);
    EXPECT_GT(ticks, 0);
  }
}

// Seeds whose programs once broke a step interval or a speed over a sliding
// window through the run (a joined line restarting the step rhythm, a
// take-up on top of a line at the axis's limit, path and take-up stepping a
// few ticks apart).
TEST(MotionRandomRun, SeedsThatOnceFailed) {
  for (const uint64_t seed : {55487u, 307084u, 300074u, 305549u, 303737u, 323035u}) {
    SCOPED_TRACE(seed);
    testing::TSeededChoices choices(seed);
    int64_t ticks = 0;
    EXPECT_EQ(CheckRunProgram(testing::RandomProgram(choices), ticks), "");
  }
}

// The core's random-program test puts its machines in force itself: exactly
// as the settings apply does, feeds over the tick's step rate lowered
// included, or it checks motion the program never makes.
TEST(MotionRandomRun, TheChainsMachineIsTheSettingsApplys) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    const TChainProgram p = testing::SeededProgram(seed);
    testing::UseTestMachineSettings();
    ASSERT_TRUE(cncctl::testing::ApplyMotionMachine(cncctl::testing::MotionMachineOf(p)));
    const TUst applied = Ust;
    const f3g tables[] = {AxisStepsPerMm, AxisAccel, AxisRapidSpeed, AxisBacklashSteps};
    // The table holds what its cells' text gives back.
    const auto cell = [](TPosition v) {
      const auto back = [](double x) { return numtext::ParseFloat(numtext::FormatGeneral(x)).value_or(0.0); };
      return TPosition{back(v.X), back(v.Y), back(v.Z)};
    };
    testing::TChainMachine m = p.Machine;
    m.StepsPerMm = cell(m.StepsPerMm);
    m.MaxFeedMmMin = cell(m.MaxFeedMmMin);
    m.AccelMmS2 = cell(m.AccelMmS2);
    m.BacklashSteps = cell(m.BacklashSteps);
    testing::UseTestMachineSettings();
    testing::ApplyChainMachine(m);
    EXPECT_EQ(Ust.MaxFeed, applied.MaxFeed);
    EXPECT_EQ(Ust.Accel, applied.Accel);
    EXPECT_EQ(Ust.RampTicks, applied.RampTicks);
    EXPECT_EQ(Ust.MinStepPeriod, applied.MinStepPeriod);
    EXPECT_EQ(Ust.MmPerStep, applied.MmPerStep);
    EXPECT_EQ(TickUs, 32);
    const f3g after[] = {AxisStepsPerMm, AxisAccel, AxisRapidSpeed, AxisBacklashSteps};
    for (int t = 0; t < 4; ++t) EXPECT_EQ(after[t], tables[t]) << "planner table " << t;
  }
}

TEST(MotionRandomRun, RandomProgramsThroughTheRunOnRandomMachines) {
  for (const std::string& f : testing::RunRandomPrograms(100, CheckRunProgram)) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace cnc
