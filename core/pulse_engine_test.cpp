#include "pulse_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry.h"
#include "planner.h"
#include "pulses.h"

namespace cnc {
namespace {

using pulse_detail::EmitArc;
using pulse_detail::EmitLine;
using pulse_detail::TMoveOutcome;

// Port bytes as a board with active-high lines would see them: bits 0..2
// step, bits 3..5 direction (1 = positive).
struct TRecorder {
  std::vector<uint8_t> Bytes;
  uint8_t Port = 0;
  bool Stop = false;
  size_t StopAfterBytes = SIZE_MAX;  // the operator's stop, after this many bytes

  void BeginTick() { Port &= 0x38; }
  void Step(int axis) { Port |= static_cast<uint8_t>(1u << (axis - 1)); }
  int DirLine(int axis) const { return (Port >> (axis + 2)) & 1u ? 1 : -1; }
  void SetDir(int axis, int sign) {
    const uint8_t bit = static_cast<uint8_t>(1u << (axis + 2));
    if (sign > 0) Port |= bit;
    if (sign < 0) Port &= static_cast<uint8_t>(~bit);
  }
  int32_t TakeUpSteps(int axis) const { return Play[axis - 1]; }
  pulse_detail::TStreamState& Stream() { return State; }
  int32_t Play[3] = {0, 0, 0};
  pulse_detail::TStreamState State;
  void EndTick() { Bytes.push_back(Port); }
  bool Stopped() const { return Stop || Bytes.size() >= StopAfterBytes; }
};

// Step times and signed positions of one axis, read back from the bytes.
struct TAxisTrace {
  std::vector<int64_t> StepTicks;
  std::vector<int32_t> Position;  // after each byte
  int32_t Net = 0;
  bool ConsecutiveSteps = false;
};

TAxisTrace Trace(const std::vector<uint8_t>& bytes, int axis) {
  TAxisTrace t;
  int64_t last = -10;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const uint8_t b = bytes[k];
    if (b & (1u << (axis - 1))) {
      t.Net += (b & (1u << (axis + 2))) ? 1 : -1;
      if (static_cast<int64_t>(k) - last < 2) t.ConsecutiveSteps = true;
      last = static_cast<int64_t>(k);
      t.StepTicks.push_back(static_cast<int64_t>(k));
    }
    t.Position.push_back(t.Net);
  }
  return t;
}

constexpr double kTickS = 32e-6;
// Speeds are measured over windows of this many ticks (8 ms): long enough
// that the +-1 step quantisation of a window costs little.
constexpr int64_t kWindowTicks = 256;

// Speed (mm/s) of an axis over each window.
std::vector<double> WindowSpeeds(const TAxisTrace& t, double stepsPerMm) {
  std::vector<double> v;
  for (size_t k = kWindowTicks; k < t.Position.size(); k += kWindowTicks) {
    v.push_back((t.Position[k] - t.Position[k - kWindowTicks]) / (stepsPerMm * kWindowTicks * kTickS));
  }
  return v;
}

// One step more or less in a window, as a speed (mm/s).
double QuantMmS(double stepsPerMm) { return 1.0 / (stepsPerMm * kWindowTicks * kTickS); }

// The largest change between adjacent windows, less what quantisation
// allows (two steps over a window), as an acceleration in mm/s^2.
double WorstAccel(const std::vector<double>& v, double stepsPerMm) {
  const double quantMmS = 2.0 / (stepsPerMm * kWindowTicks * kTickS);
  double worst = 0;
  for (size_t k = 1; k < v.size(); ++k) worst = std::max(worst, std::fabs(v[k] - v[k - 1]) - quantMmS);
  return worst / (kWindowTicks * kTickS);
}

class PulseEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreGlobals();
    Ust.StepsPerMm = {400, 400, 400};
    Ust.Accel = {100, 100, 100};
    Ust.MaxFeed = {1800, 1800, 1800};  // 30 mm/s
    TickUs = 32;
    LoadPlannerTables(Ust);
  }

  static TArcTrackParam Planned(int motion, f3g delta, double feedMmS, f3g ijk = f3g{}) {
    TArcTrackParam m;
    InitArcTrackParam(m);
    m.Motion = motion;
    m.Delta = delta;
    m.Feed = feedMmS;
    m.IJK = ijk;
    EXPECT_TRUE(PlanMove(m));
    EXPECT_TRUE(m.Planned);
    return m;
  }
};

