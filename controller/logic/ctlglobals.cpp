/*
 * Defines the controller's state groups and resets them, together with the message list's state,
 * in one call.
 */
#include "ctlglobals.h"

#include "notices.h"

namespace cncctl {

TFileState FileState;
TRunState RunState;
TPauseState PauseState;
TJogMapState JogMapState;

void ResetControllerState() {
  FileState.Reset();
  RunState.Reset();
  PauseState.Reset();
  JogMapState.Reset();
  NoticeState.Reset();
}

}  // namespace cncctl
