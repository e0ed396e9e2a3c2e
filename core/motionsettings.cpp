#include "motionsettings.h"

#include <cmath>

#include "planner.h"

namespace cnc {

namespace {

// A step needs at least one whole tick: steps per second at the feed limit
// times the tick in microseconds may reach 1 000 000, no more.
constexpr double kStepTickProductLimit = 1000000.0;
// The feed a table over the limit gets is kept this far below the limit
// (mm/min), so that rounding on the board never lands above it.
constexpr double kFeedLimitMarginMmMin = 10.0;
// Board periods and ramps are counted in half-microseconds.
constexpr double kHalfMicrosecondsPerSecond = 2000000.0;
constexpr double kMinAccelMmS2 = 1.0;

double& AxisOf(TPosition& p, int axis) { return axis == 1 ? p.X : axis == 2 ? p.Y : p.Z; }
int32_t& AxisOf(TPositionI& p, int axis) { return axis == 1 ? p.X : axis == 2 ? p.Y : p.Z; }

}  // namespace

bool FeedOverTickLimit(double feedMmMin, double stepsPerMm) {
  return feedMmMin / 60.0 * kMachineTickUs * stepsPerMm > kStepTickProductLimit;
}

double FeedInForceMmMin(double feedMmMin, double stepsPerMm) {
  if (!FeedOverTickLimit(feedMmMin, stepsPerMm)) return feedMmMin;
  return 60.0 * kStepTickProductLimit / (kMachineTickUs * stepsPerMm) - kFeedLimitMarginMmMin;
}

uint8_t PutMotionInForce(TUst& ust) {
  uint8_t lowered = 0;
  for (int axis = 1; axis <= 3; ++axis) {
    double& feedMmMin = AxisOf(ust.MaxFeed, axis);
    const double stepsPerMm = AxisOf(ust.StepsPerMm, axis);
    if (FeedOverTickLimit(feedMmMin, stepsPerMm)) {
      feedMmMin = FeedInForceMmMin(feedMmMin, stepsPerMm);
      lowered |= static_cast<uint8_t>(1u << (axis - 1));
    }
    double& accel = AxisOf(ust.Accel, axis);
    if (accel < kMinAccelMmS2) accel = kMinAccelMmS2;
  }
  LoadPlannerTables(ust);
  TickUs = kMachineTickUs;
  for (int axis = 1; axis <= 3; ++axis) {
    const double stepsPerMm = AxisOf(ust.StepsPerMm, axis);
    const double accel = AxisOf(ust.Accel, axis);
    const double feedMmS = AxisOf(ust.MaxFeed, axis) / 60.0;
    AxisOf(ust.RampTicks, axis) = Round(kHalfMicrosecondsPerSecond * std::sqrt(2.0 / (stepsPerMm * accel)));
    AxisOf(ust.MinStepPeriod, axis) = Round(kHalfMicrosecondsPerSecond / (feedMmS * stepsPerMm));
    ust.MmPerStep[axis] = 1.0 / stepsPerMm;
  }
  return lowered;
}

}  // namespace cnc
