#include "handcontrols.h"

#include "board.h"
#include "commonfuncs.h"
#include "ctltexts.h"
#include "mcodes.h"
#include "notices.h"
#include "qnumtext.h"
#include "settings.h"
#include "run.h"
#include "spindle.h"

namespace cncctl {

namespace {

// The drive takes the new speed before the run command.
constexpr int32_t kSpeedToRunFrameMs = 100;

}  // namespace

void SpindleByHand(int32_t spindleM, int32_t speedRpm) {
  const int32_t s = spindleM == 5 ? 0 : speedRpm;
  cnc::TSpindleCommand& frame = spindleM == 3 ? cnc::CmdM3 : spindleM == 4 ? cnc::CmdM4 : cnc::CmdM5;
  cnc::CurrentCmd.S = s;
  // Without a model file the records may hold anything but a drive's
  // frames: nothing goes out on the RS-485 line then.
  if (Rs485Spindle) cnc::SendSpeedRpm(s);
  cnc::SleepMs(kSpeedToRunFrameMs);
  if (Rs485Spindle) cnc::SendSpindleCommand(frame);
  cnc::CurrentCmd.SpindleM = static_cast<uint8_t>(spindleM);
  // A coolant word left by the program's last line would make the board
  // command switch the coolant instead of the spindle.
  cnc::TGCommand block = cnc::CurrentCmd;
  cnc::ClearBit(block.WordFlags, cnc::kWordCoolant);
  cnc::SendMCode(block);
}

// ---- Z-zero search --------------------------------------------------------------

namespace {

constexpr int kAxisZ = 3;
constexpr int32_t kDown = -1;
constexpr int32_t kUp = 1;
// Between the steps the worker reads the status at least once (every 2 ms),
// so a contact is seen at the step that made it.
constexpr int32_t kDescentStepMs = 10;
constexpr int32_t kLiftStepMs = 5;
// The board takes the new counters before the first step of the lift.
constexpr int32_t kAfterSetPositionMs = 100;
constexpr int32_t kLiftMm = 2;

constexpr uint8_t InputLines() {
  uint8_t mask = 0;
  for (const int bit : kInputBitOfRow) mask = static_cast<uint8_t>(mask | (1u << bit));
  return mask;
}

}  // namespace

bool ZSensorContact(uint8_t inputs, uint8_t inIdle) { return ((inputs ^ inIdle) & InputLines()) != 0; }

bool ZSensorContact() { return ZSensorContact(cnc::StatusBlock.Load().Inputs(), cnc::Ust.InIdle); }

QString ZText(int decimals) { return QString::fromUtf8(texts::kZPrefix) + qtc::FormatFixedQ(cnc::CurPos.Z, decimals); }

int64_t DescentSteps() { return cnc::Round(cnc::Ust.StepsPerMm.Z); }
int64_t LiftSteps() { return kLiftMm * DescentSteps(); }

TDescent DescendOneMm(const TZSearchView& view) {
  cnc::SendContinue();
  const int64_t n = DescentSteps();
  for (int64_t k = 0; k < n; ++k) {
    cnc::SendSingleStep(kAxisZ, kDown);
    view.ShowZ(ZText(2));
    DoEvents();
    if (!view.Open() || ProgramEnding) return TDescent::Closed;
    cnc::SleepMs(kDescentStepMs);
    if (ZSensorContact()) {
      view.ShowContact(true);
      cnc::SendContinue();
      return TDescent::Contact;
    }
  }
  return TDescent::NoContact;
}

cnc::TPositionI SensorZeroPosition(double heightMm) {
  return {cnc::PosSteps.X, cnc::PosSteps.Y, cnc::Round(heightMm * cnc::Ust.StepsPerMm.Z)};
}

void SetZeroAndLift(double heightMm, const TZSearchView& view) {
  // A stop left by an earlier motion (a jog stopped on a stalled board) is
  // none of this lift's: only one that comes while it steps ends it.
  cnc::StopFlag = false;
  cnc::SendSetPosition(SensorZeroPosition(heightMm));
  cnc::SleepMs(kAfterSetPositionMs);
  const int64_t n = LiftSteps();
  for (int64_t k = 0; k < n; ++k) {
    // The steps are single commands, not packets the stop clears from the
    // ring: after a stop or the window's close each further one would
    // still move the tool.
    if (cnc::StopFlag || ProgramEnding) return;
    cnc::SendSingleStep(kAxisZ, kUp);
    view.ShowZ(ZText(3));
    DoEvents();
    cnc::SleepMs(kLiftStepMs);
  }
}

}  // namespace cncctl
