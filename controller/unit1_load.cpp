// The main window's handlers of program loading.
#include "unit1.h"

namespace cncctl {

void TForm1::bLoadClick() {}

}  // namespace cncctl
