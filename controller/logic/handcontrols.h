// What the operator does by hand on the Joystick tab besides jogging.
//
// The spindle buttons switch the spindle at the speed the operator set. The
// drive gets its RS-485 speed and run frames only when a spindle model is
// loaded, as in a run; the board always gets the spindle code with its PWM
// level and spin-up wait. S and the spindle code stay in CurrentCmd, where
// the interpreter keeps them as modal values. The board command waits for
// an empty packet ring first and for the spin-up after it; both waits
// process messages and end on a stop, so a button pressed while a run is
// held never hangs the window.
//
// The Z-zero search finds the workpiece surface with a plate of known
// height wired in parallel to the stop button: the tool touching it
// triggers an input. The tool goes down one single step at a time, at most
// 1 mm per press of Start; at the contact the operator confirms the plate's
// height, the board's Z counter is set to it and the tool is lifted 2 mm.
// Contact is read from StatusBlock, which the worker thread keeps fresh
// between the steps; the descent ends as soon as its dialog is gone, so a
// closed dialog never goes on driving the tool down.
//
// Contract: GUI thread only. Reads StatusBlock, Ust, CurPos, PosSteps,
// Rs485Spindle and the spindle command records; writes CurrentCmd.S and
// CurrentCmd.SpindleM; sends board commands and RS-485 frames; processes
// messages while it waits.
#pragma once

#include <QString>

#include <cstdint>

#include "cncglobals.h"

namespace cncctl {

// ---- Spindle buttons ------------------------------------------------------------

// spindleM 3, 4 or 5; speedRpm is ignored for 5, which stops at 0 rpm.
void SpindleByHand(int32_t spindleM, int32_t speedRpm);

// ---- Z-zero search --------------------------------------------------------------

// What the search shows and asks of its dialog. Unbound members do
// nothing; Open reads true.
struct TZSearchView {
  cnc::THook<void(const QString&)> ShowZ;    // the current Z ("Z=...")
  cnc::THook<void(bool shown)> ShowContact;  // the contact sign
  cnc::THook<bool()> Open{true};             // the dialog still shows
};

// The tool touches a sensor: an input line differs from its idle level.
// The status byte's unused bit is no input and never counts.
bool ZSensorContact(uint8_t inputs, uint8_t inIdle);
// The same, from the last status block and the settings.
bool ZSensorContact();

// "Z=" and CurPos.Z with the given decimals.
QString ZText(int decimals);

// Single steps in one press of Start (1 mm) and in the lift (2 mm).
int64_t DescentSteps();
int64_t LiftSteps();

enum class TDescent {
  Contact,    // the sensor touched: the board continues, the sign shows
  NoContact,  // 1 mm went by without a contact
  Closed,     // the dialog went away: nothing more was sent
};

// One press of Start: continue, then single steps down until the contact,
// 1 mm, or the dialog closes.
TDescent DescendOneMm(const TZSearchView& view);

// The board's counters that put the tool tip heightMm above Z zero, with X
// and Y where they are.
cnc::TPositionI SensorZeroPosition(double heightMm);

// "Готово" with a valid height: the counters set, a pause for the board,
// then 2 mm of single steps up. A stop (StopFlag) or the window's close
// (ProgramEnding) during the lift ends it before its next step; StopFlag
// is cleared at the start.
void SetZeroAndLift(double heightMm, const TZSearchView& view);

}  // namespace cncctl
