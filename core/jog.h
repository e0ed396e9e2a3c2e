// Manual motion: relative jogs planned and pulsed on the PC like a program
// line (JogMove), key jogs that the board runs from one command (KeyJog),
// and single steps while a program is paused (KeyNudge).
//
// Contract: GUI thread only. JogMove writes JogRecord, StopFlag, HoldFlag,
// StepResidual and the ring; it reads the host hooks and the status block.
#pragma once

#include <cstdint>

#include "planner.h"

namespace cnc {

// The jog on the PC's side.
// Contract: GUI thread only; written by JogMove alone.
struct TJogState {
  // The record every JogMove is planned in, initialised afresh for each jog.
  TArcTrackParam JogRecord;
  // A jog move is being emitted (JogEmitting).
  bool Emitting = false;
  void Reset() { *this = {}; }
};
extern TJogState JogState;
inline TArcTrackParam& JogRecord = JogState.JogRecord;

// Virtual-key codes the jog keys arrive with.
inline constexpr uint8_t kKeyClear = 12;
inline constexpr uint8_t kKeyPageUp = 33;
inline constexpr uint8_t kKeyPageDown = 34;
inline constexpr uint8_t kKeyLeft = 37;
inline constexpr uint8_t kKeyUp = 38;
inline constexpr uint8_t kKeyRight = 39;
inline constexpr uint8_t kKeyDown = 40;
inline constexpr uint8_t kKeyPad2 = 98;
inline constexpr uint8_t kKeyPad3 = 99;
inline constexpr uint8_t kKeyPad4 = 100;
inline constexpr uint8_t kKeyPad5 = 101;
inline constexpr uint8_t kKeyPad6 = 102;
inline constexpr uint8_t kKeyPad8 = 104;
inline constexpr uint8_t kKeyPad9 = 105;

// Steps a key jog asks the board for; the key-up stops it earlier.
inline constexpr int32_t kKeyJogSteps = 30000;

// What a jog key means: axis 1..3 and direction -1 or +1; axis 0 for the
// stop keys (Clear, keypad 5) and for keys that do nothing (stop false).
struct TJogKey {
  int Axis = 0;
  int Dir = 0;
  bool Stop = false;
};
TJogKey JogKeyOf(uint8_t key);

// One relative move (mm) from the current position, in the ring and flushed
// when it returns. Refused silently while the board reports busy, while a
// move is being emitted (a click handled inside its waits), or when the
// planner refuses the move (no feed, no settings).
void JogMove(double dxMm, double dyMm, double dzMm);

// A JogMove is under way: the caller is a handler run inside one of its
// waits for ring space.
bool JogEmitting();

// factor 0 stops a key jog; otherwise starts one on the key's axis with the
// axis's shortest step period times factor (1, 4 with Shift, 16 with Ctrl).
void KeyJog(uint8_t factor, uint8_t key);

// One step on the key's axis.
void KeyNudge(uint8_t key);

}  // namespace cnc
