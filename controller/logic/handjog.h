// Jogging by hand: the keys as the core's jog routines know them, where a
// key goes (pause, key jog or single step), the step of the arrow buttons,
// and the pause panel's lift and coordinate corrections.
//
// A key jog runs on the board from key-down until a stop command; nothing
// on the board ends it early but a stop. So the key jog that was started is
// remembered here, and whoever knows that its key-up can no longer arrive
// (a tab change, the window losing the keyboard) stops it.
//
// Spaces: keys come in as Qt key codes and leave as the one-byte
// virtual-key codes of core/jog.h. Jog steps and corrections are
// millimetres until they become whole steps here.
//
// Contract: GUI thread only. Reads Ust, StatusBlock and the core's motion
// and ring state; writes LiftCount and the running key jog; sends board
// commands.
#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>

#include "cncglobals.h"

namespace cncctl {

// ---- Keys ---------------------------------------------------------------------

// Keys that have no virtual-key code get this one: above a byte, so they
// are not handed on to the jog routines.
inline constexpr int32_t kNoVirtualKey = 0x100;

// The virtual-key code of a key: cursor and page keys, Clear, the keypad's
// digits (96..105 with the keypad modifier), letters, digits, function keys
// and the usual editing and modifier keys. A character key is known by the
// key itself, never by the character it types, so "%" is not the Left key.
int32_t VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// A key jog's slowdown: 4 with Shift (also with Ctrl), 16 with Ctrl, else 1.
uint8_t SlowdownFactor(Qt::KeyboardModifiers modifiers);

// The main window's state as the key routing reads it, and what it does.
// Unbound members answer false and do nothing.
struct TJogKeysView {
  cnc::THook<bool()> WorkTabActive;
  cnc::THook<bool()> JoyTabActive;
  cnc::THook<bool()> DigitalModeDown;
  cnc::THook<bool()> PausePanelShown;   // GbCorrZ: a program is paused
  cnc::THook<bool()> PauseButtonShown;  // bPause: a program runs
  // bPauseClick.
  cnc::THook<void()> Pause;
  // A key jog was refused because a move is still being sent: the operator
  // would otherwise see nothing happen.
  cnc::THook<void()> JogRefused;
};

// Key-down, tested in this order on the state at that moment: on the Work
// tab during a run, any key pauses; then on the Joystick tab (not in the
// Digital mode) the key starts a key jog, or on the Work tab while paused
// it makes a single step. A key jog is refused while a move planned on the
// PC is being sent or waits in the ring.
void JogKeyDown(const TJogKeysView& view, int32_t virtualKey, uint8_t factor);

// Key-up (auto-repeat releases are no key-up): the running key jog's own
// key stops it wherever it is released; on the Joystick tab (not Digital)
// and in a pause any key-up sends the key-jog stop.
void JogKeyUp(const TJogKeysView& view, int32_t virtualKey);

// Keys start key jogs here: the Joystick tab, not in the Digital mode.
bool KeyJogsAct(const TJogKeysView& view);

// The key belongs to the key jog where it acts (the Joystick tab, not in
// the Digital mode): the window's controls do not get it, so that a jog key
// never also moves the focus, a selection or the tab (the tab bar would
// take Left, Right and Ctrl+Page Up as its own).
bool JogKeyTaken(const TJogKeysView& view, int32_t virtualKey);

// A key jog was started and no stop has been sent since.
bool KeyJogRunning();

// Stops the running key jog, if any: its key-up will not reach the window.
void StopRunningKeyJog();

// ---- Jog step of the arrow buttons -------------------------------------------

// The two sliders: whole millimetres and hundredths.
inline constexpr int kStepSliderMax = 100;
double StepOfSliders(int wholeMm, int hundredths);
// Slider positions for an accepted step, each kept within 0..100 as the
// sliders keep theirs: the whole millimetres, truncated; then the
// hundredths of what the whole-mm slider at `wholeMmPosition` leaves,
// truncated.
int WholeMmOfStep(double stepMm);
int HundredthsOfStep(double stepMm, int wholeMmPosition);

// ---- Pause panel --------------------------------------------------------------

// A correction of more than this on any axis is refused.
inline constexpr double kMaxCorrectionMm = 1.0;
bool CorrectionAccepted(double mm);
// Single steps of the correction per axis: mm times steps per mm, rounded.
cnc::TPositionI CorrectionSteps(const cnc::TPosition& mm);
// Pause after each single step of a correction (the board takes 100 a second).
inline constexpr int32_t kNudgeGapMs = 10;
// Sends the correction: X, then Y, then Z, one single step at a time with
// kNudgeGapMs after each. Processes no messages.
void SendCorrection(const cnc::TPosition& mm);

// The 1-mm lift while paused: nothing while the board reports busy (or a
// lift is already under way inside this one's wait). Otherwise Z rises by
// one millimetre, at 1/32 of its top step rate, all of it whatever the
// steps per mm; waits for the board; then LiftCount grows by one. False
// when nothing was done.
bool LiftOneMm();

}  // namespace cncctl
