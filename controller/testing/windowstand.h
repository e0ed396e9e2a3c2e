// What every window test of the controller stands on: a program folder of
// its own, the simulated board, message boxes captured, the operator's
// message windows answered "Готово" and remembered, and the main window on
// that folder. Built and torn down as a fresh start and an exit of the
// program leave the globals, so no test sees what the one before it left.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <clocale>
#include <memory>

#include "boardsim.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "msgbox.h"
#include "notices.h"
#include "planner.h"
#include "scratch_test_support.h"
#include "mainwindow.h"
#include "windowstate.h"

namespace cncctl::testing {

// Puts back what a window test may leave behind: the window library's, the
// controller's and the core's state, through the libraries' own resets, and
// the user's locale, which the window's start-up switches to C for its
// numbers for the rest of the process (a new process starts in the user's
// locale again, and a Russian run of the tests would otherwise go on with a
// point). The one place the window tests reset anything, before a test and
// after it.
inline void ResetForWindowTest() {
  WindowState.Reset();
  ResetControllerState();
  cnc::ResetCoreGlobals();
  std::setlocale(LC_NUMERIC, "");
  QLocale::setDefault(QLocale::system());
}

// Whether the simulated bus holds the board when the window starts.
enum class TBoardOnBus { Absent, Present };

class TWindowStand {
 public:
  explicit TWindowStand(TBoardOnBus board = TBoardOnBus::Absent) {
    if (board == TBoardOnBus::Absent) scope.Board().SetBus({});  // demonstration mode
    AnswerTheMessageWindows();
  }
  // The window goes first, as at an exit; the globals are put back last.
  ~TWindowStand() { form.reset(); }
  TWindowStand(const TWindowStand&) = delete;
  TWindowStand& operator=(const TWindowStand&) = delete;

  // The main window on the program folder, as a start makes it; a window
  // still open is closed first, as a restart does.
  TForm1& Open() {
    form.reset();
    form = std::make_unique<TForm1>(scratch.Path());
    return *form;
  }
  TForm1& Form() { return *form; }
  // The window closes, as at an exit: what it writes is on disk after this.
  void Close() { form.reset(); }
  // An exit and a new start of the program on the same folder and board:
  // the new process finds the globals and the locale as they start.
  TForm1& Restart() {
    Close();
    ResetForWindowTest();
    AnswerTheMessageWindows();
    return Open();
  }

 private:
  void AnswerTheMessageWindows() {
    SetModalHandler([this](const QStringList& lines) {
      windows << lines.join(" | ");
      return true;
    });
  }

  struct TReset {
    TReset() { ResetForWindowTest(); }
    ~TReset() { ResetForWindowTest(); }
  } reset_;

 public:
  TScratch scratch;
  cnc::testing::TSimulatedBoardScope scope;
  qtc::TMessageCapture messages;
  // The message windows the run showed, their lines joined by " | ".
  QStringList windows;
  std::unique_ptr<TForm1> form;
};

}  // namespace cncctl::testing
