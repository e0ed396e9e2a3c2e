/*
 * Shrinks a window to the screen's free area less kTitleBarPx of height, never below its minimum
 * size, then centres it horizontally and within the remaining height.
 */
#include "screenfit.h"

#include <QGuiApplication>
#include <QScreen>

#include <QWidget>

#include <algorithm>

namespace qtc {

void FitOnScreen(QWidget* window, const QRect& available) {
  const QSize room(available.width(), available.height() - kTitleBarPx);
  window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
  const QPoint topLeft(available.x() + (available.width() - window->width()) / 2,
                       available.y() + kTitleBarPx + (room.height() - window->height()) / 2);
  // Example: a 1024x600 area at 0,0 with a window whose minimum is 600 high gives y
  // 0+30+(570-600)/2 = 15; 15-30 is -15, and max keeps the top at 0.
  window->move(topLeft.x(), std::max(available.y(), topLeft.y() - kTitleBarPx));
}

void FitOnPrimaryScreen(QWidget* window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) FitOnScreen(window, screen->availableGeometry());
}

}  // namespace qtc
