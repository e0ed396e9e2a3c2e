/*
 * Draws a vertical gauge: a grey bar with eleven ticks, a red arrow with blue fill below it, and
 * the max, min and current numbers as text. Each setter stores its value and asks for a repaint.
 * PointerFraction maps the value into the range for paintEvent.
 */
#include "gnoumeter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "qnumtext.h"

namespace cncctl {

TindGnouMeter::TindGnouMeter(QWidget* parent) : QWidget(parent) { setMinimumWidth(60); }

void TindGnouMeter::SetValue(double v) {
  value_ = v;
  update();
}

void TindGnouMeter::SetValueMin(double v) {
  min_ = v;
  update();
}

void TindGnouMeter::SetValueMax(double v) {
  max_ = v;
  update();
}

void TindGnouMeter::SetSignUnit(const QString& unit) {
  unit_ = unit;
  update();
}

void TindGnouMeter::SetDigits(int digits) {
  // Decimals are held to 0..6, so 9 becomes 6 and -1 becomes 0.
  digits_ = std::clamp(digits, 0, 6);
  update();
}

// With min -2 and max 5, value 1.5 gives 3.5/7 = 0.5; value 8 gives 1 and value -4 gives 0.
double TindGnouMeter::PointerFraction() const {
  // Written as !(a > b) so that NaN limits also land here.
  if (!(max_ > min_)) return 0.5;
  const double f = (value_ - min_) / (max_ - min_);
  // A negative fraction and NaN both land at the bottom.
  if (!(f > 0.0)) return 0.0;
  return std::min(f, 1.0);
}

// Scale on the left half, numbers on the right: max at the top, min at the
// bottom, the value beside the pointer.
void TindGnouMeter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QFontMetrics fm(font());
  const int margin = fm.height();
  const int top = margin;
  const int bottom = height() - margin;
  const int scaleX = 14;
  const int scaleW = 10;
  p.fillRect(rect(), palette().window());
  p.setPen(palette().color(QPalette::WindowText));
  p.setBrush(QColor(0xE0, 0xE0, 0xE0));
  p.drawRect(scaleX, top, scaleW, std::max(0, bottom - top));
  // Ticks 0, 5 and 10 (bottom, middle and top) are drawn long.
  for (int k = 0; k <= 10; ++k) {
    const int y = bottom - (bottom - top) * k / 10;
    const int len = (k % 5 == 0) ? 8 : 4;
    p.drawLine(scaleX - len, y, scaleX, y);
  }
  const int py = bottom - static_cast<int>((bottom - top) * PointerFraction());
  QPainterPath arrow;
  arrow.moveTo(scaleX + scaleW + 1, py);
  arrow.lineTo(scaleX + scaleW + 9, py - 5);
  arrow.lineTo(scaleX + scaleW + 9, py + 5);
  arrow.closeSubpath();
  p.fillPath(arrow, QColor(0xC0, 0x20, 0x20));
  p.fillRect(scaleX + 1, py, scaleW - 1, bottom - py, QColor(0x40, 0x80, 0xC0));
  const auto text = [this](double v) { return qtc::FormatFixedQ(v, digits_) + unit_; };
  const int tx = scaleX + scaleW + 11;
  p.drawText(QPoint(2, top - 3), text(max_));
  p.drawText(QPoint(2, height() - 3), text(min_));
  // The value text follows the pointer but is clamped so its baseline stays between the scale's
  // top and bottom.
  p.drawText(QPoint(tx, std::clamp(py + fm.ascent() / 2, top + fm.ascent(), bottom)), text(value_));
}

}  // namespace cncctl

#include "moc_gnoumeter.cpp"
