// The drawing panel: the full redraw and a pan step's replay, the zoom by
// wheel and buttons, the panel's resize and its world coordinates.
#include "mainwindow.h"
#include "mainwindow_internal.h"

#include "camtexts.h"
#include "camview.h"
#include "cncglobals.h"
#include "preview.h"
#include "qnumtext.h"
#include "qpainter_canvas.h"
#include "qtext.h"

#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace cam {
namespace {

using qtc::Text;

}  // namespace

void TForm22::RedrawView() { DrawView(false); }

void TForm22::DrawView(bool panOnly) {
  {
    cnc::QPainterCanvas canvas(viewBitmap_);
    cnc::ClearCanvas(canvas);
  }
  DrawGrid(viewBitmap_);
  cnc::QPainterCanvas canvas(viewBitmap_);
  if (panOnly && SameAsDrawn()) {
    ReplayShifted(drawn_.Ops, canvas, drawn_.Pan.X - cnc::ViewPan.X, cnc::ViewPan.Y - drawn_.Pan.Y);
    // Every redraw leaves the element's start where the texts end.
    KeepDerived(doc_, doc_.Derived);
  } else {
    drawn_.Ops.clear();
    TRecordingCanvas recorder(canvas, drawn_.Ops);
    KeepDerived(doc_, RedrawDocument(doc_, recorder));
    drawn_.Valid = true;
    drawn_.Revision = doc_.Revision;
    drawn_.CutDepth = doc_.Params.CutDepth;
    drawn_.StartHeight = doc_.Params.StartHeight;
    drawn_.CutterDiameter = doc_.Params.CutterDiameter;
    drawn_.Scale = cnc::ViewScale.X;
    drawn_.Height = p1->height();
    drawn_.Pan = cnc::ViewPan;
  }
  ShowCoordGrid();
  p1->CopyFrom(viewBitmap_, cnc::ViewRect);
  bContFile1->setVisible(!doc_.Contour.empty());
}

// A pan step may replay the last drawing when it drew the texts at the
// revision they are at now, with the same drawing parameters.
bool TForm22::SameAsDrawn() const {
  return drawn_.Valid && drawn_.Revision == doc_.Revision && doc_.DerivedRevision == doc_.Revision &&
         drawn_.Scale == cnc::ViewScale.X && cnc::ViewScale.Y == cnc::ViewScale.X &&
         drawn_.Height == p1->height() && drawn_.CutDepth == doc_.Params.CutDepth &&
         drawn_.StartHeight == doc_.Params.StartHeight &&
         drawn_.CutterDiameter == doc_.Params.CutterDiameter && cnc::CoreProfile == cnc::cpCamEditor;
}

// A full redraw keeps the derived state at the revision it drew, so a
// drawing of the current revision also means current derived state.
void TForm22::RedrawIfStale() {
  if (!drawn_.Valid || drawn_.Revision != doc_.Revision) RedrawView();
}

void TForm22::Timer1Timer() { RedrawIfStale(); }

void TForm22::ZoomAboutPoint(double scale, int32_t px, int32_t py) {
  const int32_t yf = p1->height() - 1 - py;
  int32_t panX = cnc::Round((px + cnc::ViewPan.X) / cnc::ViewScale.X * scale) - px;
  int32_t panY = cnc::Round((yf + cnc::ViewPan.Y) / cnc::ViewScale.Y * scale) - yf;
  cnc::ViewScale = cnc::MakePos(scale, scale, 0);
  SnapToGrid(panX, panY);
  cnc::ViewPan.X = panX;
  cnc::ViewPan.Y = panY;
  RedrawView();
}

void TForm22::ShowStepText() {
  Edit1->setText(Text(texts::kStepPrefix) + qtc::FormatGeneralQ(SnapStepMm(ZoomIndex)) +
                 Text(texts::kStepSuffix));
}

void TForm22::p1MouseWheel(int delta, int x, int y) {
  if (!pLeft->isHidden()) return;
  SnapToGrid(x, y);
  if (delta < 0 && ZoomIndex < kZoomLast) ++ZoomIndex;
  if (delta > 0 && ZoomIndex > 0) --ZoomIndex;
  ShowStepText();
  ZoomAboutPoint(kZoomTable[ZoomIndex], x, y);
}

void TForm22::sbMinusClick() {
  if (ZoomIndex > 0) --ZoomIndex;
  ShowStepText();
  const cnc::TPositionI o = cnc::WorldToScreen(cnc::MakePos(0, 0, 0));
  ZoomAboutPoint(kZoomTable[ZoomIndex], o.X, o.Y);
}

void TForm22::sbPlusClick() {
  if (ZoomIndex < kZoomLast) ++ZoomIndex;
  ShowStepText();
  const cnc::TPositionI o = cnc::WorldToScreen(cnc::MakePos(0, 0, 0));
  ZoomAboutPoint(kZoomTable[ZoomIndex], o.X, o.Y);
}

// The parameter panel keeps its size where the panel has room for it, and
// shrinks to the panel's height on a low screen (down to what its rows
// need, which is the panel's least height).
void TForm22::p1Resize() {
  ViewHeight5 = (p1->height() / kSnapPx) * kSnapPx;
  pLeft->resize(kParameterPanelSize.width(), std::min(kParameterPanelSize.height(), p1->height()));
}

cnc::TPosition TForm22::WorldOf(int32_t x, int32_t y) const {
  return cnc::MakePos((x + cnc::ViewPan.X) / cnc::ViewScale.X,
                      (ViewHeight5 - y + cnc::ViewPan.Y) / cnc::ViewScale.Y, 0);
}

}  // namespace cam
