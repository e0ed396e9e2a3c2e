// The float editor's arithmetic: how a parameter's value is split onto a
// coarse and a fine track bar, and how the two positions compose a value
// again. Parameters are numbered 1 (diameter) to 10 (slow lift), as their
// caption labels.
#pragma once

#include <cstdint>

namespace cam {

struct TFloatScale {
  int32_t HiMax = 20;     // coarse track bar's maximum
  double HiStep = 1.0;    // value of one coarse step
  double LoStep = 0.01;   // value of one fine step
  bool ShowFirst = false; // the editor shows before reading the value
};

// The scale of parameter `id` (1..10); the first values for any other.
TFloatScale FloatScaleOf(int32_t id);

struct TFloatPositions {
  int32_t Hi = 0;
  int32_t Lo = 0;
};

// The positions for value v, before the track bars clamp them to their
// range: whole units and hundredths, thousands and tens of rpm, hundreds
// and units of a feed or range; the depth by its magnitude. Values beyond
// 32 bits saturate.
TFloatPositions FloatPositionsOf(int32_t id, double v);

// lo x loStep + hi x hiStep, negated when the sign box is checked.
double ComposeFloat(int32_t hi, int32_t lo, const TFloatScale& scale, bool minus);

}  // namespace cam
