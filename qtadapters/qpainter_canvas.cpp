#include "qpainter_canvas.h"

#include "geometry.h"

#include <QPen>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace cnc {

namespace {
// QPainter measures arc angles in sixteenths of a degree.
constexpr double kSixteenthsPerRadian = 180.0 * 16.0 / kPi;
constexpr int kFullTurnSixteenths = 360 * 16;

// In floating point: a box far off the image must not overflow Qt's int
// rectangle arithmetic.
QRectF ToQRectF(const TRect& r) {
  return QRectF(r.Left, r.Top, static_cast<double>(r.Right) - r.Left,
                static_cast<double>(r.Bottom) - r.Top);
}
}  // namespace

QColor ToQColor(TColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// Opaque 0xAARRGGBB as the 32-bit image formats store it.
uint32_t ToPixel(TColor color) {
  return 0xFF000000u | (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
}

QPainterCanvas::QPainterCanvas(QImage& image) : painter_(&image) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setBrush(Qt::NoBrush);
  // Width 0 is Qt's cosmetic pen: one pixel whatever the transform, and the
  // raster engine's fastest line path.
  painter_.setPen(QPen(ToQColor(pen_), 0));
  penPixel_ = ToPixel(pen_);
  const QImage::Format f = image.format();
  if (painter_.isActive() && (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                              f == QImage::Format_ARGB32_Premultiplied)) {
    // The painter has already detached the image, so these pixels are the
    // ones it paints too, and both kinds of drawing land in call order.
    pixels_ = reinterpret_cast<uint32_t*>(image.bits());
    pixelsPerRow_ = image.bytesPerLine() / 4;
    width_ = image.width();
    height_ = image.height();
  }
}

void QPainterCanvas::SetPenColor(TColor color) {
  // The painter's pen follows only when QPainter draws next: depth colours
  // change with nearly every block, and a pen change costs QPainter more
  // than a short line.
  if (color == pen_) return;
  pen_ = color;
  penPixel_ = ToPixel(color);
  painterPenStale_ = true;
}

void QPainterCanvas::SyncPainterPen() {
  if (!painterPenStale_) return;
  painter_.setPen(QPen(ToQColor(pen_), 0));
  // A host that drew through Painter() may have left a brush, which would
  // fill the next circle instead of outlining it.
  painter_.setBrush(Qt::NoBrush);
  painterPenStale_ = false;
}

bool QPainterCanvas::PaintsPlainly() const {
  return pixels_ != nullptr && !painter_.hasClipping() && painter_.worldTransform().isIdentity() &&
         painter_.opacity() == 1.0 &&
         painter_.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Bresenham's line, both end points included. A line that leaves the image
// is first clipped to it (Liang-Barsky, in floating point so that far-off
// 32-bit end points cannot overflow); its clipped ends are rounded to the
// nearest pixel, so the visible part stays within half a pixel of the ideal.
void QPainterCanvas::RasterLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const auto inside = [this](int64_t x, int64_t y) {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  };
  if (!inside(x0, y0) || !inside(x1, y1)) {
    const double fx0 = static_cast<double>(x0), fy0 = static_cast<double>(y0);
    const double dx = static_cast<double>(x1) - fx0, dy = static_cast<double>(y1) - fy0;
    double t0 = 0.0, t1 = 1.0;
    const auto clip = [&](double p, double q) {  // keeps the part where p * t <= q
      if (p == 0.0) return q >= 0.0;
      const double t = q / p;
      if (p < 0.0) {
        if (t > t1) return false;
        t0 = std::max(t0, t);
      } else {
        if (t < t0) return false;
        t1 = std::min(t1, t);
      }
      return true;
    };
    if (!clip(-dx, fx0) || !clip(dx, width_ - 1 - fx0) || !clip(-dy, fy0) ||
        !clip(dy, height_ - 1 - fy0)) {
      return;
    }
    const auto at = [](double v) { return static_cast<int64_t>(std::floor(v + 0.5)); };
    const int64_t cx0 = at(fx0 + t0 * dx), cy0 = at(fy0 + t0 * dy);
    x1 = at(fx0 + t1 * dx);
    y1 = at(fy0 + t1 * dy);
    x0 = cx0;
    y0 = cy0;
    if (!inside(x0, y0) || !inside(x1, y1)) return;  // grazes a corner only
  }
  const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int64_t dy = y1 > y0 ? y0 - y1 : y1 - y0;  // minus |dy|
  const int64_t sx = x0 < x1 ? 1 : -1;
  const int64_t sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    pixels_[y0 * pixelsPerRow_ + x0] = penPixel_;
    if (x0 == x1 && y0 == y1) break;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void QPainterCanvas::SetBrushColor(TColor color) { brush_ = ToQColor(color); }

void QPainterCanvas::MoveTo(int32_t x, int32_t y) { penPos_ = QPoint(x, y); }

void QPainterCanvas::LineTo(int32_t x, int32_t y) {
  const QPoint to(x, y);
  if (PaintsPlainly()) {
    RasterLine(penPos_.x(), penPos_.y(), x, y);
  } else {
    SyncPainterPen();
    painter_.drawLine(penPos_, to);
  }
  penPos_ = to;
}

void QPainterCanvas::Arc(const TRect& box, int32_t startX, int32_t startY, int32_t endX,
                         int32_t endY) {
  const double cx = (static_cast<double>(box.Left) + box.Right) / 2.0;
  const double cy = (static_cast<double>(box.Top) + box.Bottom) / 2.0;
  // Screen y grows downwards; Qt's angles run counter-clockwise as seen.
  const double a0 = std::atan2(cy - startY, startX - cx);
  const double a1 = std::atan2(cy - endY, endX - cx);
  const int start16 = Round(a0 * kSixteenthsPerRadian);
  int span16 = Round(a1 * kSixteenthsPerRadian) - start16;
  if (span16 < 0) span16 += kFullTurnSixteenths;
  // Coinciding directions draw nothing: a whole circle is Circle's job.
  if (span16 <= 0 || span16 >= kFullTurnSixteenths) return;
  SyncPainterPen();
  painter_.drawArc(ToQRectF(box), start16, span16);
}

void QPainterCanvas::Circle(int32_t cx, int32_t cy, int32_t r) {
  SyncPainterPen();
  painter_.drawEllipse(QPointF(cx, cy), r, r);
}

void QPainterCanvas::FillRect(const TRect& rect) { painter_.fillRect(ToQRectF(rect), brush_); }

}  // namespace cnc
