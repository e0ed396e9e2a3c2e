// A panel a window draws on (the controller's preview and map, the CAM
// editor's view): it keeps its own picture (the panel's canvas), which
// handlers draw into at any time and which is shown on the next paint, and
// it reports mouse, wheel and size events as signals, so the window's
// handlers can be wired to it like to any control.
//
// A panel without a picture and without a colour paints nothing, so a
// panel laid over another lets the one below show through; that is how an
// image control lies on a drawing panel.
//
// Contract: GUI thread only.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>

#include "cncglobals.h"  // TRect

namespace cnc {

class TCanvasPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TCanvasPanel(QWidget* parent = nullptr);

  // The panel's canvas, as large as the panel; created on first use and
  // resized with the panel (the drawing is kept where it fits).
  QImage& Canvas();
  // Copies `rect` of `source` to the same place on the canvas.
  void CopyFrom(const QImage& source, const cnc::TRect& rect);
  // Drops the picture: the panel shows its colour (or what lies below).
  void ClearPicture();
  bool HasPicture() const { return !canvas_.isNull(); }

  // The panel's own colour under the picture; an invalid colour paints none.
  void SetColor(const QColor& color);
  QColor Color() const { return color_; }

 signals:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseLeave();
  void MouseEnter();
  void MouseWheel(int wheelDelta, int x, int y);
  void Resized();
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QImage canvas_;
  QColor color_;
};

}  // namespace cnc
