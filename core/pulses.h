// Step-pulse generation: a planned move becomes one output-port byte per tick
// of TickUs microseconds, the step and direction lines of the three axes.
//
// Lines are integrated along their dominant axis (s in mm, v in mm/s) with
// the trapezoid of the planner; arcs along their angle (phi in rad, omega in
// rad/s), with Z and any correction to the exact target spread evenly along
// the sweep. Each tick starts with every step line idle and ends with one
// PutPort, so a step pulse lasts exactly one tick; an axis steps at most
// every other tick. A move that runs to its end has made exactly the steps
// the planner counted (Round of delta plus carry, per axis); the remainder
// waits in StepResidual.
//
// Continuity between moves: the speed and direction at which a move ended
// are kept, and the next move never starts faster than that, nor at all
// when it turns back; a stop or a backlash reversal ends at standstill.
// A stop ends a move at the next tick, and so does a clear of the ring made
// inside one of its waits, even when StopFlag is lowered again meanwhile.
//
// Contract: GUI thread only. Reads the planner tables, TickUs, Ust (backlash,
// levels) and StopFlag; writes PortByte and the ring through PutPort.
#pragma once

#include "cncglobals.h"
#include "planner.h"
#include "pulse_engine.h"

namespace cnc {

// What pulse generation keeps between moves.
// Contract: GUI thread only; written by the tick loops of RunMove (and
// ResetMotionContinuity), read by the planner's junctions.
struct TPulseState {
  // Velocity (mm/s per axis) at which the last emitted move ended; zero
  // after a stop, a move ending at standstill or ResetMotionContinuity.
  f3g MotionExitVelocity;
  // A move is being emitted (MotionActive).
  bool Emitting = false;
  // Each axis's time since its last step and its play.
  pulse_detail::TStreamState Stream;
  void Reset() { *this = {}; }
};
extern TPulseState PulseState;
inline f3g& MotionExitVelocity = PulseState.MotionExitVelocity;
// The machine is known to stand still (e.g. after a flush and wait).
void ResetMotionContinuity();

// A move is being emitted: a second motion started from inside its waits
// (a click processed while the ring is full) is refused.
bool MotionActive();

// Take-up steps of an axis's play emitted since start-up (signed). A joined
// move may leave part of a take-up to the next one; every move that ends at
// standstill has finished its own. GUI thread.
int32_t TakeUpMade(int axis);

// Runs a planned move: lines through LinePulses, arcs through ArcPulses;
// unplanned records, other motions and re-entry do nothing.
void RunMove(const TArcTrackParam& m);
void LinePulses(const TArcTrackParam& m);
void ArcPulses(const TArcTrackParam& m);

// Replays a planned arc's stepping without emitting anything and returns the
// net steps per axis it makes: no port line, no ring, no flag changes. They
// are the whole steps PlanArc books for the arc.
TPositionI SimulateArcSteps(const TArcTrackParam& m);

}  // namespace cnc
