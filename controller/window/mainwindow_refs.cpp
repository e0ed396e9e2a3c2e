// The main window's reference points: table limits, work zero and FIX
// points, taken from the position the status display last read.
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include "board.h"
#include "canvaspanel.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "jog.h"
#include "notices.h"
#include "portring.h"
#include "previewview.h"
#include "refpoints.h"
#include "settings.h"
#include "mainwindow.h"

namespace cncctl {

namespace {

// The closing steps every button shares: the machine table rewritten by
// `edit`, saved, then applied. A refusal (with its message) or a failed
// save puts the grid back and applies nothing: the grid, Ust and the
// board's counters then all stay in the old coordinates, and the exit's
// save of the grid cannot write a half-done change.
template <typename Fn>
bool RewriteMachineTable(TForm1& f, Fn&& edit) {
  cnc::TGridTable g = cnc::TableToGrid(*f.sgUst);
  if (!std::forward<Fn>(edit)(g)) return false;
  if (!SaveTable(g, f.sgUst->objectName())) return false;
  cnc::GridToTable(g, *f.sgUst);
  f.ApplySetupTables();  // reports its own errors; the table stays saved
  return true;
}

void ShowPreviewOnMap(TForm1& f) {
  f.RedrawPreview(true);
  f.p3->CopyFrom(PrevBmp, cnc::MapRect);
  DoEvents();
}

// The board's counters after a work zero. PosSteps (and the caller's
// CurPos) take them at once, also with a board: the status display reads
// them back only on its next tick, and a second reference button before
// then would shift the table again by the old position, or send the old
// counters back. Without a board CountedSteps are the simulated counters
// the next move goes on from.
void SetCounters(const cnc::TPositionI& steps) {
  cnc::PosSteps = steps;
  cnc::CountedSteps = steps;
  cnc::SendSetPosition(steps);
}

// The work zero in X and Y (xy) or in Z at the position: the table shifted
// by `shift`, then the board's counters and the position zeroed on those
// axes.
void SetWorkZero(TForm1& f, void (*shift)(cnc::TGridTable&, const cnc::TPosition&), bool xy) {
  const cnc::TPosition cur = cnc::CurPos;
  if (!RewriteMachineTable(f, [&](cnc::TGridTable& g) {
        shift(g, cur);
        return true;
      })) {
    return;
  }
  cnc::TPositionI steps = cnc::PosSteps;
  if (xy) {
    steps.X = steps.Y = 0;
    cnc::CurPos.X = cnc::CurPos.Y = 0.0;
  } else {
    steps.Z = 0;
    cnc::CurPos.Z = 0.0;
  }
  SetCounters(steps);
  f.ClearTarget();
  f.MapRefresh();
}

// A corner of the table in X and Y (row 1 the maximum, 2 the minimum).
void SetCornerFromPosition(TForm1& f, int row) {
  const cnc::TPosition cur = cnc::CurPos;
  if (!RewriteMachineTable(f, [&](cnc::TGridTable& g) { return SetTableCornerXY(g, row, cur); })) return;
  f.MapRefresh();
}

// A Z limit; the gauge takes it as its end of the range, then as its value.
void SetZLimitFromPosition(TForm1& f, int row) {
  const double z = cnc::CurPos.Z;
  if (!RewriteMachineTable(f, [&](cnc::TGridTable& g) { return SetTableLimitCell(g, 3, row, z); })) return;
  if (row == kRowTableMax)
    f.zMeter->SetValueMax(z);
  else
    f.zMeter->SetValueMin(z);
  f.zMeter->SetValue(z);
  f.MapRefresh();
}

}  // namespace

void TForm1::SetTableLimit(int axis, int row) {
  bool changed = false;
  EditAsGrid(sgUst, [&](cnc::TGridTable& g) { changed = cncctl::SetTableLimit(g, axis, row, cnc::CurPos); });
  if (changed) MapRefresh();
}

void TForm1::MapRefresh() {
  if (sbReal->isChecked()) ShowPreviewOnMap(*this);
}

void TForm1::ClearTarget() {
  for (int row = 1; row <= 3; ++row) SetCell(sgXYZJoy, 2, row, QString());
}

void TForm1::bOriginClick() { SetWorkZero(*this, SetWorkZeroXY, true); }
void TForm1::bOriginZClick() { SetWorkZero(*this, SetWorkZeroZ, false); }

void TForm1::bMaxClick() { SetCornerFromPosition(*this, kRowTableMax); }
void TForm1::bMinClick() { SetCornerFromPosition(*this, kRowTableMin); }
void TForm1::bMax1Click() { SetZLimitFromPosition(*this, kRowTableMax); }
void TForm1::bMax2Click() { SetZLimitFromPosition(*this, kRowTableMin); }

void TForm1::bFixClick() {
  const cnc::TPosition cur = cnc::CurPos;
  const int k = udFix->value() - 1;
  if (!RewriteMachineTable(*this, [&](cnc::TGridTable& g) {
        SetFixPoint(g, k, cur);
        return true;
      })) {
    return;
  }
  MapRefresh();
}

// The jog is not waited for: the map shows where it goes while it runs.
void TForm1::bgotoWClick() {
  const cnc::TPosition cur = cnc::CurPos;
  BoundedJogMove(-cur.X, -cur.Y, 0.0);
  ShowPreviewOnMap(*this);
}

void TForm1::WireRefs() {
  connect(bOrigin, &QPushButton::clicked, this, [this] { bOriginClick(); });
  connect(bOriginZ, &QPushButton::clicked, this, [this] { bOriginZClick(); });
  connect(bMax, &QPushButton::clicked, this, [this] { bMaxClick(); });
  connect(bMin, &QPushButton::clicked, this, [this] { bMinClick(); });
  connect(bMax1, &QPushButton::clicked, this, [this] { bMax1Click(); });
  connect(bMax2, &QPushButton::clicked, this, [this] { bMax2Click(); });
  connect(bFix, &QPushButton::clicked, this, [this] { bFixClick(); });
  connect(bgotoW, &QPushButton::clicked, this, [this] { bgotoWClick(); });

  // Both Z buttons offer the maximum menu, the one under bMin included.
  const auto offer = [this](QPushButton* button, QMenu* menu) {
    connect(button, &QWidget::customContextMenuRequested, this,
            [button, menu](const QPoint& at) { menu->popup(button->mapToGlobal(at)); });
  };
  offer(bMax, PMMax);
  offer(bMax1, PMMax);
  offer(bMax2, PMMax);
  offer(bMin, PMMin);

  const auto limit = [this](QAction* item, int axis, int row) {
    connect(item, &QAction::triggered, this, [this, axis, row] { SetTableLimit(axis, row); });
  };
  limit(miRight, 1, kRowTableMax);
  limit(miFar, 2, kRowTableMax);
  limit(miTop, 3, kRowTableMax);
  limit(mLeft, 1, kRowTableMin);
  limit(mNear, 2, kRowTableMin);
  limit(mBot, 3, kRowTableMin);
}

}  // namespace cncctl
