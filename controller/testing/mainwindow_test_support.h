// What window tests on the connected board share: a tab entered the way the
// operator enters it.
#pragma once

#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <QWidget>

#include "mainwindow.h"

namespace cncctl::testing {

// Enters a tab and waits for its deferred redraw, which starts the status
// timer. The tab's first layout resizes its panels, which asks for the
// redraw once more: it is waited for too, as it clears the run's flags.
inline void EnterTab(TForm1& form, QWidget* page) {
  form.pc1->setCurrentWidget(page);
  QTRY_VERIFY(form.TimerUSB->isActive() && !form.TimerDelay->isActive());
  QTest::qWait(3 * form.TimerDelay->interval() / 2);
  QTRY_VERIFY(!form.TimerDelay->isActive());
}

}  // namespace cncctl::testing
