// The main window's answers to the program loader.
//
// Contract: GUI thread only.
#pragma once

#include "loader.h"

namespace cncctl {

class TForm1;

// The loader's host bound to the window: notices in the message window,
// warnings over the window, the tool dialog Form5 (the proposal stands
// while it does not exist yet), the Z gauge, both listings, the estimate
// cell, the preview fit and the window's caption. The session restore loads
// through it too.
TLoadHost WindowLoadHost(TForm1& form);

}  // namespace cncctl
