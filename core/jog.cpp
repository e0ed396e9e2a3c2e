#include "jog.h"

#include <algorithm>

#include "board.h"
#include "portring.h"
#include "pulses.h"

namespace cnc {

TJogState JogState;

namespace {

// The board's period and ramp fields are 16 bits wide.
constexpr int64_t kMaxField16 = 0xFFFF;

int32_t Field16(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kMaxField16)); }

int32_t AxisValue(const TPositionI& p, int axis) { return axis == 1 ? p.X : axis == 2 ? p.Y : p.Z; }

}  // namespace

TJogKey JogKeyOf(uint8_t key) {
  switch (key) {
    case kKeyLeft:
    case kKeyPad4:
      return {1, -1, false};
    case kKeyRight:
    case kKeyPad6:
      return {1, 1, false};
    case kKeyDown:
    case kKeyPad2:
      return {2, -1, false};
    case kKeyUp:
    case kKeyPad8:
      return {2, 1, false};
    case kKeyPageDown:
    case kKeyPad3:
      return {3, -1, false};
    case kKeyPageUp:
    case kKeyPad9:
      return {3, 1, false};
    case kKeyClear:
    case kKeyPad5:
      return {0, 0, true};
    default:
      return {};
  }
}

void JogMove(double dxMm, double dyMm, double dzMm) {
  if (StatusBlock.Load().Busy()) return;
  // A second click handled while this jog (or any move) waits for the ring
  // must not restart it: its flags and bytes would cut into the running one.
  if (JogState.Emitting || MotionActive()) return;
  JogState.Emitting = true;
  StopFlag = false;
  HoldFlag = false;

  InitArcTrackParam(JogRecord);
  if (Hooks.WorkTabActive() || Hooks.JoystickImageVisible()) {
    JogRecord.Motion = 1;
    JogRecord.Feed = 1.0;
  } else if (Hooks.DigitalModeDown()) {
    JogRecord.Motion = 1;
    JogRecord.Feed = Hooks.JogSpeedSetting();
  } else {
    JogRecord.Motion = 0;
    JogRecord.Feed = Hooks.JogSpeedSetting();
  }
  JogRecord.Delta = f3g{{dxMm, dyMm, dzMm}};
  if (PlanLine(JogRecord) && JogRecord.Planned) {
    LinePulses(JogRecord);
    RingFlush();
  }
  JogState.Emitting = false;
}

bool JogEmitting() { return JogState.Emitting; }

void KeyJog(uint8_t factor, uint8_t key) {
  if (Hooks.AlarmDialogVisible()) return;
  if (factor == 0) {
    StopKeyJog();
    return;
  }
  const TJogKey k = JogKeyOf(key);
  if (k.Stop) {
    StopKeyJog();
    return;
  }
  if (k.Axis == 0) return;
  // Ctrl's factor 16 takes an ordinary period past the 16-bit field.
  const int32_t period = Field16(int64_t{AxisValue(Ust.MinStepPeriod, k.Axis)} * factor);
  const int32_t ramp = Field16(AxisValue(Ust.RampTicks, k.Axis));
  SendAxisMove(k.Axis, k.Dir * kKeyJogSteps, period, ramp);
}

void KeyNudge(uint8_t key) {
  if (Hooks.AlarmDialogVisible()) return;
  const TJogKey k = JogKeyOf(key);
  if (k.Axis == 0) return;
  SendNudge(k.Axis, k.Dir > 0 ? 1 : 0);
}

}  // namespace cnc
