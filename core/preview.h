// Preview drawing: G-code blocks onto a Canvas. Millimetres become pixels
// through the view (a scale in pixels per mm and a pan in pixels), Y flipped
// against the drawing panel's height; blocks are coloured by depth.
//
// Which view is used depends on CoreProfile: the controller's preview keeps
// it in PreviewScale, PanX and PanY (cncglobals.h), the CAM editor in
// ViewScale and ViewPan below, which the editor keeps current.
//
// Contract: every routine here runs on the GUI thread; the globals each one
// reads or writes are named on it.
#pragma once

#include "canvas.h"
#include "cncglobals.h"

#include <cstdint>
#include <limits>

namespace cnc {

// ---- The CAM editor's view (CoreProfile cpCamEditor) ----------------------
// Part of the view group (cncglobals.h, TCamView).
// Pixels per mm; X and Y equal, Z unused.
inline TPosition& ViewScale = ViewState.Cam.ViewScale;
// Pan in pixels; X and Y used.
inline TPositionI& ViewPan = ViewState.Cam.ViewPan;
// The rectangle ClearCanvas paints in the CAM editor.
inline TRect& ViewRect = ViewState.Cam.ViewRect;
// The CAM start height (mm): depths are coloured relative to it.
inline double& CamStartHeight = ViewState.Cam.CamStartHeight;
// The depth (mm, below the start height) at which the colour ramp reaches
// full blue; the editor resets it before a redraw, DepthColor lowers it.
inline double& DepthFloor = ViewState.Cam.DepthFloor;

// Puts the CAM editor's view back to its start values.
void ResetCamView();

// v clamped to the 32-bit range of screen coordinates.
inline int32_t Saturate32(int64_t v) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v < kMin ? kMin : v > kMax ? kMax : v);
}

// The view of the profile as a mapping from world to screen: the scale, the
// pan and the panel height, read once. A whole pass of drawing that lets no
// event run (a full redraw) takes it once instead of once per block: the
// panel height is a host call, and the globals need not be read again.
// Reads CoreProfile, the view of the profile and Hooks.PreviewPanelHeight.
struct TScreenMap {
  double ScaleX = 0.0, ScaleY = 0.0, ScaleZ = 0.0;  // pixels per mm
  int64_t PanXPx = 0, PanYPx = 0, HeightPx = 0;

  static TScreenMap Current();

  // The pixel of a point. The result's Z carries the rounded scaled Z and
  // means nothing on screen. Coordinates beyond 32 bits saturate. Called
  // for every point a pass draws: always inlined, which the unity batches'
  // larger units made the compiler decline.
  [[gnu::always_inline]] TPositionI operator()(const TPosition& p) const {
    const int64_t qx = RoundFast(p.X * ScaleX);
    const int64_t qy = RoundFast(p.Y * ScaleY);
    return {Saturate32(qx - PanXPx), Saturate32(HeightPx - qy + PanYPx), RoundFast(p.Z * ScaleZ)};
  }
};

// The pixel of a point in the view in force (TScreenMap::Current()).
TPositionI WorldToScreen(const TPosition& p);

// The colour of a block by the depth of its target: white (controller) or
// purple (CAM editor) at or above zero, ramping to pure blue at the floor.
// The floor is ProgramBox.MinZ (controller) or DepthFloor (CAM editor, with
// Z taken relative to CamStartHeight); a deeper target lowers that global,
// so later blocks ramp against the deeper value.
TColor DepthColor(const TGCommand& block);

// Draws one block: a line for G0/G1, an arc or a circle for G2/G3, nothing
// for a block that does not move. Colour 0 selects DepthColor. Reads the
// globals WorldToScreen and DepthColor read; the second form maps through
// the pass's `toScreen` instead of the view in force.
void DrawSegment(Canvas& canvas, const TGCommand& block, TColor color);
void DrawSegment(Canvas& canvas, const TGCommand& block, TColor color, const TScreenMap& toScreen);

// Fits the controller's view to ProgramBox with 10 mm of margin on each span:
// writes PreviewScale, PanX and PanY so the program's lower left corner sits
// on the panel's lower left corner.
void FitProgramView(int32_t width, int32_t height);

// Fits the controller's view scale to the machine table (Ust limits, with
// 30 mm of margin, each maximum counted as at least 100 mm). Writes
// PreviewScale only; Ust is left as it is.
void FitTableView(int32_t width, int32_t height);

// Paints the view rectangle black: PreviewRect (controller) or ViewRect
// (CAM editor).
void ClearCanvas(Canvas& canvas);

}  // namespace cnc
