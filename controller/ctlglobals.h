// Folders of the controller, derived once at start from the executable's
// path. Each ends with "/".
//
// Contract: GUI thread only; written by the main window's creation, read by
// every unit that opens or saves a file.
#pragma once

#include <QString>

namespace cncctl {

extern QString ProgramDir;  // folder of the running executable
extern QString GcodeDir;    // ProgramDir + "gcode/"
extern QString UstDir;      // ProgramDir + "ust/"

}  // namespace cncctl
