/*
 * Does the CAM editor's view arithmetic in panel pixels, plus a layer that records drawing calls
 * and plays them back. SnapToGrid, DrawGrid and ArcCentre map between millimetres and pixels
 * through the core's ViewScale and the origin's screen position. TRecordingCanvas appends each
 * call to a list the caller owns, then forwards it to the real canvas. ReplayShifted later plays
 * that list back at a pixel offset, so one recorded redraw must fill the list before any replay.
 */
#include "camview.h"

#include "preview.h"

#include <cmath>

namespace cam {

void SnapToGrid(int32_t& x, int32_t& y) {
  // Example: -7 becomes -5 rather than -10, and 4 becomes 0.
  x = (x / kSnapPx) * kSnapPx;  // C++ division truncates toward zero
  y = (y / kSnapPx) * kSnapPx;
}

// Writing the pixels straight into the image's rows keeps the 160,000 dots
// of the finest grid well inside a frame.
void DrawGrid(QImage& image) {
  const cnc::TPositionI o = cnc::WorldToScreen(cnc::MakePos(0, 0, 0));
  const bool coarse = cnc::ViewScale.X < 20.0;
  const double stepMm = coarse ? 10.0 : 1.0;
  const QRgb color = coarse ? qRgb(166, 202, 240) : qRgb(0, 255, 0);
  // Dot spacing in pixels: at 5 px/mm the grid is coarse, so 10 mm gives 50 px. The check below
  // stops a zero spacing from dividing.
  const int64_t d = std::llround(stepMm * cnc::ViewScale.X);
  if (d <= 0) return;
  const int64_t nx = image.width() / d;
  const int64_t ny = image.height() / d;
  const int64_t w = image.width();
  const int64_t h = image.height();
  for (int64_t j = 0; j < ny; ++j) {
    // Screen Y grows downward, so the rows climb from the origin. The loop stops once it passes
    // the top and skips rows still below the image.
    const int64_t y = int64_t{o.Y} - j * d;
    if (y < 0) break;
    if (y >= h) continue;
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (int64_t i = 0; i < nx; ++i) {
      const int64_t x = int64_t{o.X} + i * d;
      if (x >= w) break;
      if (x >= 0) row[x] = color;
    }
  }
}

// The index must lie within 0..kZoomLast. Index 4 (20 px/mm) gives 5 / 20 = 0.25 mm.
double SnapStepMm(int32_t index) { return kSnapPx / kZoomTable[index]; }

void ArcCentre(cnc::TGCommand& block, const cnc::TPosition& start, const cnc::TPosition& target,
               int32_t x, int32_t y) {
  block.Start = start;
  block.Target = target;
  const cnc::TPositionI s = cnc::WorldToScreen(start);
  const double dx = target.X - start.X;
  const double dy = target.Y - start.Y;
  block.Delta = cnc::MakePos(dx, dy, target.Z - start.Z);
  const double q = dx * dx + dy * dy;
  double i = block.IJK.X;
  double j = block.IJK.Y;
  // A centre (i, j) on the bisector satisfies i*dx + j*dy = q/2. One offset comes from the cursor
  // and the other is solved. For start (0, 0), target (20, 0) and the cursor 10 mm up: j = 10, i =
  // (200 - 0) / 20 = 10.
  if (std::fabs(dx) <= std::fabs(dy)) {
    i = (x - s.X) / cnc::ViewScale.X;
    if (dy != 0) j = (q / 2 - dx * i) / dy;
  } else {
    // Screen Y is inverted, hence start minus cursor.
    j = (s.Y - y) / cnc::ViewScale.X;
    if (dx != 0) i = (q / 2 - dy * j) / dx;
  }
  block.IJK = cnc::MakePos(i, j, 0);
}

void TRecordingCanvas::SetPenColor(cnc::TColor color) {
  ops_.push_back({TDrawOp::Pen, {static_cast<int32_t>(color)}});
  target_.SetPenColor(color);
}

void TRecordingCanvas::SetBrushColor(cnc::TColor color) {
  ops_.push_back({TDrawOp::Brush, {static_cast<int32_t>(color)}});
  target_.SetBrushColor(color);
}

void TRecordingCanvas::MoveTo(int32_t x, int32_t y) {
  ops_.push_back({TDrawOp::Move, {x, y}});
  target_.MoveTo(x, y);
}

void TRecordingCanvas::LineTo(int32_t x, int32_t y) {
  ops_.push_back({TDrawOp::Line, {x, y}});
  target_.LineTo(x, y);
}

void TRecordingCanvas::Arc(const cnc::TRect& box, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
  ops_.push_back({TDrawOp::Arc, {box.Left, box.Top, box.Right, box.Bottom, sx, sy, ex, ey}});
  target_.Arc(box, sx, sy, ex, ey);
}

void TRecordingCanvas::Circle(int32_t cx, int32_t cy, int32_t r) {
  ops_.push_back({TDrawOp::Circle, {cx, cy, r}});
  target_.Circle(cx, cy, r);
}

void TRecordingCanvas::FillRect(const cnc::TRect& rect) {
  ops_.push_back({TDrawOp::Fill, {rect.Left, rect.Top, rect.Right, rect.Bottom}});
  target_.FillRect(rect);
}

void ReplayShifted(const std::vector<TDrawOp>& ops, cnc::Canvas& canvas, int32_t dx, int32_t dy) {
  for (const TDrawOp& op : ops) {
    const int32_t* a = op.A;
    switch (op.Kind) {
      case TDrawOp::Pen: canvas.SetPenColor(static_cast<cnc::TColor>(a[0])); break;
      case TDrawOp::Brush: canvas.SetBrushColor(static_cast<cnc::TColor>(a[0])); break;
      case TDrawOp::Move: canvas.MoveTo(a[0] + dx, a[1] + dy); break;
      case TDrawOp::Line: canvas.LineTo(a[0] + dx, a[1] + dy); break;
      case TDrawOp::Arc:
        canvas.Arc(cnc::TRect{a[0] + dx, a[1] + dy, a[2] + dx, a[3] + dy}, a[4] + dx, a[5] + dy,
                   a[6] + dx, a[7] + dy);
        break;
      // The radius is a length, so only the centre shifts.
      case TDrawOp::Circle: canvas.Circle(a[0] + dx, a[1] + dy, a[2]); break;
      case TDrawOp::Fill: canvas.FillRect(cnc::TRect{a[0] + dx, a[1] + dy, a[2] + dx, a[3] + dy}); break;
    }
  }
}

}  // namespace cam
