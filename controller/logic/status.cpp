#include "status.h"

#include <algorithm>
#include <limits>

#include "jog.h"
#include "notices.h"
#include "portring.h"
#include "run.h"

namespace cncctl {

uint8_t TriggeredInputs(uint8_t inputs, uint8_t inIdle) {
  return static_cast<uint8_t>((inputs ^ inIdle) & kSwitchInputMask);
}

std::array<bool, 7> AlarmBoxes(uint8_t inputs, uint8_t inIdle) {
  const uint8_t triggered = TriggeredInputs(inputs, inIdle);
  std::array<bool, 7> boxes{};
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i] = ((triggered >> kAlarmBoxInputBit[i]) & 1u) != 0;
  return boxes;
}

void UpdatePositionFromBoard(const cnc::TStatusBlock& status) {
  if (cnc::Connected) {
    cnc::PosSteps = cnc::MakePosI(status.StepCounter(1), status.StepCounter(2), status.StepCounter(3));
  }
  cnc::CurPos = cnc::StepsToPos(cnc::PosSteps, cnc::Ust.StepsPerMm);
}

// ---- Roll-back ------------------------------------------------------------------
//
// The board runs each roll-back move from one axis-move command. The stop
// before it sets StopFlag (the ring's clearing does), so the board layer's
// own waits return at once; the roll-back therefore reads the board itself
// between its moves. A move that the board does not finish in time ends
// the roll-back: a second move sent over a running one would be lost or
// misread by the board, and the inputs are then checked as they stand.

namespace {

constexpr int32_t kWaitSliceMs = 10;
// Beyond the moves' own time: the ramps, the link and the worker's polling.
constexpr int32_t kRollBackSlackMs = 1000;

}  // namespace

TRollBackParams RollBackParams(const cnc::TUst& ust) {
  TRollBackParams p;
  p.PeriodHalfUs = ust.MinStepPeriod.X * 16;
  p.RampHalfUs = ust.RampTicks.X;
  p.Steps = cnc::Round(ust.StepsPerMm.X);
  return p;
}

std::optional<TRollBackMove> RollBackMoveOf(const std::array<bool, 7>& ticked, int32_t steps) {
  // Away from the switch; the side it sits on becomes the table's limit.
  static constexpr std::array<TRollBackMove, 6> kMoves = {{
      {1, +1, 2},  // left: X minimum
      {1, -1, 1},  // right: X maximum
      {2, +1, 2},  // near: Y minimum
      {2, -1, 1},  // far: Y maximum
      {3, -1, 1},  // top: Z maximum
      {3, +1, 2},  // bottom: Z minimum
  }};
  for (size_t i = 0; i < kMoves.size(); ++i) {
    if (!ticked[i]) continue;
    TRollBackMove m = kMoves[i];
    m.Steps *= steps;
    return m;
  }
  return std::nullopt;
}

int32_t RollBackBoundMs(const TRollBackParams& params) {
  const int64_t moveMs = static_cast<int64_t>(std::max(params.Steps, 0)) * std::max(params.PeriodHalfUs, 0) / 2000;
  return static_cast<int32_t>(std::min<int64_t>(2 * moveMs + kRollBackSlackMs, std::numeric_limits<int32_t>::max()));
}

bool WaitMoveDone(int32_t boundMs) {
  if (!cnc::Connected) return true;
  for (int32_t waited = 0;; waited += kWaitSliceMs) {
    cnc::SleepMs(kWaitSliceMs);
    // A read of our own: the worker's last copy may predate the command.
    if (cnc::ReadStatus() > 0 && !cnc::StatusBlock.Load().Busy()) return true;
    if (!cnc::Connected || waited >= boundMs) return false;
    DoEvents();
    // The window closed meanwhile: no further roll-back move.
    if (ProgramEnding) return false;
  }
}

TRollBackResult RollBack(const std::array<bool, 7>& ticked) {
  const TRollBackParams p = RollBackParams(cnc::Ust);
  cnc::RingClear();
  DoEvents();
  cnc::SendStop();
  cnc::WaitIdle();
  cnc::SleepMs(100);

  TRollBackResult result;
  if (const std::optional<TRollBackMove> move = RollBackMoveOf(ticked, p.Steps)) {
    result.Move = *move;
    const int32_t boundMs = RollBackBoundMs(p);
    for (int pass = 0; pass < 2; ++pass) {
      cnc::SendAxisMove(move->Axis, move->Steps, p.PeriodHalfUs, p.RampHalfUs);
      if (!WaitMoveDone(boundMs)) break;
    }
  }
  if (cnc::Connected) cnc::ReadStatus();
  const cnc::TStatusBlock status = cnc::StatusBlock.Load();
  UpdatePositionFromBoard(status);
  result.Released = TriggeredInputs(status.Inputs(), cnc::Ust.InIdle) == 0;
  return result;
}

}  // namespace cncctl
