/*
 * Holds the core's global state objects, a reset that returns all of them to their starting
 * values, and rounding and per-axis position arithmetic. Rounding always ties to even, whatever
 * the process's rounding mode. RoundChecked reports NaN or out-of-range input as failure, while
 * Round turns those into 0 or the int32 limit. Steps come from multiplying a position by per-axis
 * factors and rounding.
 */
#include "cncglobals.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "board.h"
#include "jog.h"
#include "planner.h"
#include "portring.h"
#include "pulses.h"
#include "spindle.h"
#include "usblink.h"

namespace cnc {

TMachineSettings MachineSettings;
TMotionState MotionState;
TWorkerFlags WorkerFlags;
TProgramState ProgramState;
TViewState ViewState;
THostState HostState;

void ResetCoreGlobals() {
  USBClose();
  {
    // Lock order: link, then ring.
    TLinkGuard link;
    LinkState.Reset();
    TRingGuard ring;
    RingState.Reset();
  }
  StatusBlock.Reset();
  WorkerFlags.Reset();
  MachineSettings.Reset();
  MotionState.Reset();
  ProgramState.Reset();
  ViewState.Reset();
  HostState.Reset();
  SpindleFrames.Reset();
  JogState.Reset();
  PulseState.Reset();
  ExecutorState.Reset();
}

namespace {
// Ties to even, whatever rounding mode the process happens to be in.
double RoundHalfEven(double x) {
  // The caller's rounding mode is put back afterwards, so callers see no change in floating-point
  // state.
  const int saved = std::fegetround();
  if (saved == FE_TONEAREST) return std::nearbyint(x);
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(x);
  std::fesetround(saved);
  return r;
}
}  // namespace

bool RoundChecked(double x, int32_t& out) {
  if (std::isnan(x)) return false;
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
  const double r = RoundHalfEven(x);
  if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<int32_t>::max())) {
    // On failure out keeps whatever value it had.
    return false;
  }
  out = static_cast<int32_t>(r);
  return true;
}

int32_t Round(double x) {
  if (std::isnan(x)) return 0;
  int32_t out = 0;
  if (RoundChecked(x, out)) return out;
  // Out-of-range input saturates: 3e9 gives 2147483647 and -3e9 gives -2147483648.
  return x < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

TPosition MakePos(double x, double y, double z) { return TPosition{x, y, z}; }
TPositionI MakePosI(int32_t x, int32_t y, int32_t z) { return TPositionI{x, y, z}; }
TPosition PosCopy(const TPosition& p) { return p; }
TPosition PosMul(const TPosition& a, const TPosition& b) {
  return {a.X * b.X, a.Y * b.Y, a.Z * b.Z};
}
TPosition PosScale(const TPosition& a, double k) { return {a.X * k, a.Y * k, a.Z * k}; }
double PosLength(const TPosition& p) { return std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z); }
double F3gLength(const f3g& v) { return std::sqrt(v[1] * v[1] + v[2] * v[2] + v[3] * v[3]); }
TPositionI PosRound(const TPosition& p) { return {Round(p.X), Round(p.Y), Round(p.Z)}; }
TPositionI PosToSteps(const TPosition& p, const TPosition& factor) {
  return PosRound(PosMul(p, factor));
}
TPosition StepsToPos(const TPositionI& s, const TPosition& divisor) {
  // A divisor below 1, including 0 or a negative one, counts as 1, so 500 steps over a divisor of
  // 0 gives 500.
  auto atLeastOne = [](double d) { return d < 1.0 ? 1.0 : d; };
  return {s.X / atLeastOne(divisor.X), s.Y / atLeastOne(divisor.Y), s.Z / atLeastOne(divisor.Z)};
}

}  // namespace cnc
