/*
 * Helpers for the contour editor's view that all read the core's shared view state (ViewScale and
 * WorldToScreen), so they follow the current zoom and pan: snapping screen points to a pixel grid,
 * drawing a millimetre grid straight into a QImage, the snap step in millimetres for a zoom index,
 * and placing an arc's centre from a mouse point.
 */
#include "camview.h"

#include "preview.h"

#include <cmath>

namespace cam {

void SnapToGrid(int32_t& x, int32_t& y) {
  x = (x / kSnapPx) * kSnapPx;  // C++ division truncates toward zero
  y = (y / kSnapPx) * kSnapPx;
}

// Writing the pixels straight into the image's rows keeps the 160,000 dots
// of the finest grid well inside a frame.
void DrawGrid(QImage& image) {
  const cnc::TPositionI o = cnc::WorldToScreen(cnc::MakePos(0, 0, 0));
  // Below 20 px/mm the dots are 10 mm apart, otherwise 1 mm; at 4 px/mm, for example, d = 40 px.
  const bool coarse = cnc::ViewScale.X < 20.0;
  const double stepMm = coarse ? 10.0 : 1.0;
  const QRgb color = coarse ? qRgb(166, 202, 240) : qRgb(0, 255, 0);
  const int64_t d = std::llround(stepMm * cnc::ViewScale.X);
  // A very small scale rounds d to 0, which would divide by zero below.
  if (d <= 0) return;
  const int64_t nx = image.width() / d;
  const int64_t ny = image.height() / d;
  const int64_t w = image.width();
  const int64_t h = image.height();
  // Dots start at the world origin and go right and up only; y shrinks as j grows, so once a row
  // is above the image every later one is too.
  for (int64_t j = 0; j < ny; ++j) {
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

// The snap step in pixels divided by the zoom's pixels per millimetre.
double SnapStepMm(int32_t index) { return kSnapPx / kZoomTable[index]; }

void ArcCentre(cnc::TGCommand& block, const cnc::TPosition& start, const cnc::TPosition& target,
               int32_t x, int32_t y) {
  block.Start = start;
  block.Target = target;
  const cnc::TPositionI s = cnc::WorldToScreen(start);
  const double dx = target.X - start.X;
  const double dy = target.Y - start.Y;
  block.Delta = cnc::MakePos(dx, dy, target.Z - start.Z);
  // A centre (i, j) relative to start lies at equal distance from start and target when i*dx +
  // j*dy = q/2; one coordinate comes from the mouse and the other is solved. For example, with dx
  // = 0, dy = 10 and the mouse giving i = 5, j = 50 / 10 = 5.
  const double q = dx * dx + dy * dy;
  double i = block.IJK.X;
  double j = block.IJK.Y;
  if (std::fabs(dx) <= std::fabs(dy)) {
    i = (x - s.X) / cnc::ViewScale.X;
    // When dy is 0, dx is 0 as well, and j keeps the block's earlier value.
    if (dy != 0) j = (q / 2 - dx * i) / dy;
  } else {
    j = (s.Y - y) / cnc::ViewScale.X;
    if (dx != 0) i = (q / 2 - dy * j) / dx;
  }
  block.IJK = cnc::MakePos(i, j, 0);
}

}  // namespace cam
