/*
 * Maps a float-editor parameter (id 1 to 10) to its track-bar scale, splits a value into coarse
 * and fine positions, and composes a value back from those positions. One table, indexed by id -
 * 1, holds each parameter's scale, its way of splitting and whether it is split by magnitude.
 * FloatPositionsOf and ComposeFloat read the same row, so a value split and then composed returns
 * to its rounded value.
 */
#include "floatedit.h"

#include "cncglobals.h"

#include <cmath>

namespace cam {
namespace {

// Truncation toward zero into 32 bits, saturating (and 0 for NaN).
int32_t TruncSaturated(double v) {
  constexpr double kMax = 2147483647.0;
  // NaN is the only value that compares unequal to itself.
  if (!(v == v)) return 0;
  if (v >= kMax) return 2147483647;
  // The lower bound mirrors the upper one, so the result never reaches INT32_MIN.
  if (v <= -kMax) return -2147483647;
  // Both bounds have been checked, so the cast always receives a value that fits.
  return static_cast<int32_t>(std::trunc(v));
}

enum class TSplit { UnitsHundredths, ThousandsTens, HundredsUnits };

struct TRow {
  TFloatScale scale;
  TSplit split;
  // Split |v| instead of v; only the depth row sets it, and its negative steps restore the sign
  // when the value is composed.
  bool magnitude;
};

// Row i is parameter i + 1, in the order given by the trailing comments.
const TRow kRows[] = {
    {{25, 1, 0.01, false}, TSplit::UnitsHundredths, false},   // 1 diameter
    {{100, 1000, 10, true}, TSplit::ThousandsTens, false},    // 2 rpm
    {{50, 100, 1, false}, TSplit::HundredsUnits, false},      // 3 horizontal feed
    {{50, 100, 1, false}, TSplit::HundredsUnits, false},      // 4 vertical feed
    {{5, 1, 0.01, false}, TSplit::UnitsHundredths, false},    // 5 start height
    {{25, -1, -0.01, false}, TSplit::UnitsHundredths, true},  // 6 depth
    {{15, 1, 0.01, false}, TSplit::UnitsHundredths, false},   // 7 depth per pass
    {{50, 1, 0.01, false}, TSplit::UnitsHundredths, false},   // 8 rapid lift
    {{10, 100, 1, true}, TSplit::HundredsUnits, false},       // 9 coordinate range
    {{50, 1, 0.01, false}, TSplit::UnitsHundredths, false},   // 10 slow lift
};

}  // namespace

TFloatScale FloatScaleOf(int32_t id) {
  if (id < 1 || id > 10) return {};
  return kRows[id - 1].scale;
}

TFloatPositions FloatPositionsOf(int32_t id, double v) {
  if (id < 1 || id > 10) return {};
  const TRow& row = kRows[id - 1];
  // A depth of -2.5 is split as 2.5, giving Hi 2 and Lo 50.
  if (row.magnitude) v = std::fabs(v);
  switch (row.split) {
    case TSplit::UnitsHundredths:
      return {TruncSaturated(v), cnc::Round(v * 100.0) % 100};
    case TSplit::ThousandsTens: {
      // For 12345 rpm: r = 12345, Hi = 12 thousands, Lo = 345 / 10 = 34 tens.
      const int32_t r = cnc::Round(v);
      return {r / 1000, (r % 1000) / 10};
    }
    case TSplit::HundredsUnits: {
      // A feed of 250 gives Hi 2 hundreds and Lo 50 units.
      const int32_t r = cnc::Round(v);
      return {r / 100, r % 100};
    }
  }
  return {};
}

double ComposeFloat(int32_t hi, int32_t lo, const TFloatScale& scale, bool minus) {
  // Depth row, Hi 2 and Lo 50: 50 × -0.01 + 2 × -1 = -2.5; rpm row, Hi 12 and Lo 34: 34 × 10 + 12
  // × 1000 = 12340.
  const double value = lo * scale.LoStep + hi * scale.HiStep;
  return minus ? -value : value;
}

}  // namespace cam
