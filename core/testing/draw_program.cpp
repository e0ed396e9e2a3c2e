#include "draw_program.h"

#include "garray.h"
#include "gcode.h"
#include "preview.h"

#include <algorithm>
#include <cmath>

namespace cnc::testing {

namespace {
void StartProgram() {
  CurrentCmd = TGCommand{};
  CurrentCmd.Units = 21;
  CurrentCmd.DistMode = 90;
  CurrentCmd.Comp = 40;
}
}  // namespace

TProgramBox MeasureProgram(const std::vector<std::string>& lines) {
  StartProgram();
  TProgramBox box;
  bool first = true;
  for (const auto& line : lines) {
    CurrentCmd.Start = CurrentCmd.Target;
    if (ParseGcodeLine(line) < 0 || !HasAxisWord(CurrentCmd)) continue;
    const TPosition& t = CurrentCmd.Target;
    if (!std::isfinite(t.X) || !std::isfinite(t.Y) || !std::isfinite(t.Z)) continue;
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
  ResetCamView();
  CoreProfile = profile;
  ToolRadius.fill(1.5);
  Hooks.PreviewPanelHeight = [size] { return size; };
  ProgramBox = MeasureProgram(lines);
  FitProgramView(size, size);
  ViewScale = PreviewScale;
  ViewPan = MakePosI(PanX, PanY, 0);
  DepthFloor = ProgramBox.MinZ;
  PreviewRect = TRect{0, 0, size, size};
  ViewRect = PreviewRect;
  ClearCanvas(canvas);
  StartProgram();
  CurrentCmd.T = 300;
  for (const auto& line : lines) ParseAndDrawLine(line, canvas);
}

}  // namespace cnc::testing
