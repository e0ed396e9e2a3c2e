// The main window's handlers of the Setup tab.
#include "unit1.h"

namespace cncctl {

void TForm1::bApplyClick() {}
void TForm1::bCancelClick() {}
void TForm1::bsaveResClick() {}
void TForm1::bLoadResClick() {}
void TForm1::sgUstBeforeSelection(int, int) {}
void TForm1::sgSpindelBeforeSelection(int, int) {}
void TForm1::sgSignalsBeforeSelection(int, int) {}
void TForm1::sgInputBeforeSelection(int, int) {}
void TForm1::sgInputGetCellHint(int, int, QString&) {}

}  // namespace cncctl