TEST(PulseEngineRounding, StepRoundingIsRoundHalfToEven) {
  const double values[] = {0.0,  0.5,  1.5,  2.5,  -0.5,          -1.5,        -2.5,          2.4999999999,
                           3.5000000001, 1234567.5, -7654321.5, 2147483647.0, -2147483648.0, 1e12,
                           -1e12, std::nan(""), 0.49999999999999994};
  for (double x : values) EXPECT_EQ(RoundFast(x), Round(x)) << x;
}

TEST_F(PulseEngineTest, LineRampsUpCruisesAndBrakesToStandstill) {
  TArcTrackParam m = Planned(1, {{10, 0, 0}}, 20);
  TRecorder rec;
  const TMoveOutcome out = EmitLine(m, f3g{}, rec);
  ASSERT_FALSE(rec.Bytes.empty());
  EXPECT_EQ(rec.Bytes[0], 0x08);  // the direction tick: X positive, no step
  const TAxisTrace x = Trace(rec.Bytes, 1);
  EXPECT_EQ(x.Net, 4000);
  EXPECT_EQ(out.Net.X, 4000);
  EXPECT_FALSE(x.ConsecutiveSteps);
  const std::vector<double> v = WindowSpeeds(x, 400);
  EXPECT_NEAR(*std::max_element(v.begin(), v.end()), 20.0, QuantMmS(400));
  EXPECT_LE(WorstAccel(v, 400), 100.0 * 1.01);
  EXPECT_LT(v.front(), 2.0);
  EXPECT_LT(v.back(), 2.0);
  // 10 mm at 20 mm/s with 0.2 s to ramp up and down: 0.7 s of motion.
  EXPECT_NEAR(rec.Bytes.size() * kTickS, 0.7, 0.01);
  EXPECT_EQ(out.ExitVelocityMmS, f3g{});
}

TEST_F(PulseEngineTest, DiagonalStepsBothAxesInTheSameTicks) {
  TArcTrackParam m = Planned(1, {{-5, 5, 0}}, 10);
  TRecorder rec;
  EmitLine(m, f3g{}, rec);
  const TAxisTrace x = Trace(rec.Bytes, 1);
  const TAxisTrace y = Trace(rec.Bytes, 2);
  EXPECT_EQ(x.Net, -2000);
  EXPECT_EQ(y.Net, 2000);
  EXPECT_EQ(x.StepTicks, y.StepTicks);
}

// The braking point used the square of the speed difference, so a joined
// move reached its end well above its junction speed.
TEST_F(PulseEngineTest, LineBrakesToItsJunctionSpeedExactly) {
  for (double endMmS : {5.0, 10.0, 15.0}) {
    SCOPED_TRACE(endMmS);
    TArcTrackParam m = Planned(1, {{20, 0, 0}}, 20);
    SetMoveSpeeds(m, 0, endMmS);
    TRecorder rec;
    const TMoveOutcome out = EmitLine(m, f3g{}, rec);
    const double dvMmS = 100 * kTickS;
    EXPECT_NEAR(out.ExitVelocityMmS[1], endMmS, 2 * dvMmS);
    const std::vector<double> v = WindowSpeeds(Trace(rec.Bytes, 1), 400);
    // The last whole window ends up to a window before the end of the move.
    EXPECT_NEAR(v.back(), endMmS, QuantMmS(400) + 100 * 2 * kWindowTicks * kTickS);
    EXPECT_LE(WorstAccel(v, 400), 100.0 * 1.01);
  }
}

