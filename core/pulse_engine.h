// The tick loops of pulse generation, written once for every sink of port
// bytes: the packet ring (pulses.cpp), the counting replay that plans an arc,
// and the sinks of tests and benchmarks.
//
// A sink (Emitter) offers:
//   void BeginTick();                 every step line idle
//   void Step(int axis);              axis 1..3 steps in this tick
//   int DirLine(int axis) const;      the axis's direction line: +1 or -1
//   void SetDir(int axis, int sign);  puts the direction line to sign
//   int32_t TakeUpSteps(int axis) const;  play to take up on a reversal
//   TStreamState& Stream();           what the stream keeps between moves
//   void EndTick();                   the tick's byte goes out
//   bool Stopped() const;             StopFlag, for sinks that honour it
//
// Invariants of every loop:
//   - an axis steps at most once per tick and never in two consecutive ticks
//     (the step line is idle for at least one tick between two pulses), also
//     across the end of one move and the start of the next;
//   - no two steps of an axis are closer than its speed limit allows, less
//     the one tick a step's time is rounded to, also across moves, reversals
//     and take-ups: a step that would come early waits;
//   - a direction line changes only in a tick in which its axis does not
//     step and which does not follow its step, so a driver finds it settled
//     at the next step edge and one that counts the trailing edge of the
//     pulse counts it the old way;
//   - the speed changes by at most one tick's worth of acceleration per tick,
//     and a move never starts faster than the previous one ended, nor in a
//     direction that reverses it;
//   - a move that runs to its end at standstill has made exactly
//     Round((Delta + Carry) * stepsPerMm) steps per axis, plus the take-up
//     steps of its reversals; a joined one may leave a few of them (a
//     take-up still under way, a motor trailing its target) to the next
//     move, booked with the take-up (TPlayState::Made), and never waits for
//     them while the other axes stand;
//   - every loop is bounded, whatever the figures.
//
// Backlash. When the path turns an axis round, the motor first has to cross
// the play before the table follows. Those take-up steps are not a burst
// that freezes the other axes: they are added to the reversing axis's own
// target as an offset that grows along a triangle of speed (accelerating
// half the time, braking the other half), within an acceleration budget and
// a share of the axis's speed limit, while the path goes on. At an arc's turning
// point the axis stands still anyway, so the cut keeps its feed and shows
// no dwell mark. Only a line that starts from standstill holds its path
// until the play is taken up (nothing is moving then to be frozen), with the
// axis's whole acceleration. Arcs and feed lines (which a junction may join,
// and into which a take-up may be carried) plan the axes with play at the
// rest of their speed and acceleration (planner.cpp), so path and take-up
// together stay within both.
//
// Joins. A move's path starts where the move before left the machine between
// two steps (its carry, under half a step), not on the step it made, so the
// step rhythm goes on across a join instead of restarting.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "cncglobals.h"
#include "planner.h"

