#include "handjog.h"

#include <cstdlib>

#include "board.h"
#include "jog.h"
#include "pause.h"
#include "portring.h"
#include "pulses.h"
#include "run.h"

namespace cncctl {

namespace {

// Half of the last hundredth a step slider can show: a step accepted as
// 0.29 is 0.28999999999999998 in binary and must still put the hundredths
// slider at 29, not 28.
constexpr double kHundredthsTolerance = 1e-6;

// The 1-mm lift runs at this fraction of Z's top step rate.
constexpr int32_t kLiftSlowdown = 32;

bool NudgeKeysAct(const TJogKeysView& view) { return view.WorkTabActive() && view.PausePanelShown(); }

// A move planned on the PC is being pulsed, or its packets still wait in
// the ring: a board-run key jog would start under it.
bool MoveBeingSent() { return cnc::MotionActive() || cnc::JogEmitting() || !cnc::RingIsEmpty(); }

void StartKeyJog(const TJogKeysView& view, uint8_t factor, uint8_t key) {
  const cnc::TJogKey k = cnc::JogKeyOf(key);
  if (k.Axis != 0 && MoveBeingSent()) {
    view.JogRefused();
    return;
  }
  // The core drops every key while the end-switch dialog shows.
  const bool sent = !cnc::Hooks.AlarmDialogVisible();
  cnc::KeyJog(factor, key);
  if (!sent) return;
  if (k.Axis != 0) {
    JogMapState.KeyJogRunning = true;
    JogMapState.KeyJogKey = key;
  } else if (k.Stop) {
    JogMapState.KeyJogRunning = false;
  }
}

int32_t AxisSteps(const cnc::TPosition& p, int axis) {
  const double stepsPerMm = axis == 1 ? cnc::Ust.StepsPerMm.X : axis == 2 ? cnc::Ust.StepsPerMm.Y : cnc::Ust.StepsPerMm.Z;
  const double mm = axis == 1 ? p.X : axis == 2 ? p.Y : p.Z;
  return cnc::Round(mm * stepsPerMm);
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------------

int32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return (keypad ? 96 : 48) + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  if (keypad) {
    switch (qtKey) {
      case Qt::Key_Asterisk: return 106;
      case Qt::Key_Plus: return 107;
      case Qt::Key_Minus: return 109;
      case Qt::Key_Period:
      case Qt::Key_Comma: return 110;  // the decimal key, "," in a Russian layout
      case Qt::Key_Slash: return 111;
      default: break;
    }
  }
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: return kNoVirtualKey;
  }
}

uint8_t SlowdownFactor(Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ShiftModifier) return 4;
  if (modifiers & Qt::ControlModifier) return 16;
  return 1;
}

void JogKeyDown(const TJogKeysView& view, int32_t virtualKey, uint8_t factor) {
  // Keys that reach a window closing down start and stop nothing: the
  // machine has had its stop.
  if (ProgramEnding) return;
  if (view.WorkTabActive() && !view.PausePanelShown() && view.PauseButtonShown()) view.Pause();
  if (virtualKey < 0 || virtualKey > 0xFF) return;
  const auto key = static_cast<uint8_t>(virtualKey);
  if (KeyJogsAct(view)) {
    StartKeyJog(view, factor, key);
  } else if (NudgeKeysAct(view)) {
    cnc::KeyNudge(key);
  }
}

void JogKeyUp(const TJogKeysView& view, int32_t virtualKey) {
  if (ProgramEnding) {
    JogMapState.KeyJogRunning = false;
    return;
  }
  if (JogMapState.KeyJogRunning && virtualKey == JogMapState.KeyJogKey) {
    StopRunningKeyJog();
    return;
  }
  if (virtualKey < 0 || virtualKey > 0xFF) return;
  if (!KeyJogsAct(view) && !NudgeKeysAct(view)) return;
  const bool sent = !cnc::Hooks.AlarmDialogVisible();
  cnc::KeyJog(0, static_cast<uint8_t>(virtualKey));
  if (sent) JogMapState.KeyJogRunning = false;
}

bool KeyJogsAct(const TJogKeysView& view) { return view.JoyTabActive() && !view.DigitalModeDown(); }

bool JogKeyTaken(const TJogKeysView& view, int32_t virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF || !KeyJogsAct(view)) return false;
  const cnc::TJogKey k = cnc::JogKeyOf(static_cast<uint8_t>(virtualKey));
  return k.Axis != 0 || k.Stop;
}

bool KeyJogRunning() { return JogMapState.KeyJogRunning; }

void StopRunningKeyJog() {
  if (!JogMapState.KeyJogRunning) return;
  JogMapState.KeyJogRunning = false;
  // The exit's stop has ended the jog; the key's own stop would come after
  // it, and off the Work tab it clears the stop.
  if (ProgramEnding) return;
  cnc::StopKeyJog();
}

// ---- Jog step -------------------------------------------------------------------------

double StepOfSliders(int wholeMm, int hundredths) { return wholeMm + hundredths / 100.0; }

namespace {

// Truncated, within the sliders' range (also for what no int can hold).
int SliderPosition(double v) {
  if (!(v >= 0.0)) return 0;
  if (v >= kStepSliderMax) return kStepSliderMax;
  return static_cast<int>(v);
}

}  // namespace

int WholeMmOfStep(double stepMm) { return SliderPosition(stepMm); }

int HundredthsOfStep(double stepMm, int wholeMmPosition) {
  return SliderPosition((stepMm - wholeMmPosition) * 100.0 + kHundredthsTolerance);
}

// ---- Pause panel ------------------------------------------------------------------------

bool CorrectionAccepted(double mm) { return mm >= -kMaxCorrectionMm && mm <= kMaxCorrectionMm; }

cnc::TPositionI CorrectionSteps(const cnc::TPosition& mm) {
  return cnc::MakePosI(AxisSteps(mm, 1), AxisSteps(mm, 2), AxisSteps(mm, 3));
}

void SendCorrection(const cnc::TPosition& mm) {
  const cnc::TPositionI steps = CorrectionSteps(mm);
  for (int axis = 1; axis <= 3; ++axis) {
    const int32_t n = axis == 1 ? steps.X : axis == 2 ? steps.Y : steps.Z;
    const int32_t dir = n > 0 ? 1 : -1;
    for (int64_t i = 0; i < std::llabs(int64_t{n}); ++i) {
      cnc::SendNudge(axis, dir);
      cnc::SleepMs(kNudgeGapMs);
    }
  }
}

bool LiftOneMm() {
  // A stop pending would end the lift unsent, and the resume would still
  // lower the tool by the millimetre counted.
  if (JogMapState.Lifting || cnc::StopFlag || ProgramEnding) return false;
  // The board's own answer: a copy read before the last lift went out
  // would call it standing while it still rises.
  if (cnc::BoardBusyNow()) return false;
  JogMapState.Lifting = true;
  // In pieces the board layer never shortens while the pause panel shows:
  // the resume lowers whole millimetres, so each lift must be one.
  SendWholeZMove(cnc::Round(cnc::Ust.StepsPerMm.Z), kLiftSlowdown * cnc::Ust.MinStepPeriod.Z, cnc::Ust.RampTicks.Z);
  cnc::WaitIdle();
  ++LiftCount;
  JogMapState.Lifting = false;
  return true;
}

}  // namespace cncctl