// Lines and arcs too short for their feed peak and brake at once. The brake
// looked one tick ahead at the speed before that tick's acceleration, so it
// began a tick late and many such moves reached their end at up to 0.5 mm/s
// above the junction speed (or the floor), stopping or jumping there.
TEST_F(PulseEngineTest, APeakBrakesInTimeForTheJunctionSpeed) {
  Ust.Accel = {662.079, 662.079, 662.079};
  LoadPlannerTables(Ust);
  const double endMmS = 0.05;  // below the floor: the move ends at the floor
  int late = 0;
  for (int k = 0; k < 200; ++k) {
    const double lengthMm = 0.05 + 0.015 * k;
    TArcTrackParam line = Planned(1, {{lengthMm, 0, 0}}, 30);
    SetMoveSpeeds(line, 0, endMmS);
    TRecorder rec;
    const double lineEndMmS = F3gLength(EmitLine(line, f3g{}, rec).ExitVelocityMmS);
    if (lineEndMmS > pulse_detail::kFloorMmS + 1e-9) ++late;

    const double radiusMm = 0.05 + 0.005 * k;
    TArcTrackParam arc = Planned(3, {{-radiusMm, radiusMm, 0}}, 30, {{-radiusMm, 0, 0}});
    SetMoveSpeeds(arc, 0, endMmS);
    TRecorder arcRec;
    const double arcEndMmS = F3gLength(EmitArc(arc, f3g{}, arcRec, true).ExitVelocityMmS);
    const double arcFloorMmS = pulse_detail::ArcFloorRadS(arc, pulse_detail::ArcCorrectionMm(arc)) * radiusMm;
    if (arcEndMmS > std::max(endMmS, arcFloorMmS) + 1e-9) ++late;
  }
  EXPECT_EQ(late, 0);
}

TEST_F(PulseEngineTest, JoinedOnBothSidesRunsAtCruiseThroughout) {
  TArcTrackParam m = Planned(1, {{10, 0, 0}}, 20);
  SetMoveSpeeds(m, 20, 20);
  TRecorder rec;
  const TMoveOutcome out = EmitLine(m, f3g{{20, 0, 0}}, rec);
  const std::vector<double> v = WindowSpeeds(Trace(rec.Bytes, 1), 400);
  for (double w : v) EXPECT_NEAR(w, 20.0, QuantMmS(400));
  EXPECT_NEAR(out.ExitVelocityMmS[1], 20.0, 1e-9);
}

// A feed line keeps a share of an axis's speed and acceleration for a take-up
// of its play only while one runs with its path moving: after a reversal at
// a joined start, until the take-up is over. From standstill the path waits
// for the take-up, and a joined start that turns no axis round has none:
// the whole of the axis, which is machining time on every corner.
TEST_F(PulseEngineTest, FeedLineWithPlayKeepsTheTakeUpShareOnlyWhileOneRides) {
  Ust.Backlash = {4, 0, 0};
  LoadPlannerTables(Ust);
  struct Case {
    const char* name;
    double startMmS;
    bool pushingForward;  // the motor already pushes the way the line goes
    double seconds;       // take-up, ramps and cruise
  } cases[] = {
      // 4 steps of play at 100 mm/s^2: 0.02 s; 20 mm at 30 mm/s with 0.3 s
      // ramps each way: 0.967 s.
      {"from standstill", 0.0, false, 0.987},
      // 0.075 s up to 30 mm/s, 0.3 s down, 13.53 mm between.
      {"joined, no reversal", 22.5, true, 0.826},
      // The take-up at half the acceleration, 0.028 s with the path at
      // 22.5 mm/s (0.63 mm), then as above.
      {"joined, reversing", 22.5, false, 0.833},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TArcTrackParam m = Planned(1, {{20, 0, 0}}, 30);
    SetMoveSpeeds(m, c.startMmS, 0);
    TRecorder rec;
    rec.Play[0] = 4;
    if (c.pushingForward) rec.SetDir(1, 1);
    EmitLine(m, f3g{{c.startMmS, 0, 0}}, rec);
    const TAxisTrace x = Trace(rec.Bytes, 1);
    EXPECT_EQ(x.Net, c.pushingForward ? 8000 : 8000 + 4);
    EXPECT_FALSE(x.ConsecutiveSteps);
    for (size_t k = 1; k < x.StepTicks.size(); ++k) {
      ASSERT_GE(x.StepTicks[k] - x.StepTicks[k - 1], pulse_detail::MinStepGapTicks(1)) << "step " << k;
    }
    const std::vector<double> v = WindowSpeeds(x, 400);
    EXPECT_NEAR(*std::max_element(v.begin(), v.end()), 30.0, QuantMmS(400));
    EXPECT_LE(WorstAccel(v, 400), 100.0 * 1.01);
    // While the take-up rides, only its own steps on top of the path.
    if (c.startMmS > 0.0) {
      EXPECT_LE(v.front(), c.startMmS + 4.0 * QuantMmS(400));
    }
    EXPECT_NEAR(rec.Bytes.size() * kTickS, c.seconds, 0.02);
  }
}