namespace cnc::pulse_detail {

// Lowest speed a line runs at (mm/s); it also finishes the last steps of a
// move braked to standstill. Arcs use the same path speed as their floor.
inline constexpr double kFloorMmS = 0.1;

struct TMoveOutcome {
  f3g ExitVelocityMmS;  // per axis, signed; zero unless the move ends joined
  TPositionI Net;       // steps made per axis, signed, take-up steps included
  bool Stopped = false;
};

// A loop's tick bound from a tick count in floating point, saturated: a
// crawl too slow for a 64-bit count must not wrap into a bound that ends the
// move at its first tick. 2^62 ticks leave room for the terms added to it.
inline int64_t TickBound(double ticks) {
  constexpr double kMaxTicks = 4611686018427387904.0;  // 2^62
  return ticks < kMaxTicks ? static_cast<int64_t>(ticks) : int64_t{1} << 62;
}

// Entry speed (mm/s along the path) that the exit of the previous move
// allows for a move leaving in direction dir (any length): none when it
// turns back, the previous speed otherwise.
inline double EntryLimitMmS(const f3g& exitMmS, const f3g& dir) {
  const double dot = exitMmS[1] * dir[1] + exitMmS[2] * dir[2] + exitMmS[3] * dir[3];
  if (!(dot > 0.0)) return 0.0;
  return F3gLength(exitMmS);
}

// What the circle alone misses of an arc's target besides the carry: the end
// point off the circle and the Z of a helix (mm per axis), spread evenly
// along the sweep. The carried remainder is not spread: the path starts at
// it (see EmitArc).
inline f3g ArcCorrectionMm(const TArcTrackParam& m) {
  const double sgn = m.Motion == 2 ? -1.0 : 1.0;
  const double thetaEnd = m.ArcStartAngle + sgn * m.Sweep;
  f3g c;
  c[1] = m.Delta[1] - (m.Radius * std::cos(thetaEnd) - m.StartVec[1]);
  c[2] = m.Delta[2] - (m.Radius * std::sin(thetaEnd) - m.StartVec[2]);
  c[3] = m.Delta[3];
  return c;
}

// The take-up of one axis's play: where the motor is in it and how fast it
// crosses it, in steps counted from the start of the stream. The motor
// follows the take-up target as a time-optimal move at a bounded
// acceleration and speed, so its speed is continuous also when the path
// turns again before a take-up is over. A take-up that a joined move could
// not finish goes on in the next move, so the path never waits for it at
// full speed.
struct TPlayState {
  int Side = 1;         // side of the play the motor pushes against
  int32_t To = 0;       // take-up target
  int32_t Made = 0;     // take-up steps emitted, less steps the motor trails by
  double Pos = 0.0;     // where the take-up is (steps)
  double Vel = 0.0;     // its speed (steps per tick)
  double Accel = 0.0;   // its acceleration (steps per tick^2)
  double Cap = 0.0;     // its top speed (steps per tick)
  bool Busy() const { return Vel != 0.0 || Pos != To; }
};

// What the port stream keeps between moves, per axis: ticks since the axis
// last stepped, so that the first step of a move never follows the last
// step of the previous one in the next tick, and the take-up of its play.
struct TStreamState {
  static constexpr int64_t kLongIdle = int64_t{1} << 40;
  int64_t SinceStep[3] = {kLongIdle, kLongIdle, kLongIdle};
  TPlayState Play[3];
};

// Share of an axis's acceleration that a take-up may use while the path
// moves; arcs plan axes with play at the rest (planner.cpp).
inline constexpr double kTakeUpAccelShare = 0.5;
// An axis whose share of an arc's start tangent is below this stands at a
// turning point there.
inline constexpr double kTurningPointShare = 0.05;
// A take-up that reaches its target at no more than this many ticks' worth
// of its acceleration stops there.
inline constexpr double kSettleAccels = 4.0;
// Share of the axis's speed limit that a take-up may run at: arcs plan axes
// with play at the rest (planner.cpp).
inline constexpr double kTakeUpRateShare = 0.25;

// Ticks of a take-up of n steps on an axis: a triangle of speed within the
// given share of the axis's acceleration, its peak within the take-up's
// share of the step-rate cap.
inline double TakeUpTicks(int axis, double n, double accelShare) {
  const double spm = AxisStepsPerMm[axis];
  const double dt = TickSeconds();
  const double accelStepsPerTick2 = accelShare * AxisAccel[axis] * spm * dt * dt;
  const double capStepsPerTick = kTakeUpRateShare * AxisSpeedLimit(axis) * spm * dt;
  return std::max(2.0 * std::sqrt(n / accelStepsPerTick2), 2.0 * n / capStepsPerTick);
}

// Float noise at a step that lands exactly on a tick.
inline constexpr double kGapTolerance = 1e-6;

// The fewest ticks from one step of an axis to its next: what its speed
// limit allows, less the tick that a step's time is rounded to (a path at
// the limit steps at these intervals or longer), and never adjacent.
inline int64_t MinStepGapTicks(int axis) {
  const double ticksPerStep = 1.0 / (AxisSpeedLimit(axis) * AxisStepsPerMm[axis] * TickSeconds());
  const double gap = std::ceil(ticksPerStep - 1.0 - kGapTolerance);
  return gap > 2.0 ? static_cast<int64_t>(std::min(gap, 1e9)) : 2;
}

// One axis of a move on its way through the ticks: the path's target (in
// whole steps from the move's start), what the motor has made, its
// direction line, and the take-up of the play after a reversal.
class TAxisDrive {
 public:
  // Takes the stream's state of this axis; Finish gives it back. The loops
  // work on the copy, so the hot path touches nothing the sink may alias.
  void Begin(int axis, int dirLine, int32_t playSteps, int64_t* sinceStep, TPlayState* play) {
    axis_ = axis;
    minGap_ = MinStepGapTicks(axis);
    dir_ = dirLine;
    playOut_ = play;
    play_ = *play;
    sinceOut_ = sinceStep;
    since_ = *sinceStep;
    // Without a take-up carried over from a joined move the motor pushes
    // where its direction line points (the port may have been reset).
    if (!play_.Busy() && play_.Made == play_.To) play_.Side = dirLine;
    base_ = play_.Made;
    playSteps_ = playSteps;
    busy_ = play_.Busy();
    restTarget_ = play_.To - base_;
  }

