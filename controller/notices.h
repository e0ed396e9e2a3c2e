// Messages to the operator during a run and the controller's answer to the
// core's message-processing hook.
//
// Contract: GUI thread only.
#pragma once

#include <QString>

namespace cncctl {

// Processes pending GUI messages (not while the G-code tab is showing).
void DoEvents();

// One message in the message window, shown modally.
void ShowNotice(const QString& text);

}  // namespace cncctl
