/*
 * Checks the shared vocabulary of the core by example: the rounding rules, the step and millimetre
 * conversions, a value-initialised block, host hooks before and after binding, the start values
 * after a reset, and the angle helpers of geometry.h. Table-driven tests stream each input into
 * their failing expectations, so a bad case names itself.
 */
#include "cncglobals.h"
#include "geometry.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace cnc {
namespace {

// Halves go to the even neighbour in both signs. 1e300 and infinity saturate at the int32 limits,
// NaN gives 0, and 2147483647.4 still rounds into range.
TEST(Round, HalvesGoToEvenAndResultFits32Bits) {
  struct Case { double in; int32_t out; };
  const Case cases[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {-0.5, 0},
      {2.4999999, 2}, {1e300, std::numeric_limits<int32_t>::max()},
      {-1e300, std::numeric_limits<int32_t>::min()},
      {INFINITY, std::numeric_limits<int32_t>::max()},
      {std::nan(""), 0},
      {2147483647.4, 2147483647}, {-2147483648.4, -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Round, IgnoresTheProcessRoundingMode) {
  std::fesetround(FE_UPWARD);
  const int32_t r = Round(2.5);
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(r, 2);
}

TEST(Round, CheckedReportsWhatDoesNotFit) {
  int32_t out = 7;
  // 2147483648.5 lies past the int32 maximum. Like NaN, it returns false and leaves out at 7.
  EXPECT_FALSE(RoundChecked(2147483647.5 + 1.0, out));
  EXPECT_FALSE(RoundChecked(std::nan(""), out));
  EXPECT_EQ(out, 7);
  // -2147483648.0 is exactly the int32 minimum, so it fits.
  EXPECT_TRUE(RoundChecked(-2147483648.0, out));
  EXPECT_EQ(out, std::numeric_limits<int32_t>::min());
}

TEST(VectorHelpers, StepsAndMillimetres) {
  // Each product is a half: 1.25*2 = 2.5, 2.5*1 = 2.5 and -0.5*5 = -2.5. Each lands on its even
  // neighbour: 2, 2 and -2.
  EXPECT_EQ(PosToSteps(MakePos(1.25, 2.5, -0.5), MakePos(2, 1, 5)), MakePosI(2, 2, -2));
  // Divisors below one count as one: an unset StepsPerMm never divides by zero.
  EXPECT_EQ(StepsToPos(MakePosI(100, -100, 50), MakePos(0, 0.5, 0)), MakePos(100, -100, 50));
  EXPECT_EQ(StepsToPos(MakePosI(800, -400, 1), MakePos(400, 200, 4)), MakePos(2, -2, 0.25));
  EXPECT_DOUBLE_EQ(PosLength(MakePos(3, 4, 12)), 13.0);
  f3g v;
  v[1] = 3; v[2] = 4; v[3] = 12;
  EXPECT_DOUBLE_EQ(F3gLength(v), 13.0);
  EXPECT_EQ(v.v[0], 3.0);  // index 1 is X
}

TEST(TGCommand, FreshBlockIsAllZero) {
  const TGCommand c{};
  EXPECT_EQ(c.Motion, 0);
  EXPECT_EQ(c.Units, 0);
  EXPECT_EQ(c.DistMode, 0);
  EXPECT_FALSE(HasAxisWord(c));
}

TEST(HostHooks, UnboundHooksAnswerSafeDefaults) {
  THostHooks h;
  h.ProcessMessages();
  h.ShowStepResidue(1, "0.5");
  EXPECT_EQ(h.PreviewPanelHeight(), 0);
  EXPECT_FALSE(h.WorkTabActive());
  EXPECT_FALSE(h.AlarmDialogVisible());
  EXPECT_EQ(h.JogSpeedSetting(), 0);
  int calls = 0;
  h.ProcessMessages = [&] { ++calls; };
  h.PreviewPanelHeight = [] { return 480; };
  h.ProcessMessages();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(h.PreviewPanelHeight(), 480);
  h.PreviewPanelHeight = nullptr;  // unbinding again falls back, never throws
  EXPECT_EQ(h.PreviewPanelHeight(), 0);
}

TEST(CoreGlobals, StartValues) {
  ResetCoreGlobals();
  EXPECT_EQ(DisplayDigits, 3);
  EXPECT_EQ(CoreProfile, cpController);
  EXPECT_TRUE(ProgramLines.empty());
  EXPECT_EQ(TickUs, 32);
}

TEST(Geometry, Angles) {
  struct Case { double x, y, angle; };
  const Case cases[] = {
      {0, 0, 0}, {1, 0, 0}, {0, 1, kPi / 2}, {-1, 0, kPi}, {0, -1, 3 * kPi / 2}, {1, -1e-12, kTwoPi},
  };
  // (1, -1e-12) lies just below the positive X axis, so its angle comes out just under 2pi, not 0.
  for (const auto& c : cases) EXPECT_NEAR(VectorAngle(c.x, c.y), c.angle, 1e-9) << c.x << "," << c.y;
  EXPECT_DOUBLE_EQ(AngleFromCos(2, 1, 1), 0.0);   // projected beyond the circle
  EXPECT_DOUBLE_EQ(AngleFromCos(-2, 1, 1), kPi);
  EXPECT_DOUBLE_EQ(ArcTangentAngle(0, 2), 3 * kPi / 2);  // G2 at 0: travelling -Y
  EXPECT_DOUBLE_EQ(ArcTangentAngle(0, 3), kPi / 2);
  EXPECT_DOUBLE_EQ(ArcTangentAngle(kPi / 2, 2), 0.0);
  EXPECT_NEAR(ArcTangentAngle(3 * kPi / 2 + 0.00005, 3), 0.00005, 1e-12);  // wraps below 2pi
  EXPECT_DOUBLE_EQ(RampDistance(10, 100), 1.0);
}

}  // namespace
}  // namespace cnc
