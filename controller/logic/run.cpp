#include "run.h"

#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>

#include "blockqueue.h"
#include "board.h"
#include "comppath.h"
#include "ctltexts.h"
#include "garray.h"
#include "gcode.h"
#include "loadcheck.h"
#include "pacer.h"
#include "notices.h"
#include "qnumtext.h"
#include "portring.h"
#include "preview.h"
#include "pulses.h"
#include "status.h"
#include "usblink.h"

namespace cncctl {

namespace {

// Two moves continue each other when the sine of the turn between them is
// below this (about 11.5 degrees): close enough to pass the common point
// without stopping.
constexpr double kJoinSine = 0.2;
constexpr cnc::TColor kOffsetPathColor = 0x808080;
constexpr cnc::TColor kArcLinkColor = 0x00FFFF;
constexpr cnc::TColor kLineLinkColor = 0x0000FF;

// The run's look-ahead (the run group).
cnc::TBlockQueue& g_blocks = RunState.Blocks;

const std::vector<std::string>& LinesOf(const TRunView& view) {
  return view.Lines != nullptr ? *view.Lines : cnc::ProgramLines;
}

int64_t NowMs(const TRunView& view) {
  if (view.NowMs.Bound()) return view.NowMs();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Every packet of the moves before this block must have reached the board
// before the block's spindle, coolant or stop command, and the operator is
// asked to change the tool only once the machine stands: the pending move
// is run and flushed and the board waited for, whether or not the block
// also moves.
bool IsSyncPoint(const cnc::TGCommand& block) {
  constexpr uint8_t kSyncWords = (1u << cnc::kWordToolChange) | (1u << cnc::kWordSpindle) |
                                 (1u << cnc::kWordCoolant) | (1u << cnc::kWordS) |
                                 (1u << cnc::kWordProgramStop);
  return (block.WordFlags & kSyncWords) != 0;
}

// How long a reading of the idle position waits for a running move to end
// before it takes the position anyway: longer than any jog the operator can
// start takes to stop after its key or button is released.
constexpr int32_t kIdleWaitLimitMs = 5000;
constexpr int32_t kIdlePollMs = 10;

// Polling interval (ms) of the wait for the worker to empty the ring.
constexpr int32_t kRingPollMs = 2;

// Runs and flushes the pending move and waits until the machine stands:
// every packet sent (the board may report idle between two packets while
// the ring still holds some) and the board no longer busy. A pause holds
// the wait, a stop ends it.
void DrainPending() {
  g_blocks.FlushAll();
  cnc::RingFlush();
  while (!cnc::StopFlag && cnc::Connected && !cnc::RingIsEmpty()) {
    cnc::Hooks.ProcessMessages();
    cnc::SleepMs(kRingPollMs);
  }
  cnc::WaitIdle();
}

void ShowTime(const TRunView& view, int64_t startMs, int64_t& shownSecond) {
  const int64_t s = (NowMs(view) - startMs) / 1000;
  ElapsedMin = static_cast<double>(s / 60);
  // The texts change once a second at most; a program of short moves must
  // not spend its time rewriting them.
  if (s == shownSecond) return;
  shownSecond = s;
  const TTimeTexts t = TimeTexts(s, TotalMin);
  view.ShowTimes(t.Remaining, t.Estimate, t.Elapsed);
}

// The idle controls back, as before the run.
void GiveWindowBack(const TRunView& view) {
  view.EndRun();
  view.ShowBlock(cnc::CurrentCmd);
}

// A completed run, or one ended by a refused move: the last move is run,
// the machine waited for and the idle controls come back. A job left
// unfinished stops its spindle and coolant: no one would otherwise. A run
// the link failed under is not complete, whatever line it reached.
void FinishRun(const TRunView& view, bool completed) {
  DrainPending();
  if (completed && !RunState.LinkLost) {
    cnc::CmdArray.clear();
    StopLine = -1;
  } else {
    SwitchSpindleAndCoolantOff();
  }
  GiveWindowBack(view);
}

// A run stopped from outside (the alarm's stop and roll-back): the machine
// is stopped already. Unless the program is ending, or a resumed run took
// this one's place and owns the window now, the operator gets the window
// back to go on from here.
void StoppedRun(const TRunView& view, uint64_t generation) {
  if (ProgramEnding || generation != RunState.Generation) return;
  GiveWindowBack(view);
}

// The moves of one line: a Z-only block as it stands, an XY block on the
// offset path with the link to the next compensated block, each drawn and
// executed. False when the planner refused one of them.
bool RunLineMoves(const TRunView& view, const std::vector<std::string>& lines, int32_t line, cnc::TGCommand& block,
                  cnc::TGCommand& seg, cnc::TPosition& pathEnd) {
  // The planner swings every arc in XY: an arc programmed in XZ or YZ would
  // cut where the program never goes; and the axis words of G10, G52, G53
  // or G92 name no point of the work to move to. The loader refuses both; a
  // run never trusts that no other path brought one here.
  if ((cnc::IsArcOutsideXYPlane(block) || cnc::HasCoordSystemAxisWords(block)) && block.LineNo >= StopLine) {
    return false;
  }
  if (!cnc::HasXYWord(block) && cnc::HasZWord(block)) {
    if (!ExecuteBlock(block, view)) return false;
    pathEnd.Z = block.Target.Z;
  }
  if (cnc::HasXYWord(seg)) {
    cnc::TCorner corner;
    int32_t next = -1;
    if (seg.Comp != 40) {
      next = cnc::FindNextXYBlock(line, lines);
      if (next > 0) corner = cnc::JoinCorner(block, seg, cnc::CmdArray[static_cast<size_t>(next)]);
    }
    if (seg.Motion != 0) view.DrawBlock(seg, kOffsetPathColor);
    if (!ExecuteBlock(seg, view)) return false;
    pathEnd = seg.Target;
    view.PresentWork();
    if (corner.Kind != cnc::TCornerKind::None && corner.Kind != cnc::TCornerKind::Trimmed) {
      cnc::TGCommand& link = corner.Link;
      // The link is a feed move even after a rapid, whose F may not be set
      // yet (a compensated approach before the program's first F): it
      // leads into the next block and moves at that block's feed, which
      // the loader has checked.
      if (seg.Motion == 0) link.F = cnc::CmdArray[static_cast<size_t>(next)].F;
      view.DrawBlock(link, corner.Kind == cnc::TCornerKind::Arc ? kArcLinkColor : kLineLinkColor);
      // A link too short to move is not made: the tool stays where it
      // is, and so does the path end, or every later move would be off
      // by the link.
      if (cnc::PosLength(link.Delta) > cnc::kMinLinkMm) {
        // The link belongs to its line, whose move starts at the offset
        // block's start: a resume from this line must go there, not to
        // the link's start, or every move after it is shifted by the
        // block.
        const cnc::TGCommand ownBlock = LastBlock;
        const bool linked = ExecuteBlock(link, view);
        LastBlock = ownBlock;
        if (!linked) return false;
        pathEnd = link.Target;
      }
    }
  }
  if (block.Motion != 0) view.DrawBlock(block, 0);
  return true;
}

// Counts the run as under way for its life.
class TRunUnderWay {
 public:
  TRunUnderWay() { ++RunState.RunsUnderWay; }
  ~TRunUnderWay() { --RunState.RunsUnderWay; }
  TRunUnderWay(const TRunUnderWay&) = delete;
  TRunUnderWay& operator=(const TRunUnderWay&) = delete;
};

}  // namespace

void WatchBoardLink() {
  cnc::WatchBoardSilence();
  if (RunState.RunsUnderWay == 0 || RunState.LinkLost) return;
  if (!cnc::LinkFaulted() && !cnc::BoardGoneNow()) return;
  RunState.LinkLost = true;
  // The stop goes before anything still queued; spindle and coolant go
  // off after it, when the board answers.
  cnc::SendStop();
  SwitchSpindleAndCoolantOff();
  ShowNotice(QString::fromUtf8(texts::kLinkLost));
}

void StopForExit() {
  ProgramEnding = true;
  cnc::SendStop();
}

namespace {

// The board's counters as they stand now into PosSteps, and CurPos from
// them; false when the board reports a move.
bool ReadPositionNow() {
  bool stillMoving = false;
  if (cnc::Connected && cnc::ReadStatus() > 0) {
    const cnc::TStatusBlock status = cnc::StatusBlock.Load();
    cnc::PosSteps = cnc::MakePosI(status.StepCounter(1), status.StepCounter(2), status.StepCounter(3));
    stillMoving = status.Busy();
  }
  // Demonstration mode: the simulated counters are always current.
  cnc::CurPos = cnc::StepsToPos(cnc::PosSteps, cnc::Ust.StepsPerMm);
  return !stillMoving;
}

bool BoardReportsMove() { return cnc::Connected && cnc::ReadStatus() > 0 && cnc::StatusBlock.Load().Busy(); }

}  // namespace

bool ReadIdlePosition() {
  if (cnc::Connected) {
    int32_t waitedMs = 0;
    while (BoardReportsMove() && waitedMs < kIdleWaitLimitMs) {
      cnc::SleepMs(kIdlePollMs);
      waitedMs += kIdlePollMs;
    }
  }
  return ReadPositionNow();
}

bool ReadIdlePositionLive(const std::function<void()>& waiting) {
  if (BoardReportsMove()) {
    if (waiting) waiting();
    WaitMoveDone(kIdleWaitLimitMs);
  }
  if (ProgramEnding) return false;
  return ReadPositionNow();
}

TTimeTexts TimeTexts(int64_t seconds, double totalMin) {
  const int64_t minutes = seconds / 60;
  const int64_t secs = seconds % 60;
  TTimeTexts t;
  t.Elapsed = qtc::FormatIntQ(minutes) + ":" + (secs < 10 ? "0" : "") + qtc::FormatIntQ(secs);
  t.Remaining = qtc::FormatIntQ(cnc::Round(totalMin - static_cast<double>(minutes))) + QString::fromUtf8(texts::kMinutes);
  t.Estimate = qtc::FormatIntQ(cnc::Round(totalMin)) + QString::fromUtf8(texts::kMinutes);
  return t;
}

bool JoinsWith(const cnc::TArcTrackParam& first, const cnc::TArcTrackParam& second) {
  return cnc::JoinsWithin(first, second, kJoinSine);
}

bool ExecuteBlock(cnc::TGCommand& block, const TRunView& view) {
  if (!cnc::HasAxisWord(block) || block.LineNo < StopLine) return true;
  block.Delta = cnc::PosSub(block.Target, block.Start);
  cnc::TArcTrackParam rec;
  if (!cnc::PlanBlockMove(block, view.MCodes.FeedOverridePercent(), rec)) return false;
  g_blocks.Add(rec);

  StopPoint = LastBlock.Start;
  StopLine = LastBlock.LineNo;
  view.ShowFeed(QString::fromUtf8(texts::kFeedPrefix) + qtc::FormatIntQ(cnc::Round(g_blocks.Pending().Feed * 60.0)));
  g_blocks.FlushSettled();
  if (cnc::HasXYWord(block)) LastBlock = block;

  view.ShowBlock(block);
  view.SelectLine(block.LineNo, true);
  if (view.ShowStatusLine.Bound()) {
    const std::vector<std::string>& lines = LinesOf(view);
    const auto at = static_cast<size_t>(block.LineNo);
    const QString text = at < lines.size() ? QString::fromStdString(lines[at]) : QString();
    view.ShowStatusLine(qtc::FormatIntQ(block.LineNo) + " " + text);
  }
  view.ShowComp(block.Comp);
  return true;
}

uint64_t RunMemoryBytes(std::size_t lineCount) { return uint64_t{lineCount} * sizeof(cnc::TGCommand); }

bool ReserveRunMemory(std::size_t lineCount) {
  try {
    // Whole or not at all: reserve leaves the array as it was when it throws.
    cnc::CmdArray.reserve(lineCount);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  constexpr uint64_t kMb = 1024 * 1024;
  const auto neededMb = static_cast<int64_t>((RunMemoryBytes(lineCount) + kMb - 1) / kMb);
  const QString text = QString::fromUtf8(texts::kRunNoMemory)
                           .arg(qtc::FormatIntQ(static_cast<int64_t>(lineCount)), qtc::FormatIntQ(neededMb));
  cnc::Hooks.ShowMessage(text.toStdString());
  return false;
}

void RunProgram(const TRunView& view) {
  const std::vector<std::string>& lines = LinesOf(view);
  // Every block is interpreted before the first move: a program too long
  // for the memory left must be turned away here, not end the process
  // halfway with the job's state unsaved.
  if (!ReserveRunMemory(lines.size())) return;
  const uint64_t generation = ++RunState.Generation;
  const TRunUnderWay underWay;
  // A fault of the link before this run was told with the run it stopped.
  RunState.LinkLost = false;
  cnc::ClearLinkFault();

  ElapsedMin = 0.0;
  ClearMessages();
  // Cleared before the first wait: a stop in it (the window closed as the
  // run starts) must end this run, not be forgotten.
  cnc::StopFlag = false;
  cnc::HoldFlag = false;
  view.BeginRun();
  // The tab bar goes for the run and the work view grows at its top: the
  // view is drawn for its own panel's height, so the picture stays where it
  // was on the screen without moving the pan.
  cnc::Hooks.ProcessMessages();
  ElapsedMin = 0.0;
  const int64_t startMs = NowMs(view);
  view.ClearWork();
  cnc::InitArcTrackParam(cnc::MoveRecord);
  // The position shown may be a status reading taken while the last run
  // still moved, or none since: the first move starts where the board's
  // counters stand.
  ReadIdlePosition();
  if (StopLine <= 0) StartPoint = cnc::CurPos;
  cnc::TPosition pathEnd = StartPoint;
  // A resumed run names its resume line until a later XY block replaces it;
  // a postpone before then must store the same resume point again.
  LastBlock.LineNo = 0;
  if (StopLine > 0) {
    LastBlock.LineNo = StopLine;
    LastBlock.Start = StopPoint;
  }
  // Filled block by block as the lines are interpreted: writing a long
  // program's array in one go would hold the window as long again.
  cnc::CmdArray.clear();
  cnc::CmdArray.reserve(lines.size());

  // Parse pass: no interpreting between two moves of the run. The loader
  // has checked every line. The pass owns its interpreter, so whatever the
  // window does in between (a preview, a load, a nested run) reads its own.
  cnc::TInterpreter interp(StartPoint);
  cnc::TGCommand& cmd = interp.Record();
  TPacer pacer;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (pacer.DueAt(i)) {
      // A long program: the window shows how far the preparation is and
      // stays alive (a stop is honoured).
      view.ShowProgress(static_cast<int32_t>(100 * i / lines.size()));
      cnc::Hooks.ProcessMessages();
      pacer.Done();
      if (cnc::StopFlag || ProgramEnding || generation != RunState.Generation) {
        cnc::CurrentCmd = interp.Carried();  // the block grid shows how far it got
        return StoppedRun(view, generation);
      }
    }
    interp.NextLine(lines[i]);
    cnc::SegmentAngles(cmd);
    cmd.LineNo = static_cast<int32_t>(i);
    cnc::CmdArray.push_back(cmd);
  }
  // The block grid shows the program's last line when the run ends; the
  // moves below leave the record alone.
  cnc::CurrentCmd = interp.Carried();
  g_blocks.Reset();
  cnc::InitArcTrackParam(cnc::MoveRecord);
  cnc::StepResidual = cnc::f3g{};
  // The machine stands: the first move starts from standstill.
  cnc::ResetMotionContinuity();

  int64_t shownSecond = -1;
  for (size_t i = 0;; ++i) {
    if (cnc::StopFlag || ProgramEnding || generation != RunState.Generation) return StoppedRun(view, generation);
    if (i >= cnc::CmdArray.size()) break;
    const auto line = static_cast<int32_t>(i);
    cnc::TGCommand block = cnc::CmdArray[i];
    cnc::TGCommand seg = cnc::PlaceOffsetSegment(block, pathEnd);

    if (IsSyncPoint(seg)) {
      view.SelectLine(line - 1, false);
      DrainPending();
      view.SelectLine(line, false);
      // A stop during the wait: this block's spindle, coolant and prompts
      // belong to a run that has ended.
      if (cnc::StopFlag || ProgramEnding || generation != RunState.Generation) return StoppedRun(view, generation);
    }

    DoMCodes(seg, view.MCodes, i > 0 ? cnc::CmdArray[i - 1] : cnc::TGCommand{});

    if (cnc::IsFlagSet(seg) && !RunLineMoves(view, lines, line, block, seg, pathEnd)) {
      // A refused move cannot be skipped, every later move being relative
      // to it: the run ends where the machine stands.
      FinishRun(view, false);
      view.MoveRefused(line);
      return;
    }
    ShowTime(view, startMs, shownSecond);
  }

  FinishRun(view, true);
}

}  // namespace cncctl
