// What several of the main window's files share: the parameter panel's size,
// the fit of a worded button and the captions that act as buttons.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QSize>

#include <algorithm>
#include <functional>

namespace cam {

inline constexpr QSize kParameterPanelSize(164, 452);

// Buttons with a word such as "G41" keep it whole.
inline void FitButton(QAbstractButton* b, int minimumPx) {
  b->setMinimumWidth(std::max(minimumPx, b->fontMetrics().horizontalAdvance(b->text()) + 12));
}

// A label that reports clicks, for the captions that act as buttons.
class TClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (OnClick) OnClick();
  }
};

}  // namespace cam
