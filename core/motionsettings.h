// The motion settings in force, derived once from a machine table's motion
// rows: for the settings apply and for every machine a test or benchmark
// sets up, so that what they run on is what the program runs on.
//
// Units: the table gives steps per mm, the maximum feed in mm/min and the
// acceleration in mm/s^2 per axis. The board runs on a tick of 32 us and
// counts its step periods and ramps in half-microseconds; the planner works
// in mm/s.
//
// In this order:
//   - a feed whose step rate would exceed one step per tick is lowered a
//     margin below that rate (the apply tells the operator and writes the
//     new feed back into the table, so that the next apply accepts it);
//   - an acceleration below 1 mm/s^2 counts as 1;
//   - the planner tables (steps per mm, acceleration, rapid = feed / 60,
//     play) and the tick;
//   - RampTicks: the first step from standstill at the axis's acceleration
//     (t = sqrt(2 s / a) for one step s = 1 / stepsPerMm), in half-us;
//   - MinStepPeriod: the step period at the maximum feed, in half-us;
//   - MmPerStep.
// Rounding is Round's: the nearest 32-bit integer, halves to even.
#pragma once

#include <cstdint>

#include "cncglobals.h"

namespace cnc {

// The tick every apply sets; the feed limit and the board's periods are
// worked out for it.
inline constexpr uint16_t kMachineTickUs = 32;

// The step rate at this feed exceeds one step per tick.
bool FeedOverTickLimit(double feedMmMin, double stepsPerMm);
// The feed (mm/min) that goes in force: the table's, or the highest the tick
// allows less a margin when the table's is over it.
double FeedInForceMmMin(double feedMmMin, double stepsPerMm);

// Puts the motion rows of `ust` (StepsPerMm, MaxFeed, Accel, Backlash) in
// force as above: lowers ust.MaxFeed and raises ust.Accel where the rules
// say, fills the planner tables, TickUs, ust.RampTicks, ust.MinStepPeriod
// and ust.MmPerStep. Returns the axes whose feed was lowered (bit 0 X, bit 1
// Y, bit 2 Z). Every axis's steps per mm and feed in force must be positive
// (the apply refuses a table before, with its message).
// Contract: GUI thread; writes `ust`, the planner tables and TickUs.
uint8_t PutMotionInForce(TUst& ust);

}  // namespace cnc
