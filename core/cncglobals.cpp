#include "cncglobals.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace cnc {

TUst Ust;
TPosition CurPos;
TPositionI PosSteps;
bool StopFlag = false;
std::atomic<bool> HoldFlag{false};
std::atomic<bool> Connected{false};
uint16_t TickUs = 32;
uint16_t TickWord = 64;
TGCommand CurrentCmd;
std::vector<std::string> ProgramLines;
std::array<double, kToolCount> ToolRadius{};
TProgramBox ProgramBox;
std::array<TPosition, 4> FixPoints{};
TPosition PreviewScale;
int32_t PanX = 0;
int32_t PanY = 0;
int32_t DisplayDigits = 3;
TRect PreviewRect{0, 0, 2000, 2000};
TRect WorkRect;
TRect MapRect;
TCoreProfile CoreProfile = cpController;
THostHooks Hooks;

void ResetCoreGlobals() {
  Ust = TUst{};
  CurPos = TPosition{};
  PosSteps = TPositionI{};
  StopFlag = false;
  HoldFlag = false;
  Connected = false;
  TickUs = 32;
  TickWord = 64;
  CurrentCmd = TGCommand{};
  ProgramLines.clear();
  ToolRadius.fill(0.0);
  ProgramBox = TProgramBox{};
  FixPoints.fill(TPosition{});
  PreviewScale = TPosition{};
  PanX = 0;
  PanY = 0;
  DisplayDigits = 3;
  PreviewRect = TRect{0, 0, 2000, 2000};
  WorkRect = TRect{};
  MapRect = TRect{};
  CoreProfile = cpController;
  Hooks = THostHooks{};
}

namespace {
// Ties to even, whatever rounding mode the process happens to be in.
double RoundHalfEven(double x) {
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
  const double r = RoundHalfEven(x);
  if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return false;
  }
  out = static_cast<int32_t>(r);
  return true;
}

int32_t Round(double x) {
  if (std::isnan(x)) return 0;
  int32_t out = 0;
  if (RoundChecked(x, out)) return out;
  return x < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

TPosition MakePos(double x, double y, double z) { return TPosition{x, y, z}; }
TPositionI MakePosI(int32_t x, int32_t y, int32_t z) { return TPositionI{x, y, z}; }
TPosition PosCopy(const TPosition& p) { return p; }
TPosition PosAdd(const TPosition& a, const TPosition& b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z};
}
TPosition PosSub(const TPosition& a, const TPosition& b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}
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
  auto atLeastOne = [](double d) { return d < 1.0 ? 1.0 : d; };
  return {s.X / atLeastOne(divisor.X), s.Y / atLeastOne(divisor.Y), s.Z / atLeastOne(divisor.Z)};
}

}  // namespace cnc