  // The path turns this axis towards sign s (the side of the play the motor
  // must push against from now on). accelShare: of the axis's acceleration.
  void Reverse(int s, double accelShare) {
    play_.Side = s;
    if (playSteps_ <= 0) return;
    play_.To += s * playSteps_;
    const double spm = AxisStepsPerMm[axis_];
    const double dt = TickSeconds();
    play_.Accel = accelShare * AxisAccel[axis_] * spm * dt * dt;
    play_.Cap = kTakeUpRateShare * AxisSpeedLimit(axis_) * spm * dt;
    busy_ = play_.Busy();
    restTarget_ = lastPath_ + play_.To - base_;
  }

  // One tick of the take-up: speed up towards its target, or brake where
  // the rest of the way is what braking takes; at the target it stops.
  void AdvanceTakeUp() {
    TPlayState& p = play_;
    const double d = p.To - p.Pos;
    const double a = p.Accel;
    double u = p.Vel;
    if (d * u > 0.0 && u * u >= 2.0 * a * std::fabs(d)) {
      u -= std::copysign(a, u);
    } else if (d != 0.0) {
      u += std::copysign(a, d);
    }
    u = std::clamp(u, -p.Cap, p.Cap);
    const double next = p.Pos + u;
    // Arrived, or about to pass the target at a crawl: settle on it.
    if ((p.To - next) * d <= 0.0 && std::fabs(u) <= kSettleAccels * a) {
      p.Pos = p.To;
      p.Vel = 0.0;
    } else {
      p.Pos = next;
      p.Vel = u;
    }
  }

  // One tick towards the path at `pathSteps` (exact, from the move's start):
  // a reversal of the path starts a take-up; the motor steps towards path
  // plus take-up when its direction line already points there and its last
  // step is far enough back, and otherwise turns its direction line in a
  // step-free tick. Path and take-up are rounded apart, so that the motor
  // never steps against the side it pushes without a reversal of the path:
  // where both step within a few ticks, the later step waits for the
  // shortest interval and the motor catches up as the path leaves room.
  template <class Emitter>
  void Tick(double pathSteps, Emitter& e) {
    ++since_;
    const int32_t path = RoundFast(pathSteps);
    // The hot case: no new path step and no take-up under way.
    if (path == lastPath_ && !busy_) {
      if (pos_ != restTarget_) Toward(restTarget_ - pos_, e);
      return;
    }
    if (path != lastPath_) {
      const int s = path > lastPath_ ? 1 : -1;
      lastPath_ = path;
      if (s != play_.Side) Reverse(s, kTakeUpAccelShare);
    }
    if (busy_) AdvanceTakeUp();
    busy_ = play_.Busy();
    restTarget_ = lastPath_ + play_.To - base_;
    const int32_t want = path + Offset() - base_ - pos_;
    if (want != 0) Toward(want, e);
  }

