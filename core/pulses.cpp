#include "pulses.h"

#include "commonfuncs.h"
#include "portring.h"
#include "pulse_engine.h"

namespace cnc {

TPulseState PulseState;

namespace {

// Holds the motion guard for the length of one move.
class TMotionGuard {
 public:
  TMotionGuard() { PulseState.Emitting = true; }
  ~TMotionGuard() { PulseState.Emitting = false; }
  TMotionGuard(const TMotionGuard&) = delete;
  TMotionGuard& operator=(const TMotionGuard&) = delete;
};

// The packet ring as a sink of the tick loops. Direction lines change here
// without the port layer's backlash burst: the tick loops take up the play
// themselves while the path goes on.
struct TRingEmitter {
  void BeginTick() { StepsIdle(); }
  void Step(int axis) { StepActive(axis); }
  int DirLine(int axis) const { return BitsEqual(PortByte, Ust.OutActive, axis + 2) ? 1 : -1; }
  void SetDir(int axis, int sign) {
    if (sign > 0) {
      CopyBit(Ust.OutActive, axis + 2, PortByte);
    } else {
      CopyBitInverted(Ust.OutActive, axis + 2, PortByte);
    }
  }
  int32_t TakeUpSteps(int axis) const { return static_cast<int32_t>(AxisBacklashSteps[axis]); }
  pulse_detail::TStreamState& Stream() { return PulseState.Stream; }
  void EndTick() { PutPort(PortByte); }
  // A clear of the ring ends the move too: the key-jog stop clears it and
  // lowers StopFlag again before its handler returns into our wait, and
  // whatever of the move is left would then go out as fresh motion after the
  // operator let go.
  bool Stopped() const { return StopFlag || RingClearCount() != clearsAtStart; }

  const uint32_t clearsAtStart = RingClearCount();
};

bool Runnable(const TArcTrackParam& m, int motionA, int motionB) {
  return !PulseState.Emitting && m.Planned && (m.Motion == motionA || m.Motion == motionB) && MotionTablesValid();
}

}  // namespace

void ResetMotionContinuity() { MotionExitVelocity = f3g{}; }

int32_t TakeUpMade(int axis) { return PulseState.Stream.Play[axis - 1].Made; }

bool MotionActive() { return PulseState.Emitting; }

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
