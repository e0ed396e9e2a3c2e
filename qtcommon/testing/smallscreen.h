// Whether a window can be used on the small screens these machines are run
// from: a 1024 x 600 netbook or panel PC, less the window manager's title
// bar. Used by every program's window tests.
//
//   const QStringList problems = qtc::testing::SmallScreenProblems(&window, "millcalc");
//   QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
//
// The window's minimum size and the size it opens at must fit the screen's
// usable area. The window is then shown at the size it would get there
// (its own size, cut to that area), and every visible control the operator works (buttons, check and
// radio boxes, edits, spin boxes, combo boxes, sliders, text areas, grids)
// must lie inside the window and inside every parent that clips it, unless
// a scroll area brings it into view, and must keep at least its minimum
// height. Every label's and button's text must fit its rectangle. Each
// problem is one line naming the control by its object name.
//
// When the environment variable CNC_SMALL_SCREEN_SHOTS names a folder, the
// window is also saved there as `<shotName>.png`, to be looked at.
#pragma once

#include "screenfit.h"

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace qtc::testing {

inline constexpr QSize kSmallScreen{1024, 600};
// The panel PCs run without a task bar; a title bar takes qtc::kTitleBarPx.
using qtc::kTitleBarPx;

// The area a window's frame leaves for its contents on the small screen.
QSize SmallScreenArea();

// Shows `window` (a top-level widget or dialog), checks it as above and
// returns the problems found; the window stays shown at that size.
QStringList SmallScreenProblems(QWidget* window, const QString& shotName);

}  // namespace qtc::testing
