#include "qpainter_canvas.h"

#include "geometry.h"

#include <QPen>
#include <QRect>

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

QPainterCanvas::QPainterCanvas(QImage& image) : painter_(&image) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setBrush(Qt::NoBrush);
  // Width 0 is Qt's cosmetic pen: one pixel whatever the transform, and the
  // raster engine's fastest line path.
  painter_.setPen(QPen(ToQColor(pen_), 0));
}

void QPainterCanvas::SetPenColor(TColor color) {
  // Most blocks of a program share a colour; setting an equal pen again is
  // not free in QPainter.
  if (color == pen_) return;
  pen_ = color;
  painter_.setPen(QPen(ToQColor(color), 0));
}

void QPainterCanvas::SetBrushColor(TColor color) { brush_ = ToQColor(color); }

void QPainterCanvas::MoveTo(int32_t x, int32_t y) { penPos_ = QPoint(x, y); }

void QPainterCanvas::LineTo(int32_t x, int32_t y) {
  const QPoint to(x, y);
  painter_.drawLine(penPos_, to);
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
  painter_.drawArc(ToQRectF(box), start16, span16);
}

void QPainterCanvas::Circle(int32_t cx, int32_t cy, int32_t r) {
  painter_.drawEllipse(QPointF(cx, cy), r, r);
}

void QPainterCanvas::FillRect(const TRect& rect) { painter_.fillRect(ToQRectF(rect), brush_); }

}  // namespace cnc
