// Move planner: turns one move (a G0/G1 line or a G2/G3 arc in the XY plane,
// with Z carried along as a helix) into the figures that pulse generation
// integrates tick by tick.
//
// Spaces and units. Everything here is machine millimetres and seconds:
// positions and deltas in mm, speeds in mm/s, accelerations in mm/s^2, arc
// angles in rad, angular speeds in rad/s and rad/s^2. Steps appear only as
// the whole-step rounding of a delta (StepResidual keeps what was not made).
// The pulse generator works in ticks of TickUs microseconds.
//
// Line profile (s = distance along the dominant axis, v = its speed):
//
//     v ^      vmax  ____________
//       |          /:            :\  .
//       |    v0 _ / :            : \_ ve
//       |          :            :
//       +----------+------------+-----> s
//       0   accelerate at a   brake at a    D = |Delta[Dominant]|
//
// The braking point is where v^2 - ve^2 = 2 a (D - s), so a move ends at its
// junction speed ve, not above it. A move too short for vmax gets the
// triangle peak sqrt(a * L) in path terms, from which it can always stop
// within its own length, so any junction speed up to its PathSpeed is safe.
//
// Speed limits, in path terms, so that no single axis is overdriven:
//   PathSpeed <= Feed (G1, arcs) or the dominant axis's rapid speed (G0);
//   PathSpeed * |Delta[i]| / Length <= AxisSpeedLimit(i) for every axis, the
//   smaller of the axis's rapid speed (its maximum feed) and the step rate
//   the tick allows (half a step per tick: a step pulse needs an idle tick
//   before the next one);
//   the path acceleration keeps every axis within its own AxisAccel;
//   arcs and feed lines leave an axis with play a share of its speed and
//   acceleration for the take-up that pulse generation runs while the path
//   moves (TakeUpReserve); rapids start from standstill, where the path
//   waits for the take-up, and use all of both. A feed line's share is
//   planned for its junctions; pulse generation gives it back to the path
//   where no take-up rides on the line, or once it is over.
//
// Arcs run at constant angular speed MaxAngSpeed (rad/s) with a trapezoid of
// AngAccel; their speed never exceeds the feed, the centripetal limit
// sqrt(amin * Radius), the axes' limits, or the triangle peak of the sweep.
//
// Steps are never lost: every move makes Round((Delta + carry) * stepsPerMm)
// steps per axis and leaves the rest in StepResidual for the next move. A
// move with no whole step on any axis is not run and its whole delta is
// carried. A move that cannot be run safely (a zero feed, unset tables, an
// arc without a centre, more steps than a 32-bit count holds) is refused: PlanMove returns false and the carry is
// left for the next move, with the reason in the record's Refused.
#pragma once

#include <cstdint>

#include "cncglobals.h"

