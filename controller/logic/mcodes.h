// The non-motion words of a program block during a run: coolant (M8, M9),
// spindle (M3, M4, M5 with S), tool change (M6) and program stop (M0, M1,
// M2, M30). With a positive maximum spin-up time in the settings the
// spindle is switched automatically (a board command, and RS-485 frames to
// the drive when a spindle model is loaded); otherwise the operator is
// reminded, unless reminders are off. Coolant always goes to the board.
//
// Contract: GUI thread only. Reads Ust, StopLine (run.h) and the spindle
// command records; writes Rs485Spindle and the message list (notices.h).
#pragma once

#include <QString>

#include <cstdint>

#include "cncglobals.h"
#include "ctlglobals.h"
#include "commonfuncs.h"

namespace cncctl {

// The Work tab's controls that show the spindle, feed and coolant state, and
// the options the M codes read. Unbound members do nothing (or read false,
// and 100 for the override).
struct TMCodeView {
  cnc::THook<bool()> RemindersOff;       // chbspon ticked
  cnc::THook<bool()> WorkTabActive;      // tsWork is the active page
  cnc::THook<int32_t()> FeedOverridePercent{100};  // tbFors, 10..400
  cnc::THook<void(const QString&)> SetCoolantLabel;  // lCool
  cnc::THook<void(const QString&)> SetSpindleLabel;  // lSpindel
  cnc::THook<void(const QString&)> SetFeedLabel;     // lFill
  // PRazgon: shown with its caption, or hidden.
  cnc::THook<void(bool shown, const QString& caption)> ShowSpinPanel;
  // imSP3, imSP4, imSP5: the one for this spindle code, or none for 0.
  cnc::THook<void(int32_t icon)> SetSpindleIcon;
  cnc::THook<void(bool shown)> SetCoolantIcon;  // ImCool
};

// Set when a spindle model was loaded with at least one command; never
// cleared while the program runs. Only then do RS-485 frames go out.
inline bool& Rs485Spindle = RunState.Rs485Spindle;

// Carries out the M codes of one block (by value: the run's copy). before
// is the block the program ran before it (its spindle state is the one in
// force when this block starts).
void DoMCodes(cnc::TGCommand block, const TMCodeView& view, const cnc::TGCommand& before = {});

// Spindle and coolant off after a stop, as M9 and M5 do: the coolant
// command, and with automatic switching the RS-485 stop frame (a drive on
// RS-485 does not hear the board's reset) and the spindle command. No
// prompt and no display: the operator may be gone and the window with him.
// Sends nothing without a board.
void SwitchSpindleAndCoolantOff();

// The labels and icons of the spindle state (Work tab only) and of the coolant.
void ShowSpindle(int32_t spindleM, int32_t speedRpm, int32_t feedMmMin, const TMCodeView& view);
void ShowCoolant(int32_t coolantM, const TMCodeView& view);

// Loads the spindle model from fileName into sg1 and parses it into the
// spindle command records. A missing or unreadable file leaves sg1 and the
// records as they were and loads no model (0). Otherwise the parser's
// result, and Rs485Spindle is set when it is positive.
int32_t LoadSpindleModel(const QString& fileName, cnc::TGridTable& sg1);

}  // namespace cncctl
