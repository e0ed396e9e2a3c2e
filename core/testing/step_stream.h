// Reads a stream of output-port bytes back as motion: per axis the ticks of
// its steps, its position after every tick, its direction changes, and
// speeds over windows of ticks. Levels follow the settings' OutActive: a step
// line at its active level is a step, a direction line at its active level
// is the positive direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cnc::testing {

struct TAxisStream {
  std::vector<int64_t> StepTicks;
  std::vector<int8_t> StepDirs;       // +1 or -1 per step
  std::vector<int32_t> Position;      // after each byte
  std::vector<int64_t> DirChangeTicks;  // bytes whose direction line differs from the byte before
  int32_t Net = 0;
  // Two steps in adjacent ticks: the board would see one long pulse.
  int64_t AdjacentSteps = 0;
};

// initialPort: the port byte before the stream (its direction lines).
TAxisStream ReadAxis(const std::vector<uint8_t>& bytes, int axis, uint8_t outActive, uint8_t initialPort = 0);

// Speed (mm/s) over each window of windowTicks ticks.
std::vector<double> WindowSpeedsMmS(const TAxisStream& s, double stepsPerMm, int64_t windowTicks, double tickS);

}  // namespace cnc::testing
