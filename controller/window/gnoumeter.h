// The Z gauge of the main window: a vertical scale from ValueMin (bottom) to
// ValueMax (top) with a pointer at Value and the three numbers written
// beside it. A value outside the range pins the pointer to the nearer end;
// an empty range (max not above min) draws the pointer in the middle.
//
// Contract: GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

namespace cncctl {

class TindGnouMeter : public QWidget {
  Q_OBJECT

 public:
  explicit TindGnouMeter(QWidget* parent = nullptr);

  double Value() const { return value_; }
  double ValueMin() const { return min_; }
  double ValueMax() const { return max_; }
  QString SignUnit() const { return unit_; }

  void SetValue(double v);
  void SetValueMin(double v);
  void SetValueMax(double v);
  // Text written after each number (empty in the controller).
  void SetSignUnit(const QString& unit);
  // Decimals of the written numbers.
  void SetDigits(int digits);

  // Where the pointer stands, 0 at the bottom of the scale to 1 at the top.
  double PointerFraction() const;

  QSize sizeHint() const override { return {70, 300}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double value_ = 0.0;
  double min_ = 0.0;
  double max_ = 1.0;
  int digits_ = 3;
  QString unit_;
};

}  // namespace cncctl
