// The status display's and the end-switch alarm's logic: which inputs count
// as triggered, the position the board's counters give, and the roll-back
// off a switch (its move, its waits and the limit it leads to).
//
// Inputs: status byte 3 holds one bit per input line; a line whose bit
// differs from Ust.InIdle is triggered. Bit 3 is no switch: the idle byte
// clears it whatever the board reads there, so it never counts.
//
// Contract: GUI thread only. UpdatePositionFromBoard writes PosSteps and
// CurPos; RollBack sends board commands, processes GUI messages while it
// waits and leaves StopFlag and HoldFlag set, as the stop before it does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "board.h"
#include "cncglobals.h"
#include "ctlglobals.h"

namespace cncctl {

// The position at which the map was last redrawn by the status display.
inline cnc::TPosition& LastMapPos = JogMapState.LastMapPos;

// The inputs of the switches and the stop button: bits 7..4 and 2..0.
inline constexpr uint8_t kSwitchInputMask = 0xF7;

// Status bit of the alarm dialog's check boxes 1..7 (left, right, near, far,
// top, bottom, stop button), index 0 for CheckBox1.
inline constexpr std::array<int, 7> kAlarmBoxInputBit = {7, 6, 5, 4, 0, 1, 2};

// The switch inputs of `inputs` that differ from their idle level.
uint8_t TriggeredInputs(uint8_t inputs, uint8_t inIdle);

// Which of the dialog's seven boxes the inputs tick.
std::array<bool, 7> AlarmBoxes(uint8_t inputs, uint8_t inIdle);

// With a board: PosSteps := the board's counters in `status`. Always:
// CurPos := PosSteps in mm. In demonstration mode the pulse producer keeps
// PosSteps itself.
void UpdatePositionFromBoard(const cnc::TStatusBlock& status);

// ---- Roll-back off a switch -------------------------------------------------

// One single-axis move, the same for every axis and taken from X: the
// step period and ramp in half-microseconds (the axis-move fields) and one
// millimetre of X in steps.
struct TRollBackParams {
  int32_t PeriodHalfUs = 0;
  int32_t RampHalfUs = 0;
  int32_t Steps = 0;
};
TRollBackParams RollBackParams(const cnc::TUst& ust);

// The move away from the first ticked switch of the six (left, right, near,
// far, top, bottom) and the table limit it sets once released: axis 1..3,
// signed steps, row 1 (maximum) or 2 (minimum). None when no switch box is
// ticked (the stop button moves nothing).
struct TRollBackMove {
  int Axis = 0;
  int32_t Steps = 0;
  int LimitRow = 0;
  friend bool operator==(const TRollBackMove&, const TRollBackMove&) = default;
};
std::optional<TRollBackMove> RollBackMoveOf(const std::array<bool, 7>& ticked, int32_t steps);

// Waits, processing GUI messages, until a status read after this call says
// the board has finished its move, or until `boundMs` have passed. True when
// the board reported the move done; without a board at once. Unlike
// WaitIdle it does not end on StopFlag: the stop before a roll-back leaves
// that flag set.
bool WaitMoveDone(int32_t boundMs);

// How long a roll-back move may take before the wait gives up: twice its
// steps at its period, plus a second for the ramps and the link.
int32_t RollBackBoundMs(const TRollBackParams& params);

// What a roll-back did.
struct TRollBackResult {
  TRollBackMove Move;  // axis 0: nothing was ticked to move off
  bool Released = false;              // the inputs read idle afterwards
};

// Stops the machine (ring cleared, stop sent), then makes the move twice,
// each time waiting until the board has finished it, then reads the inputs
// again. The position is brought up to date from that last status, so a
// limit set from it is where the machine stands.
TRollBackResult RollBack(const std::array<bool, 7>& ticked);

}  // namespace cncctl