// A junction speed is only honoured when the previous move really ended at
// it, in a direction that does not turn back.
TEST_F(PulseEngineTest, StartNeverExceedsThePreviousExit) {
  struct Case {
    const char* name;
    f3g entryMmS;
    double firstWindowMax;
  } cases[] = {
      {"previous move stopped", {{0, 0, 0}}, 2.0},
      {"previous move reversed", {{-20, 0, 0}}, 2.0},
      {"previous move slower", {{8, 0, 0}}, 8.0 + 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TArcTrackParam m = Planned(1, {{10, 0, 0}}, 20);
    SetMoveSpeeds(m, 20, 0);
    TRecorder rec;
    EmitLine(m, c.entryMmS, rec);
    const std::vector<double> v = WindowSpeeds(Trace(rec.Bytes, 1), 400);
    EXPECT_LT(v.front(), c.firstWindowMax);
    EXPECT_LE(WorstAccel(v, 400), 100.0 * 1.01);
  }
}

// A record asking for more than the tick allows (built by hand, past the
// planner's caps) used to leave the loop running forever.
TEST_F(PulseEngineTest, TooFastRecordStillEndsWithEveryStep) {
  TArcTrackParam m = Planned(1, {{5, 3, 0}}, 20);
  m.AxisSpeed[1] = 500;  // 6.4 steps per tick
  TRecorder rec;
  const TMoveOutcome out = EmitLine(m, f3g{}, rec);
  const TAxisTrace x = Trace(rec.Bytes, 1);
  const TAxisTrace y = Trace(rec.Bytes, 2);
  EXPECT_EQ(out.Net, (TPositionI{2000, 1200, 0}));
  EXPECT_EQ(x.Net, 2000);
  EXPECT_EQ(y.Net, 1200);
  EXPECT_FALSE(x.ConsecutiveSteps);
  EXPECT_FALSE(y.ConsecutiveSteps);
  EXPECT_LT(rec.Bytes.size(), 20000u);
}

TEST_F(PulseEngineTest, StopEndsAMoveAtTheNextTick) {
  TArcTrackParam line = Planned(1, {{10, 0, 0}}, 20);
  TRecorder rec;
  rec.Stop = true;
  TMoveOutcome out = EmitLine(line, f3g{}, rec);
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(rec.Bytes.size(), 1u);  // the direction tick only

  TArcTrackParam arc = Planned(3, {{-10, 10, 0}}, 20, {{-10, 0, 0}});
  TRecorder arcRec;
  arcRec.Stop = true;
  out = EmitArc(arc, f3g{}, arcRec, true);
  EXPECT_TRUE(out.Stopped);
  EXPECT_TRUE(arcRec.Bytes.empty());
}

// A feed too slow for a 64-bit tick count used to wrap the loop's bound
// negative: the move ended after one tick, without a step, as if done.
TEST_F(PulseEngineTest, ACrawlRunsUntilStopped) {
  TArcTrackParam line = Planned(1, {{10, 0, 0}}, 1e-300);
  TArcTrackParam arc = Planned(3, {{-10, 10, 0}}, 1e-300, {{-10, 0, 0}});
  for (const TArcTrackParam* m : {&line, &arc}) {
    SCOPED_TRACE(m->Motion);
    TRecorder rec;
    rec.StopAfterBytes = 1000;
    const TMoveOutcome out = m->Motion == 1 ? EmitLine(*m, f3g{}, rec) : EmitArc(*m, f3g{}, rec, true);
    EXPECT_TRUE(out.Stopped);
    EXPECT_EQ(rec.Bytes.size(), 1000u);
  }
}

struct ArcRun {
  const char* name;
  int motion;
  f3g delta;
  f3g ijk;
};

// Every arc ends exactly on its target step: quarter, half, full circles,
// helices and an end point off the circle.
TEST_F(PulseEngineTest, ArcsEndExactlyOnTheirTarget) {
  const ArcRun runs[] = {
      {"G3 quarter from polar angle 0", 3, {{-10, 10, 0}}, {{-10, 0, 0}}},
      {"G2 quarter", 2, {{-10, -10, 0}}, {{-10, 0, 0}}},
      {"G2 full circle", 2, {{0, 0, 0}}, {{0, -5, 0}}},
      {"G3 full circle", 3, {{0, 0, 0}}, {{3, 4, 0}}},
      {"G2 helix, one turn down 2 mm", 2, {{0, 0, -2}}, {{5, 0, 0}}},
      {"G3 half with an end 0.004 mm off the circle", 3, {{20.004, 0, 0}}, {{10, 0, 0}}},
      {"G2 small circle", 2, {{0, 0, 0}}, {{0.05, 0, 0}}},
  };
  for (const ArcRun& r : runs) {
    SCOPED_TRACE(r.name);
    StepResidual = f3g{};
    TArcTrackParam m = Planned(r.motion, r.delta, 10, r.ijk);
    TRecorder rec;
    const TMoveOutcome out = EmitArc(m, f3g{}, rec, true);
    const TPositionI target{Round(r.delta[1] * 400), Round(r.delta[2] * 400), Round(r.delta[3] * 400)};
    EXPECT_EQ(out.Net, target);
    for (int i = 1; i <= 3; ++i) {
      const TAxisTrace t = Trace(rec.Bytes, i);
      EXPECT_EQ(t.Net, i == 1 ? target.X : i == 2 ? target.Y : target.Z) << "axis " << i;
      EXPECT_FALSE(t.ConsecutiveSteps) << "axis " << i;
    }
    EXPECT_EQ(SimulateArcSteps(m), target);
    EXPECT_NEAR(StepResidual[1], r.delta[1] - target.X / 400.0, 1e-12);
  }
}

TEST_F(PulseEngineTest, ArcFollowsTheCircle) {
  // G3 quarter of radius 10 from polar angle 0: relative to the centre the
  // step position runs from (4000, 0) to (0, 4000) along the circle.
  TArcTrackParam m = Planned(3, {{-10, 10, 0}}, 10, {{-10, 0, 0}});
  TRecorder rec;
  EmitArc(m, f3g{}, rec, true);
  const TAxisTrace x = Trace(rec.Bytes, 1);
  const TAxisTrace y = Trace(rec.Bytes, 2);
  double worstMm = 0;
  for (size_t k = 0; k < x.Position.size(); ++k) {
    const double cx = 4000 + x.Position[k];
    const double cy = y.Position[k];
    worstMm = std::max(worstMm, std::fabs(std::hypot(cx, cy) - 4000) / 400);
  }
  EXPECT_LT(worstMm, 1.5 / 400);  // within a step and a half of the circle
  const std::vector<double> vx = WindowSpeeds(x, 400);
  const std::vector<double> vy = WindowSpeeds(y, 400);
  double peak = 0;
  for (size_t k = 0; k < vx.size(); ++k) peak = std::max(peak, std::hypot(vx[k], vy[k]));
  EXPECT_NEAR(peak, 10.0, 2 * QuantMmS(400));
}

TEST_F(PulseEngineTest, HelixSpreadsZAlongTheSweep) {
  TArcTrackParam m = Planned(2, {{0, 0, -2}}, 10, {{5, 0, 0}});
  TRecorder rec;
  EmitArc(m, f3g{}, rec, true);
  const TAxisTrace z = Trace(rec.Bytes, 3);
  ASSERT_EQ(z.Net, -800);
  // Halfway through the turn (by ticks, the profile is symmetric) Z is
  // halfway down.
  EXPECT_NEAR(z.Position[z.Position.size() / 2], -400, 4);
}

}  // namespace
}  // namespace cnc