  // The motor is `want` steps short of its target: it steps when its
  // direction line points there and its last step is far enough back for
  // the axis's speed limit, and otherwise turns its direction line in a
  // tick that neither has nor follows a step.
  template <class Emitter>
  void Toward(int32_t want, Emitter& e) {
    const int s = want > 0 ? 1 : -1;
    if (s != dir_) {
      if (since_ < 2) return;
      dir_ = s;
      e.SetDir(axis_, s);
      return;
    }
    if (since_ < minGap_) return;
    e.Step(axis_);
    pos_ += s;
    since_ = 0;
  }

  // A tick in which the axis has nothing to do.
  void Idle() { ++since_; }

  // Sets the direction line ahead of the path (a line's direction tick),
  // unless the axis stepped in the tick before: then the first step's tick
  // turns it.
  template <class Emitter>
  void PointTo(int s, Emitter& e) {
    if (s != dir_ && since_ >= 2) {
      dir_ = s;
      e.SetDir(axis_, s);
    }
  }

  // Where the take-up is in this tick, in whole steps from the start of the
  // stream.
  int32_t Offset() const { return busy_ ? RoundFast(play_.Pos) : play_.To; }
  bool TakingUp() const { return busy_; }
  // No take-up under way and the motor on its target: nothing of a take-up
  // is left to add to the path's steps.
  bool Settled() const { return !busy_ && pos_ == restTarget_; }
  int Side() const { return play_.Side; }
  int32_t Made() const { return pos_; }
  // The path is at `final`: a move that ends at standstill waits for the
  // motor to catch up with path and take-up; one that ends joined hands
  // what is left (the take-up, and the steps the motor trails by where
  // path and take-up together asked more than its shortest interval) to the
  // next move, whose path goes on meanwhile. Waiting there instead stood
  // every other axis still at the join and restarted it at full speed.
  bool Reached(int32_t final, bool joined) const {
    return joined || (pos_ == final + play_.To - base_ && !TakingUp());
  }
  // At the end of the move: books what the motor made beyond the path at
  // `final` (take-up steps, less any it trails by) and gives the state back
  // to the stream; a stopped move leaves
  // no take-up behind (the machine stands, the next motion starts from the
  // direction lines as they are).
  void Finish(int32_t final, bool stopped) {
    play_.Made = base_ + pos_ - final;
    *playOut_ = stopped ? TPlayState{} : play_;
    *sinceOut_ = since_;
  }
  int32_t Play() const { return playSteps_; }
  // Ticks a take-up needs at most: turning round from full speed the other
  // way and crossing twice the play.
  int64_t WorstTakeUpTicks() const {
    if (playSteps_ <= 0) return 0;
    return TickBound(std::ceil(TakeUpTicks(axis_, 4.0 * playSteps_, kTakeUpAccelShare))) + 1;
  }
  // Ticks the motor may trail its target by at the end of a move: a few
  // steps held back to keep the axis's shortest interval.
  int64_t TrailTicks() const { return 4 * minGap_; }

