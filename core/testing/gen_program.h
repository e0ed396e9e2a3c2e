// Synthetic G-code programs for the benchmarks and the tests that stream a
// long program.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cnc::bench {

// A 3D surfacing program of exactly lineCount lines (the trailer is cut off
// below about 20 lines): a header with tool change, spindle and coolant, then
// zig-zag passes over a wavy surface interleaved with full circles (G2 with
// I, J), G91 relative blocks, inch (G20) sections, comments in parentheses
// and after ';', F and S words and spindle/coolant stops. Every section keeps
// the tool inside X, Y 0..300 mm and Z -5..+10 mm, so planners and previews
// can take it as it is. Deterministic for a given seed.
std::vector<std::string> GenerateSurfacingProgram(std::size_t lineCount, unsigned seed = 1);

}  // namespace cnc::bench
