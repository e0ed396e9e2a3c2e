// The CAM editor's view arithmetic: the zoom table, the 5-pixel snap, the
// dot grid and the arc centre chosen on the chord's perpendicular bisector.
//
// Contract: GUI thread only; DrawGrid and ArcCentre read the core's
// ViewScale, ViewPan and the panel-height hook.
#pragma once

#include "canvas.h"
#include "cncglobals.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace cam {

inline constexpr double kZoomTable[] = {500, 200, 100, 50, 20, 10, 5, 2, 1, 0.5};
inline constexpr int32_t kZoomLast = 9;
inline constexpr int32_t kSnapPx = 5;

// Truncates each coordinate toward zero to a multiple of 5 pixels.
void SnapToGrid(int32_t& x, int32_t& y);

// One dot per grid step over the quadrant of positive X and Y, from the
// origin: 10 mm in sky blue below 20 px/mm, 1 mm in lime from there.
void DrawGrid(QImage& image);

// The size of one snap step in millimetres at zoom index `index`.
double SnapStepMm(int32_t index);

// Sets block's IJK (the centre offset from Start) so that the centre lies
// on the chord's perpendicular bisector where the cursor (x, y) chooses
// it: by the cursor's horizontal offset from the start for a steep chord,
// by its vertical offset otherwise. Start, Target and Delta are set from
// start and target. A zero chord component keeps the previous value of
// the other offset.
void ArcCentre(cnc::TGCommand& block, const cnc::TPosition& start, const cnc::TPosition& target,
               int32_t x, int32_t y);

}  // namespace cam

namespace cam {

// What one redraw drew, in panel pixels. A pan only shifts every pixel of
// the view, so the view can be drawn again from this list without
// interpreting the program again.
struct TDrawOp {
  enum TKind : uint8_t { Pen, Brush, Move, Line, Arc, Circle, Fill } Kind;
  int32_t A[8];
};

// Forwards every call to `target` and records it.
class TRecordingCanvas : public cnc::Canvas {
 public:
  TRecordingCanvas(cnc::Canvas& target, std::vector<TDrawOp>& ops) : target_(target), ops_(ops) {}
  void SetPenColor(cnc::TColor color) override;
  void SetBrushColor(cnc::TColor color) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Arc(const cnc::TRect& box, int32_t sx, int32_t sy, int32_t ex, int32_t ey) override;
  void Circle(int32_t cx, int32_t cy, int32_t r) override;
  void FillRect(const cnc::TRect& rect) override;

 private:
  cnc::Canvas& target_;
  std::vector<TDrawOp>& ops_;
};

// Draws `ops` again on `canvas`, shifted by (dx, dy) pixels.
void ReplayShifted(const std::vector<TDrawOp>& ops, cnc::Canvas& canvas, int32_t dx, int32_t dy);

}  // namespace cam
