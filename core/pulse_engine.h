// The tick loops of pulse generation, written once for every sink of port
// bytes: the packet ring (pulses.cpp), the counting replay that plans an arc,
// and the sinks of tests and benchmarks.
//
// A sink (Emitter) offers:
//   void BeginTick();                 every step line idle
//   void Step(int axis);              axis 1..3 steps in this tick
//   bool SetDirections(const f3g&);   direction lines from the signs; true when
//   bool SetDir(int axis, double);    a reversal emitted backlash ticks
//   void EndTick();                   the tick's byte goes out
//   bool Stopped() const;             StopFlag, for sinks that honour it
//
// Invariants of every loop:
//   - an axis steps at most once per tick and never in two consecutive ticks
//     (the step line is idle for at least one tick between two pulses);
//   - the speed changes by at most one tick's worth of acceleration per tick,
//     and a move never starts faster than the previous one ended, nor in a
//     direction that reverses it;
//   - a move that runs to its end has made exactly Round((Delta + Carry) *
//     stepsPerMm) steps per axis;
//   - every loop is bounded, whatever the figures.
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
  TPositionI Net;       // steps made per axis, signed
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

// What the circle alone misses of an arc's target: the end point off the
// circle, the carried remainder and the Z of a helix (mm per axis).
inline f3g ArcCorrectionMm(const TArcTrackParam& m) {
  const double sgn = m.Motion == 2 ? -1.0 : 1.0;
  const double thetaEnd = m.ArcStartAngle + sgn * m.Sweep;
  f3g c;
  c[1] = m.Delta[1] + m.Carry[1] - (m.Radius * std::cos(thetaEnd) - m.StartVec[1]);
  c[2] = m.Delta[2] + m.Carry[2] - (m.Radius * std::sin(thetaEnd) - m.StartVec[2]);
  c[3] = m.Delta[3] + m.Carry[3];
  return c;
}

