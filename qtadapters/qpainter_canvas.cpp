#include "qpainter_canvas.h"

#include "geometry.h"

#include <QPen>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cnc {

namespace {
// QPainter measures arc angles in sixteenths of a degree.
constexpr double kSixteenthsPerRadian = 180.0 * 16.0 / kPi;
constexpr int kFullTurnSixteenths = 360 * 16;

// A cosmetic pen lights pixels within a pixel of the ideal curve, and the
// curve stays inside its box; two pixels of margin hold every pixel
// QPainter may set for a shape.
constexpr int64_t kShapeMarginPx = 2;
// Shapes are taken from the scratch image only up to this box area: reading
// a larger box back would cost more than QPainter drawing it again.
constexpr int64_t kMaxTakenAreaPx = 160 * 160;
// Bounds on what one canvas keeps, so that a program of millions of
// different arcs costs memory in proportion to nothing.
constexpr size_t kMaxShapesSeen = 1u << 18;
constexpr size_t kMaxPixelsKept = 1u << 23;

enum ShapeKind : int32_t { kShapeArc = 1, kShapeCircle = 2, kShapeMovedArc = 3, kShapeMovedCircle = 4 };

// The scratch image shapes are taken from: as large as the image they are
// drawn on, so QPainter clips them alike, and all black between takes. One
// per thread, made at the first take.
QImage& ScratchImage(const QImage& like) {
  thread_local QImage scratch;
  if (scratch.size() != like.size() || scratch.format() != like.format()) {
    scratch = QImage(like.size(), like.format());
    scratch.fill(Qt::black);
  }
  return scratch;
}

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

QPainterCanvas::~QPainterCanvas() = default;

QPainterCanvas::QPainterCanvas(QImage& image) : painter_(&image) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setBrush(Qt::NoBrush);
  // Width 0 is Qt's cosmetic pen: one pixel whatever the transform, and the
  // raster engine's fastest line path.
  painter_.setPen(QPen(ToQColor(pen_), 0));
  penPixel_ = ToPixel(pen_);
  const QImage::Format f = image.format();
  if (painter_.isActive() && image.devicePixelRatio() == 1.0 &&
      (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
       f == QImage::Format_ARGB32_Premultiplied)) {
    // The painter has already detached the image, so these pixels are the
    // ones it paints too, and both kinds of drawing land in call order.
    image_ = &image;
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

void QPainterCanvas::ReadPainterState() {
  plain_ = pixels_ != nullptr && !painter_.hasClipping() && painter_.worldTransform().isIdentity() &&
           painter_.opacity() == 1.0 &&
           painter_.compositionMode() == QPainter::CompositionMode_SourceOver;
  // Kept shape pixels are 32-bit offsets into the image.
  const bool offsetsFit = static_cast<uint64_t>(pixelsPerRow_) * static_cast<uint64_t>(height_) <=
                          std::numeric_limits<uint32_t>::max();
  plainShapes_ = plain_ && offsetsFit && !painter_.testRenderHint(QPainter::Antialiasing);
  plainKnown_ = true;
}

bool QPainterCanvas::PaintsPlainly() {
  if (!plainKnown_) ReadPainterState();
  return plain_;
}

bool QPainterCanvas::PaintsShapesPlainly() {
  if (!plainKnown_) ReadPainterState();
  return plainShapes_;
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

size_t QPainterCanvas::ShapeKeyHash::operator()(const ShapeKey& k) const {
  uint64_t h = 0x9E3779B97F4A7C15u;
  for (const int32_t v : k.V) {
    h ^= static_cast<uint32_t>(v);
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  }
  return static_cast<size_t>(h);
}

template <typename Draw>
void QPainterCanvas::DrawShape(const ShapeKey& key, const ShapeKey& movedKey, int64_t left, int64_t top,
                               int64_t right, int64_t bottom, const Draw& draw) {
  if (!PaintsShapesPlainly()) {
    SyncPainterPen();
    draw(painter_);
    return;
  }
  left -= kShapeMarginPx;
  top -= kShapeMarginPx;
  right += kShapeMarginPx;
  bottom += kShapeMarginPx;
  if (right < 0 || bottom < 0 || left >= width_ || top >= height_) return;  // sets no pixel
  const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
  const int64_t r = std::min<int64_t>(right, width_ - 1), b = std::min<int64_t>(bottom, height_ - 1);
  const bool small = (r - l + 1) * (b - t + 1) <= kMaxTakenAreaPx;
  // QPainter sets the same pixels for a shape moved by whole pixels, as
  // long as the image's edge clips none of them: such a shape is known by
  // its size alone and its pixels are kept from its box's corner. A shape
  // the edge cuts is known by where it lies.
  const bool whole = l == left && t == top && r == right && b == bottom;
  const uint32_t origin = whole ? static_cast<uint32_t>(t * pixelsPerRow_ + l) : 0;
  const ShapeKey& k = whole ? movedKey : key;
  auto found = shapes_.find(k);
  if (found == shapes_.end() ||
      (!found->second.Taken && !TakeShape(found->second, static_cast<int>(l), static_cast<int>(t),
                                          static_cast<int>(r), static_cast<int>(b), origin, draw))) {
    // The first time QPainter draws it as usual: only a repeat is worth taking.
    if (found == shapes_.end() && small && shapes_.size() < kMaxShapesSeen) {
      shapes_.emplace(k, ShapePixels{});
    }
    SyncPainterPen();
    draw(painter_);
    return;
  }
  const uint32_t* p = shapePixels_.data() + found->second.First;
  uint32_t* const at = pixels_ + origin;
  for (uint32_t i = 0; i < found->second.Count; ++i) at[p[i]] = penPixel_;
}

// QPainter draws the shape on the scratch image with the canvas's own
// painter state; the pixels it set within the box are kept, as image offsets
// from origin, and put back to black. False when the canvas keeps no more
// pixels or has no scratch.
bool QPainterCanvas::TakeShape(ShapePixels& entry, int left, int top, int right, int bottom, uint32_t origin,
                               const std::function<void(QPainter&)>& draw) {
  if (shapePixels_.size() >= kMaxPixelsKept) return false;
  QImage& scratch = ScratchImage(*image_);
  {
    QPainter p(&scratch);
    if (!p.isActive()) return false;  // no scratch image to be had: draw as usual
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255), 0));  // the canvas's pen in another colour
    draw(p);
  }
  entry.First = static_cast<uint32_t>(shapePixels_.size());
  const uint32_t black = ToPixel(kColorBlack);
  for (int y = top; y <= bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(scratch.scanLine(y));
    for (int x = left; x <= right; ++x) {
      if (row[x] == black) continue;
      row[x] = black;
      shapePixels_.push_back(static_cast<uint32_t>(y * pixelsPerRow_ + x) - origin);
    }
  }
  entry.Count = static_cast<uint32_t>(shapePixels_.size()) - entry.First;
  entry.Taken = true;
  return true;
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
  const QRectF rect = ToQRectF(box);
  // The size wraps only for a box far larger than any image, whose moved
  // key is never used.
  const auto w = static_cast<int32_t>(static_cast<uint32_t>(box.Right) - static_cast<uint32_t>(box.Left));
  const auto h = static_cast<int32_t>(static_cast<uint32_t>(box.Bottom) - static_cast<uint32_t>(box.Top));
  DrawShape(ShapeKey{{kShapeArc, box.Left, box.Top, box.Right, box.Bottom, start16, span16}},
            ShapeKey{{kShapeMovedArc, w, h, 0, 0, start16, span16}},
            std::min(box.Left, box.Right), std::min(box.Top, box.Bottom),
            std::max(box.Left, box.Right), std::max(box.Top, box.Bottom),
            [&](QPainter& p) { p.drawArc(rect, start16, span16); });
}

void QPainterCanvas::Circle(int32_t cx, int32_t cy, int32_t r) {
  const int64_t radius = r < 0 ? -int64_t{r} : int64_t{r};
  DrawShape(ShapeKey{{kShapeCircle, cx, cy, r, 0, 0, 0}}, ShapeKey{{kShapeMovedCircle, r, 0, 0, 0, 0, 0}},
            cx - radius, cy - radius, cx + radius,
            cy + radius, [&](QPainter& p) { p.drawEllipse(QPointF(cx, cy), r, r); });
}

void QPainterCanvas::FillRect(const TRect& rect) { painter_.fillRect(ToQRectF(rect), brush_); }

}  // namespace cnc
