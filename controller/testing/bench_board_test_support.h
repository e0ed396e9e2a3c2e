// Window tests with a board on the bench: the window starts in
// demonstration mode, then the simulated board comes onto the bus and is
// opened and given the settings, as the first entry into the Work or
// Joystick tab does. In place of the worker thread, the worker's pass runs
// in every protocol sleep of the GUI thread, as the thread would in that
// time: the status the window reads is the board's answer to the commands
// before the sleep, so a test can count exactly what went out before the
// window saw a change.
#pragma once

#include <cstdint>

#include "board.h"
#include "boardsim.h"
#include "portring.h"
#include "usblink.h"

namespace cncctl::testing {

inline void SleepWithWorkerPass(int32_t ms) {
  cnc::testing::VirtualSleep(ms);
  if (cnc::Connected) cnc::WorkerPass();
}

// The TSimulatedBoardScope puts the sleep and the link back when it ends.
inline bool OpenBenchBoard(cnc::testing::TBoardSimulator& board) {
  board.SetBus({cnc::testing::TBoardSimulator::TBusDevice{}});
  cnc::SetSleepFunction(SleepWithWorkerPass);
  if (!cnc::USBOpen()) return false;
  cnc::SendSettings();
  return true;
}

}  // namespace cncctl::testing
