#include "planner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "geometry.h"
#include "pulses.h"

namespace cnc {
namespace {

// Figures are compared to a micrometre or a microradian: far below a step,
// far above the rounding of a few double operations.
constexpr double kTolMm = 1e-6;

// The machine as the settings apply leaves it: the record and the planner
// tables filled from the same rows.
void SetMachine(TPosition stepsPerMm, TPosition accelMmS2, TPosition maxFeedMmMin) {
  Ust.StepsPerMm = stepsPerMm;
  Ust.Accel = accelMmS2;
  Ust.MaxFeed = maxFeedMmMin;
  TickUs = 32;
  LoadPlannerTables(Ust);
}

class PlannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreGlobals();
    // 100 steps/mm keeps the tick's cap (156 mm/s) out of the way of the
    // figures; 3000 mm/min is a rapid of 50 mm/s.
    SetMachine({100, 100, 100}, {100000, 100000, 100000}, {3000, 3000, 3000});
  }

  static TArcTrackParam Line(int motion, f3g delta, double feedMmS) {
    TArcTrackParam m;
    InitArcTrackParam(m);
    m.Motion = motion;
    m.Delta = delta;
    m.Feed = feedMmS;
    return m;
  }

  static TArcTrackParam Arc(int motion, f3g delta, f3g ijk, double feedMmS) {
    TArcTrackParam m = Line(motion, delta, feedMmS);
    m.IJK = ijk;
    return m;
  }
};

TEST_F(PlannerTest, InitLeavesNoMove) {
  TArcTrackParam m;
  m.Feed = 5;
  m.Planned = true;
  InitArcTrackParam(m);
  EXPECT_EQ(m.Motion, -1);
  EXPECT_EQ(m.Feed, 0.0);
  EXPECT_FALSE(m.Planned);
}

struct LineCase {
  const char* name;
  int motion;
  f3g delta;
  double feedMmS;
  int dominant;
  f3g ratio;
  f3g axisSpeedMmS;
  double pathSpeedMmS;
  double startAngle;
};

TEST_F(PlannerTest, LineFigures) {
  const LineCase cases[] = {
      {"3-4-5 triangle", 1, {{3, 4, 0}}, 10, 2, {{0.75, 1, 0}}, {{6, 8, 0}}, 10, std::acos(0.6)},
      {"tie goes to X, path speed follows its sign", 1, {{-2, 2, 0}}, 10, 1, {{1, 1, 0}},
       {{10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0}}, -10, 3 * kPi / 4},
      {"rapid ignores the feed", 0, {{10, 0, 0}}, 1, 1, {{1, 0, 0}}, {{50, 0, 0}}, 50, 0},
      {"Z alone keeps the angles at 0", 1, {{0, 0, -5}}, 2, 3, {{0, 0, 1}}, {{0, 0, 2}}, -2, 0},
      {"downwards in Y", 1, {{0, -7, 0}}, 4, 2, {{0, 1, 0}}, {{0, 4, 0}}, -4, 3 * kPi / 2},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TArcTrackParam m = Line(c.motion, c.delta, c.feedMmS);
    ASSERT_TRUE(PlanLine(m));
    EXPECT_TRUE(m.Planned);
    EXPECT_NEAR(m.Length, F3gLength(c.delta), kTolMm);
    EXPECT_EQ(m.Dominant, c.dominant);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_NEAR(m.Ratio[i], c.ratio[i], kTolMm) << "axis " << i;
      EXPECT_NEAR(m.AxisSpeed[i], c.axisSpeedMmS[i], kTolMm) << "axis " << i;
    }
    EXPECT_NEAR(m.PathSpeed, c.pathSpeedMmS, kTolMm);
    EXPECT_NEAR(m.StartAngle, c.startAngle, kTolMm);
    EXPECT_EQ(m.EndAngle, m.StartAngle);
    EXPECT_EQ(m.StartSpeed, f3g{});  // standstill until a junction says otherwise
    EXPECT_EQ(m.EndSpeed, f3g{});
  }
}

