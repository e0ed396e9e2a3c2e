#include "planner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "commonfuncs.h"
#include "geometry.h"
#include "numtext.h"
#include "pulse_engine.h"

namespace cnc {

TExecutorState ExecutorState;

namespace {

// The centripetal acceleration an arc is planned for never exceeds this,
// whatever the axes allow (mm/s^2).
constexpr double kArcAccelCeilingMmS2 = 100000.0;
// Share of an axis's acceleration an arc gives its centripetal part, and
// the same share its ramps: 1/sqrt(2) each.
constexpr double kArcAccelShare = 0.70710678118654752;
// Below this radius (mm) a junction leaves an arc's speeds alone: the
// angular speed would be meaningless.
constexpr double kJunctionMinRadiusMm = 0.001;

bool Finite(const f3g& v) {
  return std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

// Whole steps of a delta per axis, rounded as everywhere (halves to even).
std::array<int32_t, 3> WholeSteps(const f3g& deltaMm) {
  std::array<int32_t, 3> n{};
  for (int i = 1; i <= 3; ++i) n[static_cast<size_t>(i - 1)] = Round(deltaMm[i] * AxisStepsPerMm[i]);
  return n;
}

// Every axis's whole steps of a delta fit the 32-bit step counts; beyond
// that Round saturates and the steps booked would not be the steps made.
bool StepsFit(const f3g& deltaMm) {
  int32_t n = 0;
  for (int i = 1; i <= 3; ++i) {
    if (!RoundChecked(deltaMm[i] * AxisStepsPerMm[i], n)) return false;
  }
  return true;
}

bool AllZero(const std::array<int32_t, 3>& n) { return n[0] == 0 && n[1] == 0 && n[2] == 0; }

f3g Remainder(const f3g& deltaMm, const std::array<int32_t, 3>& steps) {
  f3g r;
  for (int i = 1; i <= 3; ++i) r[i] = deltaMm[i] - steps[static_cast<size_t>(i - 1)] / AxisStepsPerMm[i];
  return r;
}

// "x=0.0012": the residue in fixed notation with four decimals.
std::string ResidueText(const char* prefix, double mm) { return prefix + numtext::FormatFixed(mm, 4); }

void ShowResidues(const char* x, const char* y, const char* z) {
  if (!Hooks.ShowStepResidue.Bound()) return;
  Hooks.ShowStepResidue(1, ResidueText(x, StepResidual[1]));
  Hooks.ShowStepResidue(2, ResidueText(y, StepResidual[2]));
  Hooks.ShowStepResidue(3, ResidueText(z, StepResidual[3]));
}

// A refusal names its reason in the record; the caller sees false.
bool Refuse(TArcTrackParam& m, TMoveRefusal why) {
  m.Refused = why;
  return false;
}

double NonNegative(double v) { return (v > 0.0 && std::isfinite(v)) ? v : 0.0; }

}  // namespace

void LoadPlannerTables(const TUst& ust) {
  AxisStepsPerMm = f3g{{ust.StepsPerMm.X, ust.StepsPerMm.Y, ust.StepsPerMm.Z}};
  AxisAccel = f3g{{std::max(ust.Accel.X, 1.0), std::max(ust.Accel.Y, 1.0), std::max(ust.Accel.Z, 1.0)}};
  AxisRapidSpeed = f3g{{ust.MaxFeed.X / 60.0, ust.MaxFeed.Y / 60.0, ust.MaxFeed.Z / 60.0}};
  const double play[3] = {ust.Backlash.X, ust.Backlash.Y, ust.Backlash.Z};
  for (int i = 1; i <= 3; ++i) AxisBacklashSteps[i] = std::max<double>(Round(play[i - 1]), 0.0);
}

void InitArcTrackParam(TArcTrackParam& m) { m = TArcTrackParam{}; }

bool MotionTablesValid() {
  if (TickUs == 0) return false;
  for (int i = 1; i <= 3; ++i) {
    if (!(AxisStepsPerMm[i] > 0.0) || !std::isfinite(AxisStepsPerMm[i])) return false;
    if (!(AxisAccel[i] > 0.0) || !std::isfinite(AxisAccel[i])) return false;
    if (!(AxisRapidSpeed[i] > 0.0) || !std::isfinite(AxisRapidSpeed[i])) return false;
  }
  return true;
}

double TickSeconds() { return TickUs * 1e-6; }

double AxisSpeedLimit(int axis) {
  const double tickCapMmS = kMaxStepsPerTick / (TickSeconds() * AxisStepsPerMm[axis]);
  return std::min(AxisRapidSpeed[axis], tickCapMmS);
}

double ArcAxisAccel(int axis) {
  return AxisBacklashSteps[axis] > 0.0 ? AxisAccel[axis] * (1.0 - pulse_detail::kTakeUpAccelShare) : AxisAccel[axis];
}

namespace {

double AxisAccelFor(bool reserve, int axis) { return reserve ? ArcAxisAccel(axis) : AxisAccel[axis]; }

double AxisSpeedLimitFor(bool reserve, int axis) {
  const bool share = reserve && AxisBacklashSteps[axis] > 0.0;
  return (share ? 1.0 - pulse_detail::kTakeUpRateShare : 1.0) * AxisSpeedLimit(axis);
}

}  // namespace

double MoveAxisAccel(const TArcTrackParam& m, int axis) { return AxisAccelFor(m.TakeUpReserve, axis); }

double MoveAxisSpeedLimit(const TArcTrackParam& m, int axis) { return AxisSpeedLimitFor(m.TakeUpReserve, axis); }

double LineDominantAccel(const TArcTrackParam& m) { return LineDominantAccel(m, m.TakeUpReserve); }

double LineAxisTravelMm(const TArcTrackParam& m, int axis) {
  if (Round(m.Delta[axis] * AxisStepsPerMm[axis]) == 0) return std::fabs(m.Delta[axis]);
  return std::fabs(m.Delta[axis] - m.Carry[axis]);
}

double LineDominantAccel(const TArcTrackParam& m, bool reserve) {
  // Per mm of the dominant axis's Delta each motor travels its own travel:
  // the dominant one too, which the carry makes up to half a step longer
  // or shorter than its Delta.
  const double dominantMm = std::fabs(m.Delta[m.Dominant]);
  double a = std::numeric_limits<double>::infinity();
  for (int i = 1; i <= 3; ++i) {
    const double travelMm = LineAxisTravelMm(m, i);
    if (travelMm > 0.0) a = std::min(a, AxisAccelFor(reserve, i) * dominantMm / travelMm);
  }
  return std::isfinite(a) ? a : AxisAccelFor(reserve, m.Dominant);
}

double LinePathSpeedLimit(const TArcTrackParam& m, bool reserve) {
  double pathMmS = m.Motion == 1 ? m.Feed : AxisRapidSpeed[m.Dominant];
  for (int i = 1; i <= 3; ++i) {
    const double travelMm = LineAxisTravelMm(m, i);
    if (travelMm > 0.0) pathMmS = std::min(pathMmS, AxisSpeedLimitFor(reserve, i) / (travelMm / m.Length));
  }
  return pathMmS;
}

bool PlanMove(TArcTrackParam& m) {
  if (m.Motion == 0 || m.Motion == 1) {
    const f3g carry = StepResidual;
    const f3g delta = m.Delta;
    for (int i = 1; i <= 3; ++i) m.Delta[i] += carry[i];
    StepResidual = f3g{};
    m.Carry = carry;
    // A junction may join a feed line to the move before it, and a take-up
    // then runs while its path moves (a rapid always starts from
    // standstill, where the path waits for the take-up).
    m.TakeUpReserve = m.Motion == 1;
    if (PlanLine(m)) return true;
    m.Carry = f3g{};
    // Refused: nothing moves, so nothing of the carry is used up.
    m.Delta = delta;
    StepResidual = carry;
    return false;
  }
  if (m.Motion == 2 || m.Motion == 3) return PlanArc(m);
  return true;
}

bool PlanLine(TArcTrackParam& m) {
  m.Planned = false;
  m.Refused = TMoveRefusal::None;
  if (m.Motion != 0 && m.Motion != 1) return false;
  if (!MotionTablesValid()) return Refuse(m, TMoveRefusal::NoMotionTables);
  if (!Finite(m.Delta)) return Refuse(m, TMoveRefusal::NotFinite);
  if (!StepsFit(m.Delta)) return Refuse(m, TMoveRefusal::TooManySteps);

  m.Length = F3gLength(m.Delta);
  if (!std::isfinite(m.Length)) return Refuse(m, TMoveRefusal::NotFinite);
  const std::array<int32_t, 3> steps = WholeSteps(m.Delta);
  if (AllZero(steps)) {
    // No axis has a whole step to make: carry the whole delta so that the
    // next move makes it.
    StepResidual = m.Delta;
    return true;
  }
  if (m.Motion == 1 && !(m.Feed > 0.0 && std::isfinite(m.Feed))) return Refuse(m, TMoveRefusal::NoFeed);

  StepResidual = Remainder(m.Delta, steps);
  ShowResidues("x=", "y=", "z=");

  if (m.Delta[1] != 0.0 || m.Delta[2] != 0.0) {
    m.StartAngle = VectorAngle(m.Delta[1], m.Delta[2]);
    m.EndAngle = m.StartAngle;
  }
  m.Dominant = 1;
  for (int i = 2; i <= 3; ++i) {
    if (std::fabs(m.Delta[i]) > std::fabs(m.Delta[m.Dominant])) m.Dominant = i;
  }
  const int d = m.Dominant;

  // Path speed and path acceleration that keep every axis within its limits.
  double pathMmS = LinePathSpeedLimit(m, m.TakeUpReserve);
  const double pathAccelMmS2 = LineDominantAccel(m) * m.Length / std::fabs(m.Delta[d]);
  for (int i = 1; i <= 3; ++i) {
    m.AxisSpeed[i] = std::fabs(pathMmS * m.Delta[i] / m.Length);
    m.RampDist[i] = m.Delta[i] != 0.0 ? RampDistance(m.AxisSpeed[i], AxisAccel[i]) : 0.0;
  }
  // Too short to reach the speed: the peak of a triangle profile, from which
  // the move can also stop within its own length.
  if (m.Length <= RampDistance(pathMmS, pathAccelMmS2)) {
    pathMmS = std::sqrt(m.Length * pathAccelMmS2);
    for (int i = 1; i <= 3; ++i) m.AxisSpeed[i] = std::fabs(pathMmS * m.Delta[i] / m.Length);
  }
  for (int i = 1; i <= 3; ++i) m.Ratio[i] = std::fabs(m.Delta[i] / m.Delta[d]);
  m.PathSpeed = m.AxisSpeed[d] * m.Length / m.Delta[d];
  m.Planned = true;
  return true;
}

bool PlanArc(TArcTrackParam& m) {
  m.Planned = false;
  m.Refused = TMoveRefusal::None;
  if (m.Motion != 2 && m.Motion != 3) return false;
  if (!MotionTablesValid()) return Refuse(m, TMoveRefusal::NoMotionTables);
  if (!Finite(m.Delta) || !Finite(m.IJK)) return Refuse(m, TMoveRefusal::NotFinite);

  const f3g carry = StepResidual;
  f3g total;
  for (int i = 1; i <= 3; ++i) total[i] = m.Delta[i] + carry[i];
  m.Radius = std::sqrt(m.IJK[1] * m.IJK[1] + m.IJK[2] * m.IJK[2]);
  // The step positions on the way span the circle's diameter.
  const double diameterMm = 2.0 * m.Radius;
  if (!StepsFit(total) || !StepsFit(f3g{{diameterMm, diameterMm, 0.0}})) {
    return Refuse(m, TMoveRefusal::TooManySteps);
  }
  // No whole step at the end, and a circle too small to reach one on the
  // way (a full circle ends where it starts, but moves).
  const double spmXY = std::max(AxisStepsPerMm[1], AxisStepsPerMm[2]);
  if (AllZero(WholeSteps(total)) && m.Radius * spmXY < 0.5) {
    StepResidual = total;
    return true;
  }
  // An arc without a centre has no path to follow: refused, not guessed.
  if (!(m.Radius > 0.0)) return Refuse(m, TMoveRefusal::NoArcCentre);
  if (!(m.Feed > 0.0 && std::isfinite(m.Feed))) return Refuse(m, TMoveRefusal::NoFeed);

  const double r = m.Radius;
  m.StartVec[1] = -m.IJK[1];
  m.StartVec[2] = -m.IJK[2];
  m.EndVec[1] = m.StartVec[1] + m.Delta[1];
  m.EndVec[2] = m.StartVec[2] + m.Delta[2];

  // The centripetal and the tangential acceleration are at right angles:
  // each gets amin / sqrt(2), so that together they stay within amin on any
  // axis, also while an arc at its centripetal limit ramps.
  const double aminMmS2 = MinOf3(kArcAccelCeilingMmS2, ArcAxisAccel(1), ArcAxisAccel(2)) * kArcAccelShare;
  m.AngAccel = aminMmS2 / r;
  m.PathSpeed = std::min(std::sqrt(aminMmS2 * r), m.Feed);
  m.MaxAngSpeed = m.PathSpeed / r;

  m.ArcStartAngle = AngleFromCos(m.StartVec[1], m.StartVec[2], r);
  m.StartAngle = ArcTangentAngle(m.ArcStartAngle, m.Motion);
  m.ArcEndAngle = AngleFromCos(m.EndVec[1], m.EndVec[2], r);
  m.EndAngle = ArcTangentAngle(m.ArcEndAngle, m.Motion);
  double sweep = m.Motion == 2 ? m.ArcStartAngle - m.ArcEndAngle : m.ArcEndAngle - m.ArcStartAngle;
  if (sweep <= 0.0) sweep += kTwoPi;
  m.Sweep = sweep;
  m.Carry = carry;
  m.TakeUpReserve = true;

  // What the circle alone misses of the target (an end point off the circle,
  // the carry, the Z of a helix) is spread evenly along the sweep, so each
  // axis runs at up to omega * (circle part + correction / sweep).
  const f3g corr = pulse_detail::ArcCorrectionMm(m);
  double omegaCap = m.MaxAngSpeed;
  double alphaCap = m.AngAccel;
  for (int i = 1; i <= 3; ++i) {
    const double leverMm = (i < 3 ? r : 0.0) + std::fabs(corr[i]) / sweep;
    if (leverMm <= 0.0) continue;
    const double speedShare = AxisBacklashSteps[i] > 0.0 ? 1.0 - pulse_detail::kTakeUpRateShare : 1.0;
    omegaCap = std::min(omegaCap, speedShare * AxisSpeedLimit(i) / leverMm);
    alphaCap = std::min(alphaCap, kArcAccelShare * ArcAxisAccel(i) / leverMm);
  }
  // An axis with play turns round every half turn at most; its take-up
  // must be over before the next turning point, or a tiny circle would have
  // its motor swing the play faster than the axis can.
  for (int i = 1; i <= 2; ++i) {
    if (AxisBacklashSteps[i] <= 0.0) continue;
    const double takeUpS = pulse_detail::TakeUpTicks(i, AxisBacklashSteps[i], pulse_detail::kTakeUpAccelShare) * TickSeconds();
    omegaCap = std::min(omegaCap, kPi / takeUpS);
  }
  m.AngAccel = alphaCap;
  // The triangle peak of the sweep, and never above the programmed feed.
  m.MaxAngSpeed = std::min(omegaCap, std::sqrt(m.AngAccel * sweep));
  m.PathSpeed = m.MaxAngSpeed * r;
  m.Planned = true;

  // The stepping ends exactly on the whole steps of the total (the counting
  // replay, SimulateArcSteps, shows the same), so they are booked without
  // replaying a possibly long arc here, ahead of a queue of only 130 ms.
  StepResidual = Remainder(total, WholeSteps(total));
  ShowResidues("RX=", "Ry=", "z=");
  return true;
}

void SetMoveSpeeds(TArcTrackParam& m, double startPathMmS, double endPathMmS) {
  if (!m.Planned) return;
  const double startMmS = NonNegative(startPathMmS);
  const double endMmS = NonNegative(endPathMmS);
  if (m.Motion == 1) {
    if (m.Ratio[1] == 0.0 && m.Ratio[2] == 0.0) return;
    const int d = m.Dominant;
    // Path speed to the dominant axis's speed, which is what the pulse loop
    // integrates.
    const double pathMmS = std::fabs(m.PathSpeed);
    const double dirCos = m.AxisSpeed[d] / pathMmS;
    m.StartSpeed[d] = std::min(startMmS, pathMmS) * dirCos;
    m.EndSpeed[d] = std::min(endMmS, pathMmS) * dirCos;
  } else if (m.Motion == 2 || m.Motion == 3) {
    if (m.Radius < kJunctionMinRadiusMm) return;
    m.AngStartSpeed = std::min(startMmS / m.Radius, m.MaxAngSpeed);
    m.AngEndSpeed = std::min(endMmS / m.Radius, m.MaxAngSpeed);
  }
}

}  // namespace cnc
