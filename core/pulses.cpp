#include "pulses.h"

#include "portring.h"
#include "pulse_engine.h"

namespace cnc {

f3g MotionExitVelocity;

namespace {

bool motionActive = false;

// Holds the motion guard for the length of one move.
class TMotionGuard {
 public:
  TMotionGuard() { motionActive = true; }
  ~TMotionGuard() { motionActive = false; }
  TMotionGuard(const TMotionGuard&) = delete;
  TMotionGuard& operator=(const TMotionGuard&) = delete;
};

// The packet ring as a sink of the tick loops.
struct TRingEmitter {
  void BeginTick() { StepsIdle(); }
  void Step(int axis) { StepActive(axis); }
  bool SetDirections(const f3g& v) {
    const uint8_t before = PortByte;
    cnc::SetDirections(v);
    return BacklashEmitted(before);
  }
  bool SetDir(int axis, double value) {
    const uint8_t before = PortByte;
    if (axis == 1) SetDirX(value);
    if (axis == 2) SetDirY(value);
    if (axis == 3) SetDirZ(value);
    return BacklashEmitted(before);
  }
  void EndTick() { PutPort(PortByte); }
  // A clear of the ring ends the move too: the key-jog stop clears it and
  // lowers StopFlag again before its handler returns into our wait, and
  // whatever of the move is left would then go out as fresh motion after the
  // operator let go.
  bool Stopped() const { return StopFlag || RingClearCount() != clearsAtStart; }

  const uint32_t clearsAtStart = RingClearCount();

  // A direction line changed on an axis that has backlash steps: the port
  // layer emitted them, and every other axis stood still meanwhile.
  static bool BacklashEmitted(uint8_t before) {
    const uint8_t changed = static_cast<uint8_t>((before ^ PortByte) & kDirectionBits);
    const double backlash[3] = {Ust.Backlash.X, Ust.Backlash.Y, Ust.Backlash.Z};
    for (int k = 0; k < 3; ++k) {
      if ((changed & (1u << (k + 3))) && Round(backlash[k]) > 0) return true;
    }
    return false;
  }
};

bool Runnable(const TArcTrackParam& m, int motionA, int motionB) {
  return !motionActive && m.Planned && (m.Motion == motionA || m.Motion == motionB) && MotionTablesValid();
}

}  // namespace

void ResetMotionContinuity() { MotionExitVelocity = f3g{}; }

bool MotionActive() { return motionActive; }

void RunMove(const TArcTrackParam& m) {
  if (m.Motion == 0 || m.Motion == 1) LinePulses(m);
  if (m.Motion == 2 || m.Motion == 3) ArcPulses(m);
}

void LinePulses(const TArcTrackParam& m) {
  if (!Runnable(m, 0, 1)) return;
  TMotionGuard guard;
  TRingEmitter ring;
  MotionExitVelocity = pulse_detail::EmitLine(m, MotionExitVelocity, ring).ExitVelocityMmS;
}

void ArcPulses(const TArcTrackParam& m) {
  if (!Runnable(m, 2, 3)) return;
  TMotionGuard guard;
  TRingEmitter ring;
  MotionExitVelocity = pulse_detail::EmitArc(m, MotionExitVelocity, ring, true).ExitVelocityMmS;
}

TPositionI SimulateArcSteps(const TArcTrackParam& m) {
  if (!m.Planned || (m.Motion != 2 && m.Motion != 3) || !MotionTablesValid()) return TPositionI{};
  pulse_detail::TCountingEmitter counter;
  // The replay starts from standstill; where it ends does not depend on it.
  return pulse_detail::EmitArc(m, f3g{}, counter, false).Net;
}

}  // namespace cnc
