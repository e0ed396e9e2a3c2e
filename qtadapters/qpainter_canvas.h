// The core's Canvas on a QImage, through QPainter without antialiasing: the
// previews are crisp one-pixel drawings, and no window or screen is needed,
// so it draws headless as well.
//
// Straight lines are the bulk of every program (a million short segments
// is an ordinary surfacing job), and QPainter spends far more on setting up
// each one than on its few pixels. So on a 32-bit image, while the painter
// paints plainly (no transform, clip, opacity or composition mode of a
// host's), lines are set pixel by pixel straight into the image; everything
// else, and lines on any other image or painter state, goes through QPainter.
#pragma once

#include "canvas.h"

#include <QImage>
#include <QPainter>

namespace cnc {

// Converts a 0xBBGGRR colour to Qt's.
QColor ToQColor(TColor color);

class QPainterCanvas final : public Canvas {
 public:
  // Paints on image until the canvas is destroyed; the image must outlive it
  // and must not have another painter meanwhile.
  explicit QPainterCanvas(QImage& image);

  void SetPenColor(TColor color) override;
  void SetBrushColor(TColor color) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void Arc(const TRect& box, int32_t startX, int32_t startY, int32_t endX, int32_t endY) override;
  void Circle(int32_t cx, int32_t cy, int32_t r) override;
  void FillRect(const TRect& rect) override;

  // The painter itself, for what a host draws beside the core's drawing
  // (marks, texts) on the same image. Its pen and brush are the host's
  // own: the canvas sets them again before it next draws through the painter.
  QPainter& Painter() {
    painterPenStale_ = true;
    return painter_;
  }

 private:
  bool PaintsPlainly() const;
  void SyncPainterPen();
  void RasterLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);

  QPainter painter_;
  TColor pen_ = 0;
  bool painterPenStale_ = false;
  QColor brush_{Qt::black};
  QPoint penPos_;
  // The image's pixels when lines may be set directly; null otherwise.
  uint32_t* pixels_ = nullptr;
  qsizetype pixelsPerRow_ = 0;
  int width_ = 0;
  int height_ = 0;
  uint32_t penPixel_ = 0xFF000000u;
};

}  // namespace cnc
