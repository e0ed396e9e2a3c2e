// Pause, resume, quick exit and postpone of a running program, and the
// resume of a postponed job at its stop line. Every action here runs nested
// inside a wait of the run (or of another action) and acts on the run only
// through StopFlag and HoldFlag; each refuses to start again while it is
// already running.
//
// Contract: GUI thread only. Reads and writes StopLine, StopPoint,
// StartPoint, LiftCount, CurrentCmd, MoveRecord, CurPos, StopFlag and
// HoldFlag; sends board commands. The resume re-reads the program with its
// own interpreter and builds its moves in CurrentCmd.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cncglobals.h"
#include "ctlglobals.h"
#include "mcodes.h"

namespace cncctl {

// 1-mm lifts the operator made while paused; the resume lowers them again.
inline int32_t& LiftCount = PauseState.LiftCount;

// What the actions show and ask of the main window. Unbound members do
// nothing.
struct TPauseView {
  // The program's lines (nullptr: ProgramLines).
  const std::vector<std::string>* Lines = nullptr;
  // bPause hidden; the pause panel, bOption and bSession shown.
  cnc::THook<void()> ShowPausePanel;
  // bSession and bPause shown, the pause panel hidden, the work view
  // repainted.
  cnc::THook<void()> ShowRunPanel;
  // The pause panel and the options hidden (the resume's last step).
  cnc::THook<void()> HidePausePanel;
  // The postpone's notice: the pause panel and the options away,
  // PStopSession shown; and PStopSession hidden again.
  cnc::THook<void()> ShowStopPanel;
  cnc::THook<void()> HideStopPanel;
  cnc::THook<void(bool shown)> ShowTabs;
  // lb1 and lb2 select the line.
  cnc::THook<void(int32_t line)> SelectLine;
  // bPause shown (the resume's moves are under way).
  cnc::THook<void()> ShowPauseButton;
  // The status timer once: CurPos from the board.
  cnc::THook<void()> ReadPosition;
  // CurPos from the board's counters once it stands; the exit keeps it as
  // the machine's position (the reset that follows may clear the counters).
  cnc::THook<void()> TakeIdlePosition;
  // One re-interpreted line drawn on the work view in its depth colour.
  cnc::THook<void(const cnc::TGCommand&)> DrawLine;
  // The Go button's run.
  cnc::THook<void()> StartRun;
  // The application is told to end once control is back in its loop.
  cnc::THook<void()> Terminate;
  TMCodeView MCodes;
};

// The pause button (or any key during a run).
void PauseRun(const TPauseView& view);
// Lowers the lifts and lets the board go on. False when it did nothing: the
// board still busy, or a resume already under way.
bool ResumeRun(const TPauseView& view);
// Stop, reset and end the program.
void QuickExit(const TPauseView& view);
// The end-switch dialog's stop.
void ResetAndExit(const TPauseView& view);
// Lift to the program's top, stop, spindle and coolant off, reset, end.
// False when a postpone is already running.
bool PostponeRun(const TPauseView& view);
// The postpone's notice clicked while it waits: the job goes on at its
// stop line instead.
void ResumePostponed(const TPauseView& view);
// Continues the job at StopLine: re-interprets up to it, switches spindle
// and coolant back on, goes up, over and down to StopPoint and runs the
// rest. Nothing is run when the listing is empty or StopLine lies past it.
void ResumeFromStop(const TPauseView& view);
// One straight move from cmd.Start to cmd.Target at cmd.F (override
// applied), waited for.
void MoveToBlock(cnc::TGCommand& cmd, int32_t forsPercent);

// Largest Z move sent in one piece while the pause panel is shown: the
// board layer shortens longer ones as key jogs.
inline constexpr int32_t kWholeMovePiece = 10000;
// A Z move of `steps` made whole, in pieces the board layer never shortens,
// each waited for.
void SendWholeZMove(int32_t steps, int32_t period, int32_t ramp);

}  // namespace cncctl
