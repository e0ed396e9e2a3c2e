// The main window's handlers of a program run and of the spindle table.
#include "unit1.h"

namespace cncctl {

void TForm1::bGoClick() {}

int32_t TForm1::LoadSpindel() { return 0; }

}  // namespace cncctl
