// A program run: the Go button's logic. The whole listing is interpreted
// into CmdArray first; then, line by line, the M codes are carried out, XY
// moves are offset for cutter compensation and joined at their corners, and
// every move goes to the block executor, which plans it at once and turns it
// into step pulses one block later (when the next move, a synchronisation
// point or the end arrives), joining the two at a common speed when they
// continue each other closely.
//
// The run lives on the GUI thread inside the Go handler; the window stays
// alive through the core's waits (Hooks.ProcessMessages), where pause,
// resume, postpone and stop run nested. They act on the run only through
// StopFlag and HoldFlag.
//
// Contract: GUI thread only. Reads and writes the run state below, CmdArray,
// PendingMove, MoveRecord, StepResidual, StopFlag, HoldFlag and
// PanY; reads ProgramLines (or the view's lines), ToolRadius and Ust. The
// parse pass interprets with its own record and leaves its end state in
// CurrentCmd for the block grid.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "mcodes.h"
#include "planner.h"

namespace cncctl {

// ---- Run state (the run group, ctlglobals.h) -----------------------------------

// Listing line from which a run starts: 0 none, > 0 the resume point of an
// interrupted run, -1 the last run completed. During a run, the line of the
// last XY block whose move went to pulse generation.
inline int32_t& StopLine = RunState.StopLine;
// Start point (mm, on the tool-centre path) of the block at StopLine.
inline cnc::TPosition& StopPoint = RunState.StopPoint;
// Machine position at which the program started.
inline cnc::TPosition& StartPoint = RunState.StartPoint;
// The last block with an X or Y word handed to the planner.
inline cnc::TGCommand& LastBlock = RunState.LastBlock;
// Whole minutes since the start of the run.
inline double& ElapsedMin = RunState.ElapsedMin;
// The load-time estimate plus 1 (minutes), written by the loader.
inline double& TotalMin = RunState.TotalMin;
// Set once the program is ending (the window closed, a quick exit, a
// postpone on its way out): from then on nothing moves, switches on or asks
// the operator, whatever clears StopFlag meanwhile (a continue, a key jog's
// end). A new start clears it.
inline bool& ProgramEnding = RunState.ProgramEnding;

// What a run shows and reads in the main window. Unbound members do nothing.
struct TRunView {
  // The program's lines as the Work listing shows them; nullptr: ProgramLines.
  const std::vector<std::string>* Lines = nullptr;
  // The run's controls: tab bar and Go hidden, the run panel shown.
  cnc::THook<void()> BeginRun;
  // The idle controls back: pause hidden, Go and options shown, tab bar
  // shown, the delayed redraw started.
  cnc::THook<void()> EndRun;
  // lb2 selects the line; with scroll, a line past the fifth is brought to
  // the fifth row from the top.
  cnc::THook<void(int32_t line, bool scroll)> SelectLine;
  cnc::THook<void(const QString&)> ShowStatusLine;  // Edit4
  cnc::THook<void(const QString&)> ShowFeed;        // lFill
  cnc::THook<void(const cnc::TGCommand&)> ShowBlock;  // sgXYZ
  cnc::THook<void(int32_t comp)> ShowComp;           // ImG40, ImG41, imG42
  // sgTime column 1: remaining, estimate, elapsed.
  cnc::THook<void(const QString& remaining, const QString& estimate, const QString& elapsed)> ShowTimes;
  // WorkBmp: cleared at the start, and one block drawn (colour 0: its
  // depth colour). The image may be replaced between two calls (a redraw
  // nested in a wait), so nothing holds a painter on it across them.
  cnc::THook<void()> ClearWork;
  cnc::THook<void(const cnc::TGCommand& block, cnc::TColor color)> DrawBlock;
  cnc::THook<void()> PresentWork;             // WorkBmp onto P2
  // Milliseconds of a monotonic clock; unbound: the steady clock.
  cnc::THook<int64_t()> NowMs;
  // How far the parse pass of a long program is, 0..100, shown while the
  // window's events run between its pieces.
  cnc::THook<void(int32_t percent)> ShowProgress;
  // The planner refused the move of this line (no feed, an arc without a
  // centre, a move beyond the step counters): the run has ended there.
  cnc::THook<void(int32_t line)> MoveRefused;
  // The M codes' controls; the feed override read by the moves too.
  TMCodeView MCodes;
};

// The board's step counters, read once the board has stopped (a status
// reading may be old or taken while an axis still moved), into PosSteps and
// CurPos; without a board, the counters kept here stand for the board's.
// False when the board still reported a move at the end of the wait (the
// counters read then are where it was passing).
bool ReadIdlePosition();
// The same with the window alive: while the board reports a move, GUI
// messages are processed (WaitMoveDone) up to the same bound, so a stop
// pressed or the window closed meanwhile is taken at once; `waiting` runs
// once before that wait. False also when the program ends meanwhile, and
// then the counters are not read. GUI thread.
bool ReadIdlePositionLive(const std::function<void()>& waiting);

// The machine stopped for good, in whatever moves or is about to (a run, a
// resume's moves, a lift or descent, a jog, a roll-back): ProgramEnding set
// and the board's stop sent. Spindle and coolant go off in the shutdown
// that follows.
void StopForExit();

// Watches the board link from wherever the window waits: tells the window
// of a silence and of its end, and stops a run under way, with its
// message, when the board took part of a block or stayed silent past the
// link's bound. GUI thread.
void WatchBoardLink();

// The Go button: runs the program from the start, or from StopLine when it
// is positive (a resumed run). Returns when the run has ended or stopped.
// A program whose blocks do not fit in memory is refused before anything
// is shown or moved (ReserveRunMemory).
void RunProgram(const TRunView& view);

// Bytes a run holds for a program of `lineCount` lines beyond its lines:
// one interpreted block per line, made before the first move.
uint64_t RunMemoryBytes(std::size_t lineCount);
// Makes that room in CmdArray before anything moves. False when the memory
// is not there, after a message (the core's ShowMessage hook) naming what
// the program needs; CmdArray and everything else are then as they were.
bool ReserveRunMemory(std::size_t lineCount);

// Plans block, joins it with the pending move, runs the pending move (the
// core's block queue, its pending move in PendingMove) and keeps the run
// state and the displays current. Only the run pass calls it
// (and tests). Overwrites block.Delta with Target - Start. False when the
// planner refused the move.
bool ExecuteBlock(cnc::TGCommand& block, const TRunView& view);

// The run's join rule, which its block queue (cnc::TBlockQueue) is given:
// the two moves are joined at their common point when both are feed moves
// (G1-G3) in the XY plane that continue each other within the small angle
// (a sine below 0.2 and no reversal).
bool JoinsWith(const cnc::TArcTrackParam& first, const cnc::TArcTrackParam& second);

// The remaining, estimate and elapsed texts of the time display for s whole
// seconds since the start.
struct TTimeTexts {
  QString Remaining, Estimate, Elapsed;
};
TTimeTexts TimeTexts(int64_t seconds, double totalMin);

}  // namespace cncctl