 private:
  int axis_ = 1;
  int dir_ = 1;
  int64_t minGap_ = 2;  // ticks from one step to the next at the least
  int32_t playSteps_ = 0;
  int32_t pos_ = 0;
  int32_t base_ = 0;
  int32_t lastPath_ = 0;
  int64_t since_ = 0;
  bool busy_ = false;       // a take-up is under way
  int32_t restTarget_ = 0;  // the motor's target while neither path nor take-up moves
  TPlayState play_;
  int64_t* sinceOut_ = nullptr;
  TPlayState* playOut_ = nullptr;
};

// Ticks a take-up of twice the play may need on any axis, and what a
// carried one still needs: the loops' bounds add them for every reversal
// they may meet.
inline int64_t TakeUpBound(const TAxisDrive (&drives)[3]) {
  int64_t worst = 0;
  for (const TAxisDrive& d : drives) worst = std::max(worst, d.WorstTakeUpTicks() + d.TrailTicks());
  return worst;
}

template <class Emitter>
void BeginDrives(TAxisDrive (&drives)[3], Emitter& e) {
  TStreamState& st = e.Stream();
  for (int i = 0; i < 3; ++i) {
    drives[i].Begin(i + 1, e.DirLine(i + 1), e.TakeUpSteps(i + 1), &st.SinceStep[i], &st.Play[i]);
  }
}


template <class Emitter>
TMoveOutcome EmitLine(const TArcTrackParam& m, const f3g& entryMmS, Emitter& e) {
  TMoveOutcome out;
  const int d = m.Dominant;
  const double distMm = std::fabs(m.Delta[d]);
  const double dirCos = distMm / m.Length;  // dominant speed per path speed
  const double dt = TickSeconds();

  // The path runs from the carry to the end of Delta (which includes it):
  // per axis, where it starts and its steps per mm of the dominant travel.
  // Per axis, in steps along the axis's own direction: where the path
  // starts and ends (exact, so that a take-up rounded together with it
  // rounds alike on both sides of a join), its bounds and its steps per mm
  // of the dominant travel.
  int32_t total[3];
  int sign[3];
  double startSteps[3];
  double endSteps[3];
  double lowSteps[3];
  double highSteps[3];
  double stepsPerDist[3];
  int32_t maxTotal = 0;
  // The carry tilts the path a little against Delta, by up to half a step
  // over the line; the planner kept every axis's limits on the travel from
  // the carry (LineAxisTravelMm), so the plan holds as it stands, and joined
  // pieces of one straight line run at one speed whatever each carries.
  for (int i = 0; i < 3; ++i) {
    const double spm = AxisStepsPerMm[i + 1];
    total[i] = std::abs(Round(m.Delta[i + 1] * spm));
    sign[i] = m.Delta[i + 1] < 0 ? -1 : 1;
    startSteps[i] = m.Carry[i + 1] * spm * sign[i];
    endSteps[i] = std::fabs(m.Delta[i + 1] * spm);
    lowSteps[i] = std::min(startSteps[i], endSteps[i]);
    highSteps[i] = std::max(startSteps[i], endSteps[i]);
    stepsPerDist[i] = (endSteps[i] - startSteps[i]) / distMm;
    maxTotal = std::max(maxTotal, total[i]);
  }
  double accel = LineDominantAccel(m);
  double vmax = m.AxisSpeed[d];

  f3g dir;
  for (int i = 1; i <= 3; ++i) dir[i] = m.Delta[i] / m.Length;
  double v0 = std::min(std::max(m.StartSpeed[d], 0.0), vmax);
  v0 = std::min(v0, EntryLimitMmS(entryMmS, dir) * dirCos);
  TAxisDrive drive[3];
  BeginDrives(drive, e);

  // The direction tick: the lines of every axis that moves point its way,
  // and no axis steps. A line is straight, so its reversals are all here.
  // From standstill the path waits for the take-up (nothing moves to be
  // frozen) and the take-up may use the axis's whole acceleration.
  e.BeginTick();
  for (int i = 0; i < 3; ++i) {
    drive[i].Idle();
    if (total[i] == 0) continue;
    if (sign[i] != drive[i].Side()) drive[i].Reverse(sign[i], v0 > 0.0 ? kTakeUpAccelShare : 1.0);
    drive[i].PointTo(sign[i], e);
  }
  e.EndTick();
  const bool takingUp = drive[0].TakingUp() || drive[1].TakingUp() || drive[2].TakingUp();
  bool holding = v0 == 0.0 && takingUp;
  // A straight path turns no axis round after its direction tick, so a
  // take-up runs while it moves only when one is under way now and the
  // path does not wait for it (a carried one, or a reversal at a joined
  // start). Then the path keeps the take-up's share until every motor has
  // caught up with its take-up; from there on, and from the start where
  // none rides, it has each axis's whole speed and acceleration. It starts
  // and ends at the planned junction speeds, within both.
  bool reserved = m.TakeUpReserve && takingUp && !holding;
  const double ve = std::min(std::max(m.EndSpeed[d], 0.0), vmax);
  const double freeAccel = m.TakeUpReserve ? LineDominantAccel(m, false) : accel;
  // The planned top speed (a short line's peak included) raised by what the
  // share took off the cruise: without play, the plan as it stands.
  const double freeVmax = m.TakeUpReserve ? vmax * (LinePathSpeedLimit(m, false) / LinePathSpeedLimit(m, true)) : vmax;
  if (!reserved) {
    accel = freeAccel;
    vmax = freeVmax;
  }
  double dv = accel * dt;
  const double vfloor = std::min(kFloorMmS, vmax);

  // Enough ticks to cover the distance at the floor speed, every step at the
  // slowest rate and the take-ups; the loop never needs them, but it can
  // never hang.
  const int64_t maxTicks =
      TickBound(distMm / (vfloor * dt)) + 2 * int64_t{maxTotal} + 2 * TakeUpBound(drive) + 16;
  double s = 0.0;
  double v = v0;
  bool braking = false;
  for (int64_t tick = 0;; ++tick) {
    if (e.Stopped()) {
      out.Stopped = true;
      break;
    }
    bool atEnd = false;
    if (holding) {
      holding = drive[0].TakingUp() || drive[1].TakingUp() || drive[2].TakingUp();
    } else {
      // Not once braking: a brake begun at the share ends as planned.
      if (reserved && !braking && drive[0].Settled() && drive[1].Settled() && drive[2].Settled()) {
        reserved = false;
        accel = freeAccel;
        vmax = freeVmax;
        dv = accel * dt;
      }
      // Brake where v^2 - ve^2 = 2a(D - s), looking one tick ahead at the
      // speed this tick would run at: a brake begun a tick late reaches the
      // end above the junction speed and stops there at once (up to a few
      // mm/s on a short line's peak).
      const double ahead = std::min(v + dv, vmax);
      if (!braking && ahead * ahead - ve * ve >= 2.0 * accel * (distMm - s - ahead * dt)) braking = true;
      v = braking ? std::max(v - dv, ve) : std::min(v + dv, vmax);
      if (v < vfloor) v = vfloor;
      s += v * dt;
      atEnd = s >= distMm;
      if (atEnd) s = distMm;
    }

    e.BeginTick();
    for (int i = 0; i < 3; ++i) {
      // An axis without a whole step to make stays on its start.
      double path = 0.0;
      if (total[i] != 0) path = atEnd ? endSteps[i] : std::clamp(startSteps[i] + s * stepsPerDist[i], lowSteps[i], highSteps[i]);
      drive[i].Tick(sign[i] * path, e);
    }
    e.EndTick();
    if (atEnd && drive[0].Reached(sign[0] * total[0], ve > 0.0) && drive[1].Reached(sign[1] * total[1], ve > 0.0) &&
        drive[2].Reached(sign[2] * total[2], ve > 0.0)) {
      break;
    }
    if (tick >= maxTicks) break;
  }

  out.Net = TPositionI{drive[0].Made(), drive[1].Made(), drive[2].Made()};
  for (int i = 0; i < 3; ++i) drive[i].Finish(sign[i] * total[i], out.Stopped);
  if (!out.Stopped && ve > 0.0) {
    const double pathMmS = v / dirCos;
    for (int i = 1; i <= 3; ++i) out.ExitVelocityMmS[i] = dir[i] * pathMmS;
  }
  return out;
}

// Lowest angular speed of an arc (rad/s): the line's floor speed on the
// axis that moves fastest per radian, Z of a steep helix included.
inline double ArcFloorRadS(const TArcTrackParam& m, const f3g& corr) {
  const double perRad = std::max({m.Radius + std::fabs(corr[1]) / m.Sweep, m.Radius + std::fabs(corr[2]) / m.Sweep,
                                  std::fabs(corr[3]) / m.Sweep});
  return kFloorMmS / perRad;
}

// honourStop: the replay that plans an arc runs to the end whatever happens.
template <class Emitter>
TMoveOutcome EmitArc(const TArcTrackParam& m, const f3g& entryMmS, Emitter& e, bool honourStop) {
  TMoveOutcome out;
  const double r = m.Radius;
  const double sweep = m.Sweep;
  const double sgn = m.Motion == 2 ? -1.0 : 1.0;
  const double dt = TickSeconds();
  const double alpha = m.AngAccel;
  const double dw = alpha * dt;
  const double wmax = m.MaxAngSpeed;
  const f3g corr = ArcCorrectionMm(m);
  const double wfloor = std::min(ArcFloorRadS(m, corr), wmax);
  const double thetaStart = m.ArcStartAngle;
  const double invSweep = 1.0 / sweep;

  // Path direction per radian at the start and at the end.
  auto tangent = [&](double theta) {
    return f3g{{-sgn * r * std::sin(theta) + corr[1] / sweep, sgn * r * std::cos(theta) + corr[2] / sweep,
                corr[3] / sweep}};
  };
  const f3g startTangent = tangent(thetaStart);
  double w0 = std::min(std::max(m.AngStartSpeed, 0.0), wmax);
  const double startTangentMm = F3gLength(startTangent);
  w0 = startTangentMm > 0.0 ? std::min(w0, EntryLimitMmS(entryMmS, startTangent) / startTangentMm) : 0.0;
  const double we = std::min(std::max(m.AngEndSpeed, 0.0), wmax);

  // Per axis, in steps from the move's start: where the path starts (the
  // carry) and ends, exact, and the whole steps it ends on.
  int32_t final[3];
  double startSteps[3];
  double endSteps[3];
  double spm[3];
  int32_t maxTotal = 0;
  for (int i = 0; i < 3; ++i) {
    spm[i] = AxisStepsPerMm[i + 1];
    endSteps[i] = (m.Delta[i + 1] + m.Carry[i + 1]) * spm[i];
    final[i] = Round(endSteps[i]);
    startSteps[i] = std::clamp(m.Carry[i + 1] * spm[i], -0.5, 0.5);
    maxTotal = std::max(maxTotal, std::abs(final[i]));
  }
  TAxisDrive drive[3];
  BeginDrives(drive, e);
  // From standstill, an axis that leaves the start at speed in the other
  // direction takes up its play first, the path waiting as a line's does;
  // an axis at a turning point of the arc starts at no speed and takes it up
  // on its way, like the turning points further on.
  bool holding = false;
  if (w0 == 0.0) {
    holding = drive[0].TakingUp() || drive[1].TakingUp() || drive[2].TakingUp();
    for (int i = 0; i < 3; ++i) {
      const int s = startTangent[i + 1] < 0.0 ? -1 : 1;
      if (std::fabs(startTangent[i + 1]) <= kTurningPointShare * startTangentMm || s == drive[i].Side()) continue;
      drive[i].Reverse(s, 1.0);
      holding = holding || drive[i].TakingUp();
    }
  }
  // Z of a flat arc never moves: its drive only idles (the common case,
  // and the loop is hot).
  const bool zMoves = final[2] != 0 || corr[3] != 0.0;
  // The path starts where the previous move left the machine between two
  // steps (the carry, under half a step), not on the step it made: a joined
  // arc then keeps the step rhythm of the move before. Spread along the sweep
  // instead, the carry shifted the rhythm at the join by up to half a step,
  // a step too many in a few milliseconds of an axis at its speed limit.
  const double offX = m.Carry[1] - m.StartVec[1];
  const double offY = m.Carry[2] - m.StartVec[2];
  const double offZ = m.Carry[3];

  // Ticks for the sweep at the floor speed plus every step at the slowest
  // rate, with room for the reversals of a circle's extremes and their
  // take-ups.
  const int64_t maxTicks =
      TickBound(sweep / (wfloor * dt)) + 4 * int64_t{maxTotal} + 8 * TakeUpBound(drive) + 64;
  double phi = 0.0;
  double w = w0;
  bool braking = false;
  for (int64_t tick = 0;; ++tick) {
    if (honourStop && e.Stopped()) {
      out.Stopped = true;
      break;
    }
    if (holding) holding = drive[0].TakingUp() || drive[1].TakingUp() || drive[2].TakingUp();
    if (!holding) {
      const double ahead = std::min(w + dw, wmax);  // as a line looks ahead
      if (!braking && ahead * ahead - we * we >= 2.0 * alpha * (sweep - phi - ahead * dt)) braking = true;
      w = braking ? std::max(w - dw, we) : std::min(w + dw, wmax);
      if (w < wfloor) w = wfloor;
      phi += w * dt;
    }
    const bool atEnd = phi >= sweep;
    if (atEnd) phi = sweep;

    double target[3];
    if (atEnd) {
      target[0] = endSteps[0];
      target[1] = endSteps[1];
      target[2] = zMoves ? endSteps[2] : 0.0;
    } else if (phi == 0.0) {
      target[0] = startSteps[0];
      target[1] = startSteps[1];
      target[2] = zMoves ? startSteps[2] : 0.0;
    } else {
      const double theta = thetaStart + sgn * phi;
      const double frac = phi * invSweep;
      target[0] = spm[0] * (r * std::cos(theta) + offX + frac * corr[1]);
      target[1] = spm[1] * (r * std::sin(theta) + offY + frac * corr[2]);
      target[2] = zMoves ? spm[2] * (offZ + frac * corr[3]) : 0.0;
    }

    e.BeginTick();
    drive[0].Tick(target[0], e);
    drive[1].Tick(target[1], e);
    if (zMoves || drive[2].TakingUp()) {
      drive[2].Tick(target[2], e);
    } else {
      drive[2].Idle();
    }
    e.EndTick();
    if (atEnd && drive[0].Reached(final[0], we > 0.0) && drive[1].Reached(final[1], we > 0.0) &&
        drive[2].Reached(final[2], we > 0.0)) {
      break;
    }
    if (tick >= maxTicks) break;
  }

  out.Net = TPositionI{drive[0].Made(), drive[1].Made(), drive[2].Made()};
  for (int i = 0; i < 3; ++i) drive[i].Finish(final[i], out.Stopped);
  if (!out.Stopped && we > 0.0) {
    const f3g endTangent = tangent(thetaStart + sgn * sweep);
    for (int i = 1; i <= 3; ++i) out.ExitVelocityMmS[i] = endTangent[i] * w;
  }
  return out;
}

// Counts steps and nothing else: the replay that plans an arc. It takes up
// no play, so its net steps are the arc's own.
struct TCountingEmitter {
  TStreamState state;
  int dirs[3] = {1, 1, 1};
  void BeginTick() {}
  void Step(int) {}
  int DirLine(int axis) const { return dirs[axis - 1]; }
  void SetDir(int axis, int sign) { dirs[axis - 1] = sign; }
  int32_t TakeUpSteps(int) const { return 0; }
  TStreamState& Stream() { return state; }
  void EndTick() {}
  bool Stopped() const { return false; }
};

}  // namespace cnc::pulse_detail
