// The core's Canvas on a QImage, through QPainter without antialiasing: the
// previews are crisp one-pixel drawings, and no window or screen is needed,
// so it draws headless as well.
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
  // (marks, texts) on the same image.
  QPainter& Painter() { return painter_; }

 private:
  QPainter painter_;
  TColor pen_ = 0;
  QColor brush_{Qt::black};
  QPoint penPos_;
};

}  // namespace cnc
