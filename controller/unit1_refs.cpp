// The main window's reference points: table limits, work zero and FIX
// points, taken from the position the status display last read.
#include <QTableWidget>
#include <QToolButton>

#include "canvaspanel.h"
#include "gridcells.h"
#include "notices.h"
#include "previewview.h"
#include "settings.h"
#include "unit1.h"

namespace cncctl {

void TForm1::SetTableLimit(int axis, int row) {
  EditAsGrid(sgUst, [&](cnc::TGridTable& g) { cncctl::SetTableLimit(g, axis, row, cnc::CurPos); });
  MapRefresh();
}

void TForm1::MapRefresh() {
  if (!sbReal->isChecked()) return;
  RedrawPreview(true);
  p3->CopyFrom(PrevBmp, cnc::MapRect);
  DoEvents();
}

void TForm1::ClearTarget() {
  for (int row = 1; row <= 3; ++row) SetCell(sgXYZJoy, 2, row, QString());
}

}  // namespace cncctl
