// The controller's shared state, in groups by owner: the files, the run, the
// pause, the jog and the map (the message list is in notices.h). Each group
// is one struct with its start values written once, in the member
// initialisers, and a Reset() back to them; ResetControllerState() resets
// every group, as a fresh start of the program has them. The names the
// units use are references to the members, declared beside each unit.
#pragma once

#include <QString>

#include <cstdint>

#include "blockqueue.h"
#include "cncglobals.h"
#include "planner.h"

namespace cncctl {

// Folders of the controller, derived once at start from the executable's
// path (each ends with "/"), and the loader's tool-diameter dialog.
// Contract: GUI thread only. The folders are written by the main window's
// creation and read by every unit that opens or saves a file; ToolDiameter
// is written by the loader (the proposal) and the dialog's buttons.
struct TFileState {
  QString ProgramDir;  // folder of the running executable
  QString GcodeDir;    // ProgramDir + "gcode/"
  QString UstDir;      // ProgramDir + "ust/"
  double ToolDiameter = 0.0;  // mm
  void Reset() { *this = {}; }
};
extern TFileState FileState;
inline QString& ProgramDir = FileState.ProgramDir;
inline QString& GcodeDir = FileState.GcodeDir;
inline QString& UstDir = FileState.UstDir;

// The run's join rule (run.h), which its block queue is made with.
bool JoinsWith(const cnc::TArcTrackParam& first, const cnc::TArcTrackParam& second);

// The run and where it stopped (run.h names each member).
// Contract: GUI thread only. Written by the run, the stop, the resume, the
// session's restore and the loader (TotalMin); Rs485Spindle by the spindle
// model's load. Read by the windows' displays.
struct TRunState {
  int32_t StopLine = 0;
  cnc::TPosition StopPoint;
  cnc::TPosition StartPoint;
  cnc::TGCommand LastBlock;
  double ElapsedMin = 0.0;
  double TotalMin = 0.0;
  bool ProgramEnding = false;
  bool Rs485Spindle = false;
  // Runs started, so that a run started from inside one of this run's
  // waits (a resumed job) ends this one: both walk CmdArray.
  uint64_t Generation = 0;
  // The run's look-ahead, its pending move in the planner's PendingMove
  // (the executor group, reset with the core's state). One for every run:
  // a resumed run started in a wait of this one takes it over.
  cnc::TBlockQueue Blocks{cnc::PendingMove, JoinsWith};
  // Runs under way (a resumed one inside another's wait counts too).
  int32_t RunsUnderWay = 0;
  // The board link failed during the run: the run was stopped, not ended.
  bool LinkLost = false;
  void Reset() { *this = {}; }
};
extern TRunState RunState;

// The pause's lifts and which of its actions is under way.
// Contract: GUI thread only; written by the pause, postpone and resume
// actions (pause.cpp) alone.
struct TPauseState {
  // 1-mm lifts the operator made while paused; the resume lowers them again.
  int32_t LiftCount = 0;
  // The actions nest inside each other's waits; each one once at a time.
  bool Resuming = false;
  bool Postponing = false;
  void Reset() { *this = {}; }
};
extern TPauseState PauseState;

// The joystick pictures, the mouse over the preview, the work view and the
// map, and the key jog (mousejog.h, previewview.h, status.h, handjog.cpp).
// Contract: GUI thread only; written by the mouse and key handlers' units
// and, for LastMapPos, by the status display.
struct TJogMapState {
  bool JoyActive = false;
  cnc::TPositionI JoyCentre;
  cnc::TPositionI JoyCur;
  cnc::TPositionI JoyPrev;
  cnc::TPositionI JoyOffset;
  cnc::TPositionI LastMouse;
  bool DragFlag = false;
  int32_t WheelCount = 0;
  cnc::TPosition LastMapPos;
  // The key jog sent last and not yet stopped.
  bool KeyJogRunning = false;
  uint8_t KeyJogKey = 0;
  // The 1-mm lift of a key is under way.
  bool Lifting = false;
  void Reset() { *this = {}; }
};
extern TJogMapState JogMapState;

// Puts every group of the controller's state (and the message list) back to
// its start values. Tests call it between cases, with no window alive.
void ResetControllerState();

}  // namespace cncctl
