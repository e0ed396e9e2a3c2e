/*
 * Decodes a stream of port bytes, one byte per tick, into one axis's steps, running position and
 * direction changes, then turns that position into speeds over windows of ticks.
 */
#include "step_stream.h"

#include "commonfuncs.h"

namespace cnc::testing {

TAxisStream ReadAxis(const std::vector<uint8_t>& bytes, int axis, uint8_t outActive, uint8_t initialPort) {
  TAxisStream s;
  // Axis 1 reads step bit 0 and direction bit 3; axis 3 reads bits 2 and 5.
  const int stepBit = axis - 1;
  const int dirBit = axis + 2;
  // Starting at -10 keeps the first step from counting as adjacent.
  int64_t last = -10;
  bool prevDir = BitTest(initialPort, dirBit);
  s.Position.reserve(bytes.size());
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const uint8_t b = bytes[k];
    const auto tick = static_cast<int64_t>(k);
    if (BitTest(b, dirBit) != prevDir) s.DirChangeTicks.push_back(tick);
    prevDir = BitTest(b, dirBit);
    // A step line held active over two bytes counts as two steps, which AdjacentSteps then
    // reports.
    if (BitTest(b, stepBit) == BitTest(outActive, stepBit)) {
      const int8_t dir = BitTest(b, dirBit) == BitTest(outActive, dirBit) ? 1 : -1;
      s.Net += dir;
      if (tick - last < 2) ++s.AdjacentSteps;
      last = tick;
      s.StepTicks.push_back(tick);
      s.StepDirs.push_back(dir);
    }
    s.Position.push_back(s.Net);
  }
  return s;
}

std::vector<double> WindowSpeedsMmS(const TAxisStream& s, double stepsPerMm, int64_t windowTicks, double tickS) {
  std::vector<double> v;
  const auto w = static_cast<std::size_t>(windowTicks);
  for (std::size_t k = w; k < s.Position.size(); k += w) {
    // 50 net steps over a 1000-tick window at 32 µs and 400 steps/mm give 50 / 12.8 = 3.9 mm/s.
    v.push_back((s.Position[k] - s.Position[k - w]) / (stepsPerMm * static_cast<double>(windowTicks) * tickS));
  }
  return v;
}

}  // namespace cnc::testing