template <class Emitter>
TMoveOutcome EmitLine(const TArcTrackParam& m, const f3g& entryMmS, Emitter& e) {
  TMoveOutcome out;
  const int d = m.Dominant;
  const double distMm = std::fabs(m.Delta[d]);
  const double dirCos = distMm / m.Length;  // dominant speed per path speed
  const double dt = TickSeconds();
  const double accel = LineDominantAccel(m);
  const double dv = accel * dt;
  const double vmax = m.AxisSpeed[d];
  const double vfloor = std::min(kFloorMmS, vmax);

  f3g dir;
  for (int i = 1; i <= 3; ++i) dir[i] = m.Delta[i] / m.Length;
  double v0 = std::min(std::max(m.StartSpeed[d], 0.0), vmax);
  v0 = std::min(v0, EntryLimitMmS(entryMmS, dir) * dirCos);
  const double ve = std::min(std::max(m.EndSpeed[d], 0.0), vmax);

  int32_t total[3];
  int32_t made[3] = {0, 0, 0};
  double stepsPerDist[3];
  int64_t lastStep[3] = {-2, -2, -2};
  int32_t maxTotal = 0;
  for (int i = 0; i < 3; ++i) {
    total[i] = std::abs(Round(m.Delta[i + 1] * AxisStepsPerMm[i + 1]));
    stepsPerDist[i] = m.Ratio[i + 1] * AxisStepsPerMm[i + 1];
    maxTotal = std::max(maxTotal, total[i]);
  }

  // The direction tick: new direction lines (after any backlash) and no step.
  e.BeginTick();
  if (e.SetDirections(m.Delta)) v0 = 0.0;  // the backlash stopped the machine
  e.EndTick();

  // Enough ticks to cover the distance at the floor speed and every step at
  // the slowest rate; the loop never needs them, but it can never hang.
  const int64_t maxTicks = TickBound(distMm / (vfloor * dt)) + 2 * int64_t{maxTotal} + 16;
  double s = 0.0;
  double v = v0;
  bool braking = false;
  for (int64_t tick = 0;; ++tick) {
    if (e.Stopped()) {
      out.Stopped = true;
      break;
    }
    // Brake where v^2 - ve^2 = 2a(D - s): the move ends at its junction speed.
    if (!braking && v * v - ve * ve >= 2.0 * accel * (distMm - s)) braking = true;
    v = braking ? std::max(v - dv, ve) : std::min(v + dv, vmax);
    if (v < vfloor) v = vfloor;
    s += v * dt;
    const bool atEnd = s >= distMm;
    if (atEnd) s = distMm;

    e.BeginTick();
    bool done = true;
    for (int i = 0; i < 3; ++i) {
      if (made[i] >= total[i]) continue;
      const int32_t target = atEnd ? total[i] : std::min(RoundFast(s * stepsPerDist[i]), total[i]);
      if (target > made[i] && tick - lastStep[i] >= 2) {
        e.Step(i + 1);
        ++made[i];
        lastStep[i] = tick;
      }
      if (made[i] < total[i]) done = false;
    }
    e.EndTick();
    if ((atEnd && done) || tick >= maxTicks) break;
  }

  out.Net = TPositionI{m.Delta[1] < 0 ? -made[0] : made[0], m.Delta[2] < 0 ? -made[1] : made[1],
                       m.Delta[3] < 0 ? -made[2] : made[2]};
  if (!out.Stopped && ve > 0.0) {
    const double pathMmS = v / dirCos;
    for (int i = 1; i <= 3; ++i) out.ExitVelocityMmS[i] = dir[i] * pathMmS;
  }
  return out;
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
  const double wfloor = std::min(kFloorMmS / r, wmax);
  const f3g corr = ArcCorrectionMm(m);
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

  int32_t final[3];
  int32_t pos[3] = {0, 0, 0};
  int64_t lastStep[3] = {-2, -2, -2};
  double spm[3];
  int32_t maxTotal = 0;
  for (int i = 0; i < 3; ++i) {
    spm[i] = AxisStepsPerMm[i + 1];
    final[i] = Round((m.Delta[i + 1] + m.Carry[i + 1]) * spm[i]);
    maxTotal = std::max(maxTotal, std::abs(final[i]));
  }
  const double svx = m.StartVec[1];
  const double svy = m.StartVec[2];

  // Ticks for the sweep at the floor speed plus every step at the slowest
  // rate, with room for the reversals of a circle's extremes.
  const int64_t maxTicks = TickBound(sweep / (wfloor * dt)) + 4 * int64_t{maxTotal} + 64;
  double phi = 0.0;
  double w = w0;
  bool braking = false;
  for (int64_t tick = 0;; ++tick) {
    if (honourStop && e.Stopped()) {
      out.Stopped = true;
      break;
    }
    if (!braking && w * w - we * we >= 2.0 * alpha * (sweep - phi)) braking = true;
    w = braking ? std::max(w - dw, we) : std::min(w + dw, wmax);
    if (w < wfloor) w = wfloor;
    phi += w * dt;
    const bool atEnd = phi >= sweep;
    if (atEnd) phi = sweep;

    int32_t target[3];
    if (atEnd) {
      target[0] = final[0];
      target[1] = final[1];
      target[2] = final[2];
    } else {
      const double theta = thetaStart + sgn * phi;
      const double frac = phi * invSweep;
      target[0] = RoundFast(spm[0] * (r * std::cos(theta) - svx + frac * corr[1]));
      target[1] = RoundFast(spm[1] * (r * std::sin(theta) - svy + frac * corr[2]));
      target[2] = RoundFast(spm[2] * (frac * corr[3]));
    }

    e.BeginTick();
    int stepDir[3] = {0, 0, 0};
    // Directions first, so that backlash ticks never carry another axis's step.
    for (int i = 0; i < 3; ++i) {
      if (target[i] != pos[i] && tick - lastStep[i] >= 2) {
        stepDir[i] = target[i] > pos[i] ? 1 : -1;
        e.SetDir(i + 1, stepDir[i]);
      }
    }
    bool done = true;
    for (int i = 0; i < 3; ++i) {
      if (stepDir[i] != 0) {
        e.Step(i + 1);
        pos[i] += stepDir[i];
        lastStep[i] = tick;
      }
      if (pos[i] != final[i]) done = false;
    }
    e.EndTick();
    if ((atEnd && done) || tick >= maxTicks) break;
  }

  out.Net = TPositionI{pos[0], pos[1], pos[2]};
  if (!out.Stopped && we > 0.0) {
    const f3g endTangent = tangent(thetaStart + sgn * sweep);
    for (int i = 1; i <= 3; ++i) out.ExitVelocityMmS[i] = endTangent[i] * w;
  }
  return out;
}

// Counts steps and nothing else: the replay that plans an arc.
struct TCountingEmitter {
  void BeginTick() {}
  void Step(int) {}
  bool SetDirections(const f3g&) { return false; }
  bool SetDir(int, double) { return false; }
  void EndTick() {}
  bool Stopped() const { return false; }
};

}  // namespace cnc::pulse_detail
