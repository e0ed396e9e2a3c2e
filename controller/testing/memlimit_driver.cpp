// Linked with cncctl's own main.cpp: the program with a long program loaded
// presses Start once the address space leaves too little room for the run's
// blocks, then quits as the operator's exit does (see
// qtcommon/testing/sizelimit.h). The program is gcode/big.nc beside the
// executable. What the window shows after Start comes out as one more
// message: "go=<Go shown> tabs=<tab bar shown> stopline=<StopLine>".
#include "testing/sizelimit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "ctlglobals.h"
#include "msgbox.h"
#include "run.h"
#include "mainwindow.h"

namespace {

// Room left for the run: more than the window needs to go on and to save at
// exit, far less than the blocks of the test's program.
constexpr unsigned long long kHeadroomBytes = 16ULL * 1024 * 1024;
constexpr int kSessionWaitMs = 10000;

[[maybe_unused]] const bool kArmed = qtc::testing::ArmChild([] {
  auto* form = qtc::testing::TopLevel<cncctl::TForm1>();
  if (form == nullptr) return;
  // The exit writes the session only once the start has read it.
  QElapsedTimer waited;
  waited.start();
  while (!form->SessionLoaded && waited.elapsed() < kSessionWaitMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (!form->LoadChosenFile(cncctl::GcodeDir + QStringLiteral("big.nc"))) return;
  form->pc1->setCurrentWidget(form->tsWork);
  QCoreApplication::processEvents();
  if (!qtc::testing::LimitAddressSpace(kHeadroomBytes)) return;
  form->bGo->click();
  qtc::ShowMessage(nullptr, QStringLiteral("go=%1 tabs=%2 stopline=%3")
                                .arg(int(form->bGo->isVisibleTo(form)))
                                .arg(int(form->pc1->tabBar()->isVisibleTo(form)))
                                .arg(cncctl::StopLine));
});

}  // namespace
