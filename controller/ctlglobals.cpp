/*
 * Holds the three folder paths the header declares; each is empty until set.
 */
#include "ctlglobals.h"

namespace cncctl {

QString ProgramDir;
QString GcodeDir;
QString UstDir;

}  // namespace cncctl
