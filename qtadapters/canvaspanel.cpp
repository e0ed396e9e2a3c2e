/*
 * Keeps an off-screen RGB32 picture behind a QFrame and turns the widget's Qt events into the
 * panel's signals. Canvas() creates or resizes the picture when asked, so drawing code and
 * CopyFrom always reach an image of the panel's current size. paintEvent only shows what is there:
 * the colour, then the picture, then the frame. Mouse tracking is on, so MouseMove also fires with
 * no button held.
 */
#include "canvaspanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace cnc {

TCanvasPanel::TCanvasPanel(QWidget* parent) : QFrame(parent) { setMouseTracking(true); }

QImage& TCanvasPanel::Canvas() {
  // A panel not yet laid out has size 0. A QImage of size 0 is null and would be created again on
  // every call, so the size is at least 1x1.
  const QSize size = this->size().expandedTo(QSize(1, 1));
  if (canvas_.isNull()) {
    canvas_ = QImage(size, QImage::Format_RGB32);
    canvas_.fill(color_.isValid() ? color_ : QColor(Qt::black));
  } else if (canvas_.size() != size) {
    // The new image is filled with the colour and the old picture is drawn at its top-left corner.
    // Growing keeps every pixel; shrinking crops the right and bottom edges.
    QImage grown(size, QImage::Format_RGB32);
    grown.fill(color_.isValid() ? color_ : QColor(Qt::black));
    QPainter p(&grown);
    p.drawImage(0, 0, canvas_);
    p.end();
    canvas_ = std::move(grown);
  }
  return canvas_;
}

void TCanvasPanel::CopyFrom(const QImage& source, const cnc::TRect& rect) {
  QImage& canvas = Canvas();
  // Canvas() runs before this check, so even a null source leaves the panel with a canvas.
  if (source.isNull()) return;
  // Right and Bottom are exclusive: Left 10 and Right 20 give a width of 10, covering x 10 to 19.
  const QRect r(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
  QPainter p(&canvas);
  p.drawImage(r.topLeft(), source, r);
  p.end();
  update();
}

void TCanvasPanel::ClearPicture() {
  // With a null image HasPicture() is false, and the next Canvas() call starts over with a fresh
  // image in the panel's colour.
  canvas_ = QImage();
  update();
}

void TCanvasPanel::SetColor(const QColor& color) {
  color_ = color;
  update();
}

void TCanvasPanel::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  if (color_.isValid()) p.fillRect(rect(), color_);
  if (!canvas_.isNull()) p.drawImage(0, 0, canvas_);
  p.end();
  // The frame is painted last, so it lies over the picture.
  QFrame::paintEvent(event);
}

void TCanvasPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  emit Resized();
}

void TCanvasPanel::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TCanvasPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseMove(event->buttons(), event->modifiers(), at.x(), at.y());
}

void TCanvasPanel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit MouseUp(event->button(), event->modifiers(), at.x(), at.y());
  // Only the release point decides Clicked; where the press happened is not checked.
  if (rect().contains(at)) emit Clicked();
}

void TCanvasPanel::wheelEvent(QWheelEvent* event) {
  // Integer division truncates toward zero: -240 gives -2, 15 gives max(1, 0) = 1 and -15 gives
  // min(-1, 0) = -1.
  const int delta = event->angleDelta().y();
  // The event is accepted before the early return, so even a sideways wheel does not pass on to
  // the parent.
  event->accept();
  if (delta == 0) return;  // a sideways wheel zooms nothing
  const QPoint at = event->position().toPoint();
  // One notch is 120; the handlers look only at the sign, so a fine-grained
  // touchpad step still counts as one notch.
  emit MouseWheel(delta > 0 ? std::max(1, delta / 120) : std::min(-1, delta / 120), at.x(), at.y());
}

void TCanvasPanel::enterEvent(QEnterEvent* event) {
  QFrame::enterEvent(event);
  emit MouseEnter();
}

void TCanvasPanel::leaveEvent(QEvent* event) {
  QFrame::leaveEvent(event);
  emit MouseLeave();
}

}  // namespace cnc

#include "moc_canvaspanel.cpp"
