// Placing a main window on the screen it opens on. The machines are often
// run from a 1024 x 600 netbook or panel PC, where a window of its designed
// size with its title bar would reach below the screen's edge.
#pragma once

#include <QRect>

class QWidget;

namespace qtc {

// Room kept above a window for the window manager's title bar and frame;
// a window is placed before they exist.
inline constexpr int kTitleBarPx = 30;

// Cuts `window` to the free area of the screen `available` (its title bar
// included, never below its minimum size) and centres it there.
void FitOnScreen(QWidget* window, const QRect& available);
// The same on the primary screen, where a program's main window opens.
void FitOnPrimaryScreen(QWidget* window);

}  // namespace qtc
