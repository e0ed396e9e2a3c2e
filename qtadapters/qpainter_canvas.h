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
//
// Arcs and circles stay QPainter's: their pixels are its own. But a program
// of depth passes draws the same outline at every depth, a pocketing or
// surfacing job the same few radii all over the part, and QPainter spends
// microseconds on each (a path, its flattening, the cosmetic stroker). So
// when the same arc or circle comes a second time, QPainter draws it once
// more on a scratch image of the same size, the pixels it set are kept, and
// from then on that call only sets those pixels. "The same" is the same
// size and angles anywhere on the image, since QPainter sets the same
// pixels for a shape moved by whole pixels; a shape the image's edge cuts
// is the same only where it lies. Shapes whose box lies wholly off the
// image are not drawn at all: they could not set a pixel.
#pragma once

#include "canvas.h"

#include <QImage>
#include <QPainter>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cnc {

// Converts a 0xBBGGRR colour to Qt's.
QColor ToQColor(TColor color);

class QPainterCanvas final : public Canvas {
 public:
  // Paints on image until the canvas is destroyed; the image must outlive it
  // and must not have another painter meanwhile.
  explicit QPainterCanvas(QImage& image);
  ~QPainterCanvas() override;
  QPainterCanvas(const QPainterCanvas&) = delete;
  QPainterCanvas& operator=(const QPainterCanvas&) = delete;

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
  // The rest of its state (clip, transform, opacity, composition, render
  // hints) the canvas reads again after each call, so a host changes that
  // state through a fresh call, not through a reference kept from before.
  QPainter& Painter() {
    painterPenStale_ = true;
    plainKnown_ = false;
    return painter_;
  }

 private:
  // An arc or circle call as QPainter receives it.
  struct ShapeKey {
    std::array<int32_t, 7> V;
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const;
  };
  // The pixels of a shape seen before: first..first+count in shapePixels_,
  // once it has been taken from the scratch image.
  struct ShapePixels {
    uint32_t First = 0;
    uint32_t Count = 0;
    bool Taken = false;
  };

  // Whether pixels may be set straight into the image: a 32-bit image and a
  // painter that paints plainly (no clip, transform, opacity or composition
  // mode of a host's). Shapes also need it without antialiasing.
  bool PaintsPlainly();
  bool PaintsShapesPlainly();
  void ReadPainterState();
  void SyncPainterPen();
  void RasterLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
  // Draws an arc or circle whose pixels lie within box (inclusive), through
  // the pixel cache where the painter state allows it. draw paints it with
  // a painter.
  // key names the shape where it lies, movedKey wherever it lies (its
  // size and angles only).
  template <typename Draw>
  void DrawShape(const ShapeKey& key, const ShapeKey& movedKey, int64_t left, int64_t top, int64_t right,
                 int64_t bottom, const Draw& draw);
  bool TakeShape(ShapePixels& entry, int left, int top, int right, int bottom, uint32_t origin,
                 const std::function<void(QPainter&)>& draw);

  QPainter painter_;
  TColor pen_ = 0;
  bool painterPenStale_ = false;
  // The painter state as last read; asking Qt for it per line costs more
  // than a short line.
  bool plainKnown_ = false;
  bool plain_ = false;
  bool plainShapes_ = false;
  QColor brush_{Qt::black};
  QPoint penPos_;
  // The image and its pixels when lines may be set directly; null otherwise.
  QImage* image_ = nullptr;
  uint32_t* pixels_ = nullptr;
  qsizetype pixelsPerRow_ = 0;
  int width_ = 0;
  int height_ = 0;
  uint32_t penPixel_ = 0xFF000000u;

  std::unordered_map<ShapeKey, ShapePixels, ShapeKeyHash> shapes_;
  std::vector<uint32_t> shapePixels_;  // image offsets (row * pixelsPerRow_ + x)
  std::unique_ptr<QImage> scratch_;     // all zero between takes
  std::unique_ptr<QPainter> scratchPainter_;
};

}  // namespace cnc
