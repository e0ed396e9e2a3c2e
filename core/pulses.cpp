#include "pulses.h"

#include "pulse_engine.h"

namespace cnc {

f3g MotionExitVelocity;

namespace {
bool motionActive = false;
}  // namespace

void ResetMotionContinuity() { MotionExitVelocity = f3g{}; }

bool MotionActive() { return motionActive; }

TPositionI SimulateArcSteps(const TArcTrackParam& m) {
  if (!m.Planned || (m.Motion != 2 && m.Motion != 3) || !MotionTablesValid()) return TPositionI{};
  pulse_detail::TCountingEmitter counter;
  // The replay starts from standstill; where it ends does not depend on it.
  return pulse_detail::EmitArc(m, f3g{}, counter, false).Net;
}

}  // namespace cnc