namespace cnc {

// Why the planner refused a move. The loader applies the same planning to
// every block, so a program is refused at load for the reason the run would
// stop at.
enum class TMoveRefusal : uint8_t {
  None,
  NoMotionTables,  // steps per mm, accelerations, rapid speeds or tick unset
  NotFinite,       // a delta, centre or length that is no number
  TooManySteps,    // more steps than a 32-bit step count holds
  NoFeed,          // a G1 or an arc without a feed
  NoArcCentre,     // an arc without a centre in the XY plane (I = J = 0)
};

// One planned move. The caller fills Motion, Feed, Delta, IJK and StartVec;
// the planner fills the rest.
struct TArcTrackParam {
  int32_t Motion = -1;   // 0..3 for G0..G3; -1 or anything else: no move
  double Feed = 0.0;     // mm/s, path speed of G1 and arcs
  f3g Delta;             // mm, target minus start
  f3g StartSpeed;        // mm/s, dominant axis entry only: speed at the start
  f3g EndSpeed;          // mm/s, dominant axis entry only: speed at the end
  double StartAngle = 0.0;  // rad [0, 2pi): XY tangent at the start
  double EndAngle = 0.0;    // rad [0, 2pi): XY tangent at the end
  double Length = 0.0;      // mm
  int32_t Dominant = 0;     // 1..3, the axis with the largest |Delta|
  f3g Ratio;                // |Delta[i] / Delta[Dominant]|
  f3g RampDist;             // mm to reach the axis's cruise speed and brake again
  f3g AxisSpeed;            // mm/s cruise speed per axis
  f3g IJK;                  // mm, arc centre offset from the start
  double Radius = 0.0;      // mm
  f3g StartVec;             // caller: start point; arcs: centre to start (X, Y)
  f3g EndVec;               // arcs: centre to end (X, Y)
  double PathSpeed = 0.0;   // mm/s handed to junctions (lines: sign of the dominant delta)
  double MaxAngSpeed = 0.0;    // rad/s cruise of an arc
  double AngStartSpeed = 0.0;  // rad/s at the start of an arc
  double AngEndSpeed = 0.0;    // rad/s at the end of an arc
  double ArcStartAngle = 0.0;  // rad [0, 2pi): polar angle of the start about the centre
  double ArcEndAngle = 0.0;    // rad [0, 2pi): polar angle of the end about the centre
  double Sweep = 0.0;          // rad (0, 2pi]
  double AngAccel = 0.0;       // rad/s^2
  // The unmade remainder of earlier moves (mm): where the machine stands
  // between two steps, at which the path starts. Arcs make it on their way;
  // lines also take it into Delta, so that their step count includes it.
  f3g Carry;
  // Axes with play keep a share of their speed and acceleration for a
  // take-up that may run while the path moves: arcs always, lines that a
  // junction may join (PlanMove's feed lines).
  bool TakeUpReserve = false;
  // Set only when the planner accepted the move and it has at least one
  // step to make; pulse generation runs nothing else.
  bool Planned = false;
  // Why the planner refused the move; None when it accepted it.
  TMoveRefusal Refused = TMoveRefusal::None;
};

// ---- Planner state (GUI thread only) --------------------------------------

// Per-axis tables (index 1 = X), filled by the settings apply; they belong
// to the machine settings group (cncglobals.h).
inline f3g& AxisStepsPerMm = MachineSettings.AxisStepsPerMm;
inline f3g& AxisAccel = MachineSettings.AxisAccel;
inline f3g& AxisRapidSpeed = MachineSettings.AxisRapidSpeed;
inline f3g& AxisBacklashSteps = MachineSettings.AxisBacklashSteps;
// mm per axis: what earlier planned moves did not make in whole steps.
inline f3g& StepResidual = MotionState.StepResidual;
// The block executor's records.
// Contract: GUI thread only. PendingMove is written by the run's block queue
// (blockqueue.h), which holds a reference to it, and read by the run's
// feed display and the moves made in its waits; MoveRecord is written by
// the resume's moves (pause.cpp) and cleared at a run's start.
struct TExecutorState {
  TArcTrackParam PendingMove;  // the move waiting for its successor
  TArcTrackParam MoveRecord;   // the resume's move under way
  void Reset() { *this = {}; }
};
extern TExecutorState ExecutorState;
inline TArcTrackParam& PendingMove = ExecutorState.PendingMove;
inline TArcTrackParam& MoveRecord = ExecutorState.MoveRecord;

// Fills the tables from the settings record as the settings apply does:
// steps per mm, acceleration raised to at least 1.0, rapid = MaxFeed / 60,
// backlash rounded to whole steps (negative: none).
void LoadPlannerTables(const TUst& ust);

// ---- Planning ---------------------------------------------------------------

void InitArcTrackParam(TArcTrackParam& m);

// Plans m by its Motion. Lines first take StepResidual into their delta.
// Returns false when the move is refused (see the header comment); the
// residual is then left as it was. True also for a move too short to make a
// step, which is carried whole and not run.
// Reads the planner tables and TickUs; writes StepResidual. GUI thread.
bool PlanMove(TArcTrackParam& m);
// A G0 or G1 line, without taking StepResidual in (jogs call it directly);
// overwrites StepResidual with this move's remainder.
bool PlanLine(TArcTrackParam& m);
// A G2 or G3 arc; takes StepResidual as its Carry and leaves the remainder.
bool PlanArc(TArcTrackParam& m);

// The junction: start and end path speeds (mm/s) of a planned G1 or arc, each
// lowered to what the move can run. G0 and unplanned records are left alone.
void SetMoveSpeeds(TArcTrackParam& m, double startPathMmS, double endPathMmS);

// ---- Limits shared with pulse generation ------------------------------------

// Steps per tick that an axis may make at most: a step line must be idle for
// a tick between two pulses, or the board sees one long pulse.
inline constexpr double kMaxStepsPerTick = 0.5;

// The tables and the tick make motion possible at all: every steps-per-mm,
// acceleration and rapid speed positive and finite, TickUs above 0.
bool MotionTablesValid();
// One tick in seconds.
double TickSeconds();
// mm/s an axis may run at: its rapid speed, and no more than the tick allows.
double AxisSpeedLimit(int axis);
// Acceleration (mm/s^2) an arc may plan an axis for: an axis with play keeps
// a share for the take-up that pulse generation fits in at its reversals.
double ArcAxisAccel(int axis);
// What an axis's motor travels over a planned line (mm): from the carry
// the path starts at to the end of Delta, which includes it. On a line of a
// few steps that is up to half a step more or less than Delta says, so
// every limit below is kept on it; an axis without a whole step to make
// keeps its Delta.
double LineAxisTravelMm(const TArcTrackParam& m, int axis);
// Acceleration (mm/s^2) of a line's dominant axis that keeps every axis
// within its own AxisAccel, less the take-up's share where m reserves it.
double LineDominantAccel(const TArcTrackParam& m);
// The same with the take-up's share kept or not, whatever m reserves: a line
// that starts from standstill waits for every take-up before its path moves
// and meets no reversal on its way, so nothing needs the share.
double LineDominantAccel(const TArcTrackParam& m, bool reserve);
// The path speed (mm/s) a planned line may cruise at: its feed (a rapid: the
// dominant axis's speed), within every moving axis's speed limit, less the
// take-up's share on axes with play where `reserve`.
double LinePathSpeedLimit(const TArcTrackParam& m, bool reserve);
// What an axis of a planned move may use of its acceleration (mm/s^2) and
// its speed limit (mm/s): all of it, or without the take-up's share where
// the move reserves one and the axis has play.
double MoveAxisAccel(const TArcTrackParam& m, int axis);
double MoveAxisSpeedLimit(const TArcTrackParam& m, int axis);

}  // namespace cnc
