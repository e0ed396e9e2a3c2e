#include "pause.h"

#include <algorithm>
#include <cstdlib>

#include "blockqueue.h"
#include "board.h"
#include "gcode.h"
#include "planner.h"
#include "portring.h"
#include "pulses.h"
#include "run.h"
#include "usblink.h"

namespace cncctl {

namespace {

// A lift this small (steps) is not worth a move before the postpone.
constexpr int32_t kMinLiftSteps = 10;
// The postpone lets the machine settle before it stops the board.
constexpr int32_t kSettleMs = 1000;
constexpr int32_t kCommandGapMs = 100;
// The resume's moves: up and down at this feed (mm/min).
constexpr int32_t kResumeFeed = 600;
constexpr uint8_t kWordsSpindleCoolantFS =
    (1u << cnc::kWordSpindle) | (1u << cnc::kWordCoolant) | (1u << cnc::kWordF) | (1u << cnc::kWordS);

class TOnce {
 public:
  explicit TOnce(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
  ~TOnce() {
    if (entered_) flag_ = false;
  }
  TOnce(const TOnce&) = delete;
  TOnce& operator=(const TOnce&) = delete;
  bool Entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

// The resume's moves end on a stop, and on the program's end whatever
// cleared the stop since.
bool Stopped() { return cnc::StopFlag || ProgramEnding; }

const std::vector<std::string>& LinesOf(const TPauseView& view) {
  return view.Lines != nullptr ? *view.Lines : cnc::ProgramLines;
}

}  // namespace

void SendWholeZMove(int32_t steps, int32_t period, int32_t ramp) {
  int64_t remaining = std::llabs(static_cast<int64_t>(steps));
  const int32_t sign = steps < 0 ? -1 : 1;
  while (remaining > 0 && !cnc::StopFlag) {
    const auto part = static_cast<int32_t>(std::min<int64_t>(remaining, kWholeMovePiece));
    remaining -= part;
    cnc::SendAxisMove(3, sign * part, period, ramp);
    cnc::WaitIdle();
  }
}

void PauseRun(const TPauseView& view) {
  cnc::SendPause();
  view.ShowPausePanel();
}

bool ResumeRun(const TPauseView& view) {
  TOnce once(PauseState.Resuming);
  if (!once.Entered() || ProgramEnding || cnc::BoardBusyNow()) return false;
  if (LiftCount > 0) {
    // Sent while the pause panel shows: in pieces that the board layer
    // sends whole, so the tool comes back all the way it was lifted.
    SendWholeZMove(-cnc::Round(LiftCount * cnc::Ust.StepsPerMm.Z), 8 * cnc::Ust.MinStepPeriod.Z,
                   cnc::Ust.RampTicks.Z);
    cnc::WaitIdle();
    // Stopped on the way down (the window closed): the continue would let
    // the job go on from a height no one chose, with no one there.
    if (ProgramEnding) return false;
    LiftCount = 0;
  }
  cnc::SendContinue();
  view.ShowRunPanel();
  cnc::Hooks.ProcessMessages();
  view.HidePausePanel();
  return true;
}

// Spindle and coolant go off, and the board is reset, in the shutdown that
// the end of the program runs.
void QuickExit(const TPauseView& view) {
  cnc::WaitIdle();
  StopForExit();
  view.Terminate();
}

void ResetAndExit(const TPauseView& view) {
  // The packets still queued would go out on the next continue or worker
  // pass: the machine must not move once the operator has stopped it.
  cnc::RingClear();
  // The counters as the machine stands, before the reset may clear them.
  view.TakeIdlePosition();
  cnc::SendReset();
  cnc::SleepMs(kCommandGapMs);
  cnc::StopFlag = true;
  view.Terminate();
}

bool PostponeRun(const TPauseView& view) {
  TOnce once(PauseState.Postponing);
  if (!once.Entered()) return false;
  view.ShowStopPanel();
  view.ReadPosition();
  const int32_t lift = cnc::Round((cnc::ProgramBox.MaxZ - cnc::CurPos.Z) * cnc::Ust.StepsPerMm.Z);
  if (lift > kMinLiftSteps && cnc::Connected)
    SendWholeZMove(lift, cnc::Ust.MinStepPeriod.Z, 8 * cnc::Ust.MinStepPeriod.Z);
  cnc::WaitIdle();
  cnc::SleepMs(kSettleMs);
  cnc::SendStop();

  // Spindle and coolant go off whatever line the run had reached: the
  // block carries the highest line number, which the M codes never skip.
  cnc::TGCommand off;
  off.SpindleM = 5;
  off.CoolantM = 9;
  off.S = 0;
  off.WordFlags = (1u << cnc::kWordSpindle) | (1u << cnc::kWordCoolant);
  off.Motion = cnc::kNoMotion;
  off.LineNo = INT32_MAX;
  DoMCodes(off, view.MCodes);

  // The counters as the machine stands, before the reset may clear them.
  view.TakeIdlePosition();
  cnc::SendReset();
  ProgramEnding = true;
  view.Terminate();
  cnc::SendStop();
  cnc::SleepMs(kCommandGapMs);
  {
    // In the leftover bytes of the block before it, byte 1 included.
    cnc::TFromHost b;
    b[0] = cnc::kCmdContinue;
    b.PutU16(2, cnc::TickWord);
    b.PutU16(4, static_cast<uint16_t>(cnc::Ust.RampTicks.Z & 0xFFFF));
    cnc::SendOverLastBlock(b, 0b111101);
  }
  view.ShowTabs(true);
  cnc::Hooks.ProcessMessages();
  return true;
}

void ResumePostponed(const TPauseView& view) {
  view.HideStopPanel();
  view.ShowTabs(false);
  view.SelectLine(StopLine);
  cnc::SendStop();
  cnc::SleepMs(kCommandGapMs);
  cnc::Hooks.ProcessMessages();
  cnc::RingClear();
  cnc::StopFlag = false;
  cnc::HoldFlag = false;
  cnc::SendContinue();
  ResumeFromStop(view);
}

void MoveToBlock(cnc::TGCommand& cmd, int32_t forsPercent) {
  cmd.Delta = cnc::PosSub(cmd.Target, cmd.Start);
  cnc::MoveRecord = cnc::BlockMove(cmd, forsPercent);
  if (cnc::PlanMove(cnc::MoveRecord)) {
    cnc::RunMove(cnc::MoveRecord);
    cnc::RingFlush();
  }
  cnc::WaitIdle();
}

void ResumeFromStop(const TPauseView& view) {
  const std::vector<std::string>& lines = LinesOf(view);
  // A listing that is gone or shorter than the stored line (the file
  // changed since) has no place to resume at: nothing moves.
  if (StopLine <= 0 || static_cast<size_t>(StopLine) >= lines.size()) return;
  // The run the approach leads into needs its room first: refused after the
  // approach, it would leave the tool standing in the work.
  if (!ReserveRunMemory(lines.size())) return;
  // The modal state at the stop line as the run reads it: from a fresh
  // interpreter at the job's start.
  cnc::TInterpreter reread(StartPoint);
  cnc::TGCommand& atStop = reread.Record();
  for (int32_t i = 0; i <= StopLine; ++i) {
    reread.NextLine(lines[static_cast<size_t>(i)]);
    if (cnc::HasAxisWord(atStop)) view.DrawLine(atStop);
    atStop.Delta = cnc::PosSub(atStop.Target, atStop.Start);
  }
  cnc::Hooks.ProcessMessages();
  view.SelectLine(StopLine);
  cnc::Hooks.ProcessMessages();

  // The state at the stop line, kept for the spindle's start below.
  cnc::TGCommand spindle = reread.Carried();
  spindle.AxisFlags = 0;
  spindle.LineNo = StopLine + 1;
  spindle.WordFlags = kWordsSpindleCoolantFS;

  cnc::SleepMs(kCommandGapMs);
  view.ShowPauseButton();
  view.ReadPosition();
  const int32_t fors = view.MCodes.FeedOverridePercent.Bound() ? view.MCodes.FeedOverridePercent() : 100;

  // Up first: the stop that ended the job stopped the spindle, and a
  // cutter started buried in the material may break.
  // The resume's moves are built in CurrentCmd, from the stop line's state,
  // where the displays and the M codes see them.
  cnc::TGCommand& cmd = cnc::CurrentCmd;
  cmd = spindle;
  cmd.Start = cnc::CurPos;
  cmd.Target = cnc::CurPos;
  cmd.Target.Z = cnc::ProgramBox.MaxZ;
  cmd.F = kResumeFeed;
  cmd.Motion = 1;
  cmd.AxisFlags = 1;
  if (Stopped()) return;
  MoveToBlock(cmd, fors);
  if (Stopped()) return;
  // Spindle and coolant back on as the program had them at its stop line,
  // clear of the work.
  DoMCodes(spindle, view.MCodes);
  cmd.Start = cmd.Target;
  cmd.Target.X = StopPoint.X;
  cmd.Target.Y = StopPoint.Y;
  cmd.Motion = 0;
  if (Stopped()) return;
  MoveToBlock(cmd, fors);
  cmd.Start = cmd.Target;
  cmd.Target.Z = StopPoint.Z;
  cmd.Motion = 1;
  cmd.F = kResumeFeed;
  if (Stopped()) return;
  MoveToBlock(cmd, fors);
  cnc::WaitIdle();
  if (Stopped()) return;
  cmd.Start = StartPoint;
  view.StartRun();
}

}  // namespace cncctl
