/*
 * Checks, case by case, what PutMotionInForce derives from X's motion rows; Y and Z stay at 400
 * steps/mm and 3000 mm/min, under the tick limit, so only bit 0 can come back set.
 */
#include "motionsettings.h"

#include <gtest/gtest.h>

#include "planner.h"

namespace cnc::motionsettings_test {
namespace {

// The motion rows of one axis (X) and what goes in force from them.
TEST(MotionSettings, DerivedFromTheMotionRows) {
  // Per case: X's table inputs, then the expected ramp and period in half-microseconds and the
  // feed and acceleration in force.
  struct Case {
    const char* name;
    double stepsPerMm, feedMmMin, accelMmS2;
    int32_t rampTicks, minStepPeriod;
    double feedInForceMmMin, accelInForceMmS2;
    bool lowered;
  } cases[] = {
      {"a usual axis", 400, 3000, 100, 14142, 100, 3000, 100, false},
      // 320 steps/mm at 6000 mm/min is 32 000 steps/s: over one per tick.
      {"a feed over the tick's step rate", 320, 6000, 100, 15811, 64, 5849.375, 100, true},
      {"a feed exactly at it", 320, 5859.375, 100, 15811, 64, 5859.375, 100, false},
      {"an acceleration below 1", 400, 3000, 0.5, 141421, 100, 3000, 1, false},
      // 2e6 * sqrt(2 / 2e6) = 2000; 2e6 / (25 * 1000) = 80.
      {"round figures", 1000, 1500, 2000, 2000, 80, 1500, 2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TUst ust;
    ust.StepsPerMm = TPosition{c.stepsPerMm, 400, 400};
    ust.MaxFeed = TPosition{c.feedMmMin, 3000, 3000};
    ust.Accel = TPosition{c.accelMmS2, 100, 100};
    // Cleared so the last check shows the call sets the tick itself.
    TickUs = 0;
    EXPECT_EQ(PutMotionInForce(ust), c.lowered ? 1 : 0);
    EXPECT_EQ(ust.RampTicks.X, c.rampTicks);
    EXPECT_EQ(ust.MinStepPeriod.X, c.minStepPeriod);
    EXPECT_DOUBLE_EQ(ust.MaxFeed.X, c.feedInForceMmMin);
    EXPECT_DOUBLE_EQ(ust.Accel.X, c.accelInForceMmS2);
    EXPECT_DOUBLE_EQ(ust.MmPerStep[1], 1.0 / c.stepsPerMm);
    // The rapid table holds the lowered feed (5849.375 / 60 when over the limit), so the tables
    // are filled after lowering.
    EXPECT_DOUBLE_EQ(AxisRapidSpeed[1], c.feedInForceMmMin / 60.0);
    EXPECT_DOUBLE_EQ(AxisAccel[1], c.accelInForceMmS2);
    EXPECT_DOUBLE_EQ(AxisStepsPerMm[1], c.stepsPerMm);
    EXPECT_EQ(TickUs, kMachineTickUs);
  }
}

}  // namespace
}  // namespace cnc::motionsettings_test