TEST_F(PlannerTest, ShortLineGetsTheTrianglePeak) {
  SetMachine({100, 100, 100}, {100, 100, 100}, {3000, 3000, 3000});
  TArcTrackParam m = Line(1, {{0.1, 0, 0}}, 20);
  ASSERT_TRUE(PlanLine(m));
  EXPECT_NEAR(m.RampDist[1], 4.0, kTolMm);  // from the unlowered 20 mm/s
  EXPECT_NEAR(m.AxisSpeed[1], std::sqrt(0.1 * 100), kTolMm);
  EXPECT_NEAR(m.PathSpeed, std::sqrt(10.0), kTolMm);
}

// Rapids and feeds used to be limited on the dominant axis only: a slower
// axis ran several times over its own limit.
TEST_F(PlannerTest, NoAxisRunsAboveItsOwnLimit) {
  SetMachine({100, 100, 100}, {1000, 1000, 1000}, {3000, 3000, 600});  // Z rapid 10 mm/s
  struct Case {
    const char* name;
    int motion;
    f3g delta;
    double feedMmS;
    double pathMmS;
  } cases[] = {
      {"G0 X100 Z80", 0, {{100, 0, 80}}, 0, 10.0 / (80 / std::sqrt(100.0 * 100 + 80 * 80))},
      {"G1 X100 Z80 F3000", 1, {{100, 0, 80}}, 50, 10.0 / (80 / std::sqrt(100.0 * 100 + 80 * 80))},
      {"G1 X100 Z80 F300 is below both", 1, {{100, 0, 80}}, 5, 5},
      {"G0 Z-20 alone runs at the Z rapid", 0, {{0, 0, -20}}, 0, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TArcTrackParam m = Line(c.motion, c.delta, c.feedMmS);
    ASSERT_TRUE(PlanLine(m));
    EXPECT_NEAR(m.PathSpeed, c.pathMmS, kTolMm);
    for (int i = 1; i <= 3; ++i) EXPECT_LE(m.AxisSpeed[i], AxisRapidSpeed[i] + kTolMm) << "axis " << i;
  }
}

// The settings apply allows one step per tick; a pulse needs an idle tick
// before the next, so the planner allows half of that.
TEST_F(PlannerTest, SpeedsStayWithinHalfAStepPerTick) {
  SetMachine({400, 400, 400}, {1000, 1000, 1000}, {4680, 4680, 4680});  // 78 mm/s: 1 step/tick
  TArcTrackParam m = Line(0, {{50, 0, 0}}, 0);
  ASSERT_TRUE(PlanLine(m));
  const double capMmS = kMaxStepsPerTick / (32e-6 * 400);
  EXPECT_NEAR(m.AxisSpeed[1], capMmS, kTolMm);
  TArcTrackParam f = Line(1, {{30, 40, 0}}, 500);
  ASSERT_TRUE(PlanLine(f));
  EXPECT_NEAR(f.AxisSpeed[2], capMmS, kTolMm);
  EXPECT_NEAR(f.AxisSpeed[1], capMmS * 0.75, kTolMm);
}

// A joined line's path starts at the carry, up to half a step off: each
// motor travels the block's own delta, not Delta (which includes the
// carry), and the limits hold on that. So the pieces of one straight line
// plan one speed, whatever each carries.
TEST_F(PlannerTest, LimitsHoldOnWhatEachMotorTravelsFromTheCarry) {
  SetMachine({100, 100, 100}, {1000, 1000, 1000}, {3000, 1.2, 3000});  // Y: 0.02 mm/s
  for (const double carryY : {-0.004, 0.0, 0.004}) {
    SCOPED_TRACE(carryY);
    StepResidual = f3g{{0.0, carryY, 0.0}};
    TArcTrackParam m = Line(1, {{10, 0.012, 0}}, 40);
    ASSERT_TRUE(PlanMove(m));
    EXPECT_NEAR(LineAxisTravelMm(m, 2), 0.012, kTolMm);
    // Y runs at its limit on its travel: 0.02 mm/s over 0.012 of 10 mm.
    EXPECT_NEAR(std::fabs(m.PathSpeed), 0.02 * m.Length / 0.012, kTolMm);
  }
}

TEST_F(PlannerTest, LineAccelerationKeepsEveryAxisWithinItsOwn) {
  SetMachine({100, 100, 100}, {1000, 1000, 50}, {3000, 3000, 3000});
  TArcTrackParam m = Line(1, {{10, 0, 8}}, 40);
  ASSERT_TRUE(PlanLine(m));
  // X dominates; Z moves 0.8 mm per mm of X, so X may accelerate at 50 / 0.8.
  EXPECT_NEAR(LineDominantAccel(m), 62.5, kTolMm);
  // Triangle peak in path terms: the path accelerates at 50 / cos(Z).
  const double pathAccel = 50.0 / (8 / m.Length);
  EXPECT_NEAR(std::fabs(m.PathSpeed), std::min(40.0, std::sqrt(m.Length * pathAccel)), kTolMm);
}

TEST_F(PlannerTest, ResidualsAreCarriedAndShown) {
  std::map<int, std::string> shown;
  Hooks.ShowStepResidue = [&](int axis, const std::string& text) { shown[axis] = text; };
  SetMachine({400, 400, 400}, {100, 100, 100}, {3000, 3000, 3000});
  TArcTrackParam m = Line(1, {{1.0012, -0.0013, 0}}, 10);
  ASSERT_TRUE(PlanMove(m));
  EXPECT_NEAR(StepResidual[1], 0.0012, 1e-12);  // 400.48 steps: 400 made
  EXPECT_NEAR(StepResidual[2], -0.0013 + 0.0025, 1e-12);      // -0.52 steps: -1 made
  EXPECT_EQ(shown[1], "x=0.0012");
  EXPECT_EQ(shown[2], "y=0.0012");
  EXPECT_EQ(shown[3], "z=0.0000");

  // The next line takes the residual into its delta and starts a new one.
  TArcTrackParam n = Line(1, {{0.0013, 0.0013, 0}}, 10);
  ASSERT_TRUE(PlanMove(n));
  EXPECT_NEAR(n.Delta[1], 0.0025, 1e-12);
  EXPECT_NEAR(n.Delta[2], 0.0025, 1e-12);
  EXPECT_NEAR(StepResidual[1], 0.0, 1e-12);
  EXPECT_NEAR(StepResidual[2], 0.0, 1e-12);
}

// A move with no whole step used to be dropped while its steps were booked
// as made; now every step of it reaches a later move.
TEST_F(PlannerTest, NoStepOfAShortMoveIsLost) {
  SetMachine({400, 1000, 400}, {100, 100, 100}, {3000, 3000, 3000});
  struct Case {
    const char* name;
    f3g delta;
    bool planned;
    f3g residual;
  } cases[] = {
      // Shorter than one X step, but two whole Y steps: they are made.
      {"Y 0.002 at 1000 steps/mm", {{0, 0.002, 0}}, true, {{0, 0, 0}}},
      // Not a single whole step anywhere: carried whole.
      {"0.4 of an X step", {{0.001, 0, 0}}, false, {{0.001, 0, 0}}},
      {"nothing at all", {{0, 0, 0}}, false, {{0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepResidual = f3g{};
    TArcTrackParam m = Line(1, c.delta, 10);
    ASSERT_TRUE(PlanMove(m));
    EXPECT_EQ(m.Planned, c.planned);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(StepResidual[i], c.residual[i], 1e-12);
  }
  // Three 0.4-step moves: the second one makes the step, none is lost.
  StepResidual = f3g{};
  int stepsMade = 0;
  for (int k = 0; k < 3; ++k) {
    TArcTrackParam m = Line(1, {{0.001, 0, 0}}, 10);
    ASSERT_TRUE(PlanMove(m));
    if (m.Planned) stepsMade += Round(m.Delta[1] * 400);
  }
  EXPECT_EQ(stepsMade, 1);
  EXPECT_NEAR(StepResidual[1], 0.003 - 0.0025, 1e-12);
}

TEST_F(PlannerTest, RefusedMovesChangeNothing) {
  StepResidual = f3g{{0.001, 0, 0}};
  struct Case {
    const char* name;
    TArcTrackParam move;
    bool zeroSteps;
    TMoveRefusal why;  // named in the record, for the loader's message
  } cases[] = {
      {"G1 without a feed", Line(1, {{5, 0, 0}}, 0), false, TMoveRefusal::NoFeed},
      {"G1 with a negative feed", Line(1, {{5, 0, 0}}, -3), false, TMoveRefusal::NoFeed},
      {"G1 with a NaN delta", Line(1, {{std::nan(""), 0, 0}}, 3), false, TMoveRefusal::NotFinite},
      {"G2 without a feed", Arc(2, {{10, 0, 0}}, {{5, 0, 0}}, 0), false, TMoveRefusal::NoFeed},
      {"G2 without a centre", Arc(2, {{10, 0, 0}}, {{0, 0, 0}}, 5), false, TMoveRefusal::NoArcCentre},
      {"G0 with zero steps per mm", Line(0, {{5, 0, 0}}, 0), true, TMoveRefusal::NoMotionTables},
      // Beyond the 32-bit step counts: Round saturated and the steps booked
      // were not the steps made.
      {"G1 of 3e9 steps", Line(1, {{3e7, 0, 0}}, 5), false, TMoveRefusal::TooManySteps},
      {"G0 of -3e9 steps", Line(0, {{0, 0, -3e7}}, 0), false, TMoveRefusal::TooManySteps},
      {"G1 whose length overflows", Line(1, {{1e300, 1e300, 0}}, 5), false, TMoveRefusal::TooManySteps},
      {"G3 to a target of 6e9 steps", Arc(3, {{6e7, 0, 0}}, {{3e7, 0, 0}}, 5), false, TMoveRefusal::TooManySteps},
      {"G2 full circle of radius 2e7 mm", Arc(2, {{0, 0, 0}}, {{2e7, 0, 0}}, 5), false,
       TMoveRefusal::TooManySteps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.zeroSteps) AxisStepsPerMm[2] = 0;
    TArcTrackParam m = c.move;
    EXPECT_FALSE(PlanMove(m));
    EXPECT_FALSE(m.Planned);
    EXPECT_EQ(m.Refused, c.why);
    EXPECT_EQ(std::memcmp(&m.Delta, &c.move.Delta, sizeof(f3g)), 0);
    EXPECT_EQ(StepResidual, (f3g{{0.001, 0, 0}}));
    LoadPlannerTables(Ust);
  }
}

TEST_F(PlannerTest, OtherMotionsPlanNothing) {
  TArcTrackParam m = Line(255, {{5, 0, 0}}, 3);
  EXPECT_TRUE(PlanMove(m));
  EXPECT_FALSE(m.Planned);
  m.Motion = -1;
  EXPECT_TRUE(PlanMove(m));
  EXPECT_FALSE(m.Planned);
}

struct ArcCase {
  const char* name;
  int motion;
  f3g delta;
  f3g ijk;
  double arcStart, arcEnd, sweep, startAngle, endAngle;
};

TEST_F(PlannerTest, ArcFigures) {
  const ArcCase cases[] = {
      // From (10, 0) about (0, 0) to (0, -10), clockwise.
      {"G2 quarter", 2, {{-10, -10, 0}}, {{-10, 0, 0}}, 0, 3 * kPi / 2, kPi / 2, 3 * kPi / 2, kPi},
      {"G3 quarter", 3, {{-10, 10, 0}}, {{-10, 0, 0}}, 0, kPi / 2, kPi / 2, kPi / 2, kPi},
      {"G3 full circle", 3, {{0, 0, 0}}, {{-10, 0, 0}}, 0, 0, kTwoPi, kPi / 2, kPi / 2},
      {"G2 full circle from the top", 2, {{0, 0, 0}}, {{0, -5, 0}}, kPi / 2, kPi / 2, kTwoPi, 0, 0},
      {"G2 half, centre ahead", 2, {{10, 0, 0}}, {{5, 0, 0}}, kPi, 0, kPi, kPi / 2, 3 * kPi / 2},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    StepResidual = f3g{};
    TArcTrackParam m = Arc(c.motion, c.delta, c.ijk, 20);
    ASSERT_TRUE(PlanMove(m));
    ASSERT_TRUE(m.Planned);
    EXPECT_NEAR(m.Radius, F3gLength(c.ijk), kTolMm);
    EXPECT_NEAR(m.StartVec[1], -c.ijk[1], kTolMm);
    EXPECT_NEAR(m.StartVec[2], -c.ijk[2], kTolMm);
    EXPECT_NEAR(m.EndVec[1], -c.ijk[1] + c.delta[1], kTolMm);
    EXPECT_NEAR(m.EndVec[2], -c.ijk[2] + c.delta[2], kTolMm);
    EXPECT_NEAR(m.ArcStartAngle, c.arcStart, kTolMm);
    EXPECT_NEAR(m.ArcEndAngle, c.arcEnd, kTolMm);
    EXPECT_NEAR(m.Sweep, c.sweep, kTolMm);
    EXPECT_NEAR(m.StartAngle, c.startAngle, kTolMm);
    EXPECT_NEAR(m.EndAngle, c.endAngle, kTolMm);
  }
}

TEST_F(PlannerTest, ArcSpeeds) {
  SetMachine({100, 100, 100}, {200, 300, 100}, {6000, 6000, 6000});
  const double kShareAccel = 200 / std::sqrt(2.0);
  struct Case {
    const char* name;
    f3g delta;
    f3g ijk;
    double feedMmS;
    double angAccel;
    double maxAngSpeed;
  } cases[] = {
      // amin = 200, of which the centripetal part and the ramps get 1/sqrt(2)
      // each (141.4 mm/s^2): centripetal limit sqrt(141.4 * 10) = 37.6 mm/s,
      // above the feed; angular acceleration 14.14 rad/s^2.
      {"quarter at its feed", {{-10, 10, 0}}, {{-10, 0, 0}}, 20, kShareAccel / 10, 2},
      {"quarter at the centripetal limit", {{-10, 10, 0}}, {{-10, 0, 0}}, 90, kShareAccel / 10,
       std::sqrt(kShareAccel * 10) / 10},
      // 45 degrees: the triangle peak sqrt(14.14 * pi/4) = 3.33 rad/s used to
      // override a feed of 5 mm/s (0.5 rad/s).
      {"short arc keeps its feed", {{10 * std::cos(kPi / 4) - 10, 10 * std::sin(kPi / 4), 0}}, {{-10, 0, 0}},
       5, kShareAccel / 10, 0.5},
      {"short arc at its triangle peak", {{10 * std::cos(kPi / 4) - 10, 10 * std::sin(kPi / 4), 0}},
       {{-10, 0, 0}}, 90, kShareAccel / 10, std::sqrt(kShareAccel / 10 * kPi / 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepResidual = f3g{};
    TArcTrackParam m = Arc(3, c.delta, c.ijk, c.feedMmS);
    ASSERT_TRUE(PlanMove(m));
    EXPECT_NEAR(m.AngAccel, c.angAccel, kTolMm);
    EXPECT_NEAR(m.MaxAngSpeed, c.maxAngSpeed, kTolMm);
    EXPECT_NEAR(m.PathSpeed, m.MaxAngSpeed * m.Radius, kTolMm);
    EXPECT_LE(m.PathSpeed, c.feedMmS + kTolMm);
  }
}

TEST_F(PlannerTest, ArcAccelerationCeiling) {
  SetMachine({100, 100, 100}, {200000, 200000, 200000}, {6000, 6000, 6000});
  TArcTrackParam m = Arc(3, {{-10, 10, 0}}, {{-10, 0, 0}}, 40);
  ASSERT_TRUE(PlanMove(m));
  EXPECT_NEAR(m.AngAccel, 100000.0 / std::sqrt(2.0) / 10, kTolMm);
}

TEST_F(PlannerTest, HelixZKeepsWithinTheZAxisLimits) {
  SetMachine({100, 100, 100}, {1000, 1000, 10}, {6000, 6000, 60});  // Z: 1 mm/s, 10 mm/s^2
  // A full turn of radius 5 that sinks 20 mm: Z moves 20 / 2pi mm per rad.
  TArcTrackParam m = Arc(2, {{0, 0, -20}}, {{5, 0, 0}}, 50);
  ASSERT_TRUE(PlanMove(m));
  const double zPerRad = 20 / kTwoPi;
  EXPECT_LE(m.MaxAngSpeed * zPerRad, 1.0 + kTolMm);
  EXPECT_LE(m.AngAccel * zPerRad, 10.0 + kTolMm);
}

TEST_F(PlannerTest, ArcResidualCoversTheWholeDelta) {
  SetMachine({400, 400, 400}, {1000, 1000, 1000}, {3000, 3000, 3000});
  StepResidual = f3g{{0.001, -0.001, 0.0005}};
  // Quarter with a helix and an end 0.0011 mm off the circle.
  TArcTrackParam m = Arc(3, {{-10.0011, 10.0004, -1.0003}}, {{-10, 0, 0}}, 20);
  ASSERT_TRUE(PlanMove(m));
  const f3g total{{-10.0011 + 0.001, 10.0004 - 0.001, -1.0003 + 0.0005}};
  for (int i = 1; i <= 3; ++i) {
    const double made = Round(total[i] * 400) / 400.0;
    EXPECT_NEAR(StepResidual[i], total[i] - made, 1e-12) << "axis " << i;
    EXPECT_LE(std::fabs(StepResidual[i]), 0.5 / 400 + 1e-12);
  }
  const TPositionI net = SimulateArcSteps(m);
  EXPECT_EQ(net, (TPositionI{Round(total[1] * 400), Round(total[2] * 400), Round(total[3] * 400)}));
}

TEST_F(PlannerTest, JunctionSpeeds) {
  // A G1 3-4-5 line at 10 mm/s: Y dominates with 8 mm/s per 10 mm/s of path.
  TArcTrackParam line = Line(1, {{3, 4, 0}}, 10);
  ASSERT_TRUE(PlanLine(line));
  SetMoveSpeeds(line, 5, 20);
  EXPECT_NEAR(line.StartSpeed[2], 4, kTolMm);
  EXPECT_NEAR(line.EndSpeed[2], 8, kTolMm);  // lowered to the move's own speed
  EXPECT_EQ(line.StartSpeed[1], 0.0);

  TArcTrackParam z = Line(1, {{0, 0, 3}}, 10);
  ASSERT_TRUE(PlanLine(z));
  SetMoveSpeeds(z, 5, 5);
  EXPECT_EQ(z.StartSpeed, f3g{});

  TArcTrackParam rapid = Line(0, {{3, 4, 0}}, 0);
  ASSERT_TRUE(PlanLine(rapid));
  SetMoveSpeeds(rapid, 5, 5);
  EXPECT_EQ(rapid.StartSpeed, f3g{});
  EXPECT_EQ(rapid.EndSpeed, f3g{});

  TArcTrackParam arc = Arc(3, {{-10, 10, 0}}, {{-10, 0, 0}}, 20);
  ASSERT_TRUE(PlanMove(arc));
  SetMoveSpeeds(arc, 10, 50);
  EXPECT_NEAR(arc.AngStartSpeed, 1.0, kTolMm);
  EXPECT_NEAR(arc.AngEndSpeed, arc.MaxAngSpeed, kTolMm);

  TArcTrackParam tiny = Arc(3, {{0, 0, 0.05}}, {{-0.0005, 0, 0}}, 20);
  ASSERT_TRUE(PlanMove(tiny));
  ASSERT_TRUE(tiny.Planned);
  SetMoveSpeeds(tiny, 10, 10);
  EXPECT_EQ(tiny.AngStartSpeed, 0.0);

  TArcTrackParam unplanned = Line(1, {{3, 4, 0}}, 10);
  SetMoveSpeeds(unplanned, 5, 5);
  EXPECT_EQ(unplanned.StartSpeed, f3g{});
}

}  // namespace
}  // namespace cnc
