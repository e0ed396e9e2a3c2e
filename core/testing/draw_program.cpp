/*
 * MeasureProgram runs the lines through an interpreter and bounds the finite targets of blocks
 * that carry an axis word. DrawProgramFitted resets the globals, stores that box, fits and copies
 * the view for a square panel, then draws every line with a second fresh interpreter. The box is
 * measured before the view is fitted, and drawing needs a new interpreter because measuring leaves
 * the first one at the program's end state.
 */
#include "draw_program.h"

#include "garray.h"
#include "gcode.h"
#include "preview.h"

#include <algorithm>
#include <cmath>

namespace cnc::testing {

namespace {
TInterpreter StartProgram() {
  TInterpreter interp(TPosition{});
  // Distance mode 90: absolute.
  interp.Record().DistMode = 90;
  return interp;
}
}  // namespace

TProgramBox MeasureProgram(const std::vector<std::string>& lines) {
  TInterpreter interp = StartProgram();
  TProgramBox box;
  bool first = true;
  for (const auto& line : lines) {
    // Lines that fail to interpret, or have no axis word, are left out of the box.
    if (interp.NextLine(line) < 0 || !HasAxisWord(interp.Record())) continue;
    const TPosition& t = interp.Record().Target;
    // A non-finite target would spread through every min and max, so it is skipped.
    if (!std::isfinite(t.X) || !std::isfinite(t.Y) || !std::isfinite(t.Z)) continue;
    // The first usable target seeds the box. A program without one returns a default TProgramBox.
    if (first) {
      box = TProgramBox{t.X, t.X, t.Y, t.Y, t.Z, t.Z};
      first = false;
    }
    box.MinX = std::min(box.MinX, t.X);
    box.MaxX = std::max(box.MaxX, t.X);
    box.MinY = std::min(box.MinY, t.Y);
    box.MaxY = std::max(box.MaxY, t.Y);
    box.MinZ = std::min(box.MinZ, t.Z);
    box.MaxZ = std::max(box.MaxZ, t.Z);
  }
  return box;
}

void DrawProgramFitted(const std::vector<std::string>& lines, Canvas& canvas,
                       TCoreProfile profile, int32_t size) {
  ResetCoreGlobals();
  CoreProfile = profile;
  ToolRadius.fill(1.5);
  Hooks.PreviewPanelHeight = [size] { return size; };
  ProgramBox = MeasureProgram(lines);
  FitProgramView(size, size);
  ViewScale = PreviewScale;
  ViewPan = MakePosI(PanX, PanY, 0);
  // The depth floor is the program's lowest Z.
  DepthFloor = ProgramBox.MinZ;
  PreviewRect = TRect{0, 0, size, size};
  ViewRect = PreviewRect;
  ClearCanvas(canvas);
  // This is a fresh interpreter; the one used by MeasureProgram has already consumed every line.
  TInterpreter interp = StartProgram();
  interp.Record().T = 300;
  for (const auto& line : lines) ParseAndDrawLine(interp.Record(), line, canvas);
}

}  // namespace cnc::testing
