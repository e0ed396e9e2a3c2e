// Draws a whole program the way the previews do, fitted to a square image:
// for corpus tests, the Qt pixel checks and the drawing benchmark.
#pragma once

#include "canvas.h"
#include "cncglobals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cnc::testing {

// Resets the core's globals, selects the profile, gives every tool a 1.5 mm
// compensation radius (and the CAM editor a 3 mm tool), measures the
// program's box, fits the view to a size x size panel (the CAM editor's
// view too), then clears the canvas and runs every line through
// ParseAndDrawLine. Leaves the globals as the drawing left them.
void DrawProgramFitted(const std::vector<std::string>& lines, Canvas& canvas,
                       TCoreProfile profile, int32_t size);

// The box around the targets of the blocks with an axis word, interpreted
// from a fresh record in millimetres and absolute mode.
TProgramBox MeasureProgram(const std::vector<std::string>& lines);

}  // namespace cnc::testing
