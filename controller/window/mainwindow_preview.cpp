// The window's side of the preview, the work view and the animation: the
// panels' mouse, wheel and size events and the listing's clicks wired to
// the plain routines of previewview.h. Each panel draws into its own image,
// shown by its paint event.
#include "mainwindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "canvaspanel.h"
#include "captions.h"
#include "garray.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "listingmodel.h"
#include "loader.h"
#include "notices.h"
#include "preview.h"
#include "previewview.h"
#include "qpainter_canvas.h"
#include "run.h"

namespace cncctl {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

const std::vector<std::string>& PreviewLines(const QListView* lb1) {
  const std::vector<std::string>* lines = ListingLines(lb1);
  return lines ? *lines : cnc::ProgramLines;
}

void PaintMarks(cnc::QPainterCanvas& canvas) {
  QPainter& p = canvas.Painter();
  for (const TPreviewMark& m : PreviewMarks()) {
    p.setPen(cnc::ToQColor(m.Color));
    p.setBrush(Qt::NoBrush);
    p.drawRect(m.At.X - 2, m.At.Y - 2, 4, 4);
    // The text's top left corner sits at TextAt.
    p.drawText(QRect(m.TextAt.X, m.TextAt.Y, 200, 20), Qt::AlignLeft | Qt::AlignTop, Q(m.Text));
  }
}

// The point's panel as seen by the grids and the gauge: X, Y, Z rows.
void WriteHover(QTableWidget* grid, const cnc::TPosition& p) {
  EditAsGrid(grid, [&](cnc::TGridTable& g) {
    WritePosToGrid(g, 2, p);
    WritePosToGrid(g, 3, cnc::PosSub(p, cnc::CurPos));
  });
}

// `image` on a black picture of `size`, moved down by dy pixels (up for a
// negative dy); what falls outside is dropped.
QImage Placed(const QImage& image, const QSize& size, int dy) {
  QImage placed(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  placed.fill(Qt::black);
  if (!image.isNull()) {
    QPainter p(&placed);
    p.drawImage(0, dy, image);
  }
  return placed;
}

}  // namespace

bool TForm1::RunBusy() const { return IsShown(bPause) || IsShown(GbCorrZ); }

int32_t TForm1::DrawPanelHeight() const { return (drawPanel_ ? drawPanel_ : P1)->height(); }

void TForm1::RedrawPreview(bool full) {
  if (PrevBmp.size() != QSize(2000, 2000)) P1Resize();
  {
    cnc::QPainterCanvas canvas(PrevBmp);
    // A full pass hands its end state to CurrentCmd, which a run or a
    // resume keeps for the block grid and builds its moves in: the image
    // keeps its program until the run ends.
    if (full && !RunBusy()) {
      cnc::ClearCanvas(canvas);
      DrawPreviewProgram(canvas, PreviewLines(lb1));
    }
    DrawTableOutline(canvas);
    PaintMarks(canvas);
  }
  P1->CopyFrom(PrevBmp, cnc::PreviewRect);
}

void DrawCross(TCanvasPanel* panel, int x, int y) {
  QPainter p(&panel->Canvas());
  p.setPen(cnc::ToQColor(kCrosshairColor));
  p.drawLine(0, y, panel->width(), y);
  p.drawLine(x, 0, x, panel->height());
  p.end();
  panel->update();
}

void DrawHoverWarning(TCanvasPanel* panel, int x, int y, const std::string& warning) {
  if (warning.empty()) return;
  QPainter painter(&panel->Canvas());
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::black);
  painter.setPen(cnc::ToQColor(kWarningColor));
  painter.drawText(QRect(x, y - 10, 200, 20), Qt::AlignLeft | Qt::AlignTop, Q(warning));
  painter.end();
  panel->update();
}

void WireInPanelPixels(QObject* receiver, TCanvasPanel* picture, const QWidget* panel, const TPanelMouse& mouse) {
  const auto at = [picture, panel](int x, int y) { return picture->mapTo(panel, QPoint(x, y)); };
  QObject::connect(picture, &TCanvasPanel::MouseDown, receiver,
                   [at, fn = mouse.Down](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
                     const QPoint p = at(x, y);
                     fn(b, p.x(), p.y());
                   });
  QObject::connect(picture, &TCanvasPanel::MouseMove, receiver,
                   [at, fn = mouse.Move](Qt::MouseButtons b, Qt::KeyboardModifiers, int x, int y) {
                     const QPoint p = at(x, y);
                     fn(b, p.x(), p.y());
                   });
  QObject::connect(picture, &TCanvasPanel::MouseUp, receiver,
                   [at, fn = mouse.Up](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                     const QPoint p = at(x, y);
                     fn(p.x(), p.y());
                   });
  QObject::connect(picture, &TCanvasPanel::MouseWheel, receiver, [at, fn = mouse.Wheel](int delta, int x, int y) {
    const QPoint p = at(x, y);
    fn(delta, p.x(), p.y());
  });
}

void TForm1::DrawCrosshair(int x, int y) { DrawCross(P1, x, y); }

// ---- G-code preview -----------------------------------------------------------

void TForm1::Image1MouseDown(Qt::MouseButton button, int x, int y) {
  if (IsShown(bStop0) || button != Qt::LeftButton) return;
  LastMouse = {x, y, 0};
}

void TForm1::Image1MouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (IsShown(bStop0)) return;
  if (buttons & Qt::LeftButton) {
    DragPan(x, y);
    RedrawPreview(true);
    return;
  }
  WheelCount = 0;
  P1->CopyFrom(PrevBmp, cnc::PreviewRect);
  DrawCrosshair(x, y);
  const cnc::TPosition p = HoverPoint(x, y, P1->height());
  WriteHover(sgXYZ0, p);
  DrawHoverWarning(P1, x, y, HoverWarning(p));
}

void TForm1::Image1MouseUp() { DragFlag = false; }

void TForm1::Image1MouseLeave() { P1->CopyFrom(PrevBmp, cnc::PreviewRect); }

void TForm1::Image1MouseWheel(int wheelDelta, int x, int y) {
  if (IsShown(bStop0)) return;
  ZoomStep(wheelDelta, x, y, Image1->height());
  RedrawPreview(true);
  DrawCrosshair(x, y);
}

// ---- Work view ------------------------------------------------------------------

void TForm1::P2MouseDown(Qt::MouseButton button, int x, int y) {
  if (RunBusy() || button != Qt::LeftButton) return;
  LastMouse = {x, y, 0};
}

void TForm1::P2MouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (RunBusy() || !(buttons & Qt::LeftButton)) return;
  DragPan(x, y);
  RedrawPreview(true);
  ShowPreviewOnWork();
}

void TForm1::P2MouseUp() { DragFlag = false; }

// The work view is drawn for P2's height: the zoom keeps the point under
// the mouse measured against the same height.
void TForm1::P2MouseWheel(int wheelDelta, int x, int y) {
  if (RunBusy()) return;
  ZoomStep(wheelDelta, x, y, P2->height());
  RedrawPreview(true);
  ShowPreviewOnWork();
}

// PrevBmp is drawn for P1, against whose height its Y flips: drawn for P2
// the same picture lies lower by the difference of the two heights, so it
// is moved rather than drawn again (a long program takes a while to draw).
void TForm1::ShowPreviewOnWork() {
  WorkBmp = Placed(PrevBmp, PrevBmp.size(), P2->height() - P1->height());
  workBmpHeight_ = P2->height();
  P2->CopyFrom(WorkBmp, cnc::WorkRect);
}

// The work image's Y 0 is anchored at P2's bottom edge. The panel's height
// changes while a picture stands on it (the tab bar goes for a run and
// comes back for a pause): the picture moves with that edge, so what a run
// drew before and after the change lines up.
void TForm1::KeepWorkBmpOnPanel() {
  const int height = P2->height();
  const int dy = workBmpHeight_ > 0 ? height - workBmpHeight_ : 0;
  workBmpHeight_ = height;
  if (dy != 0 && !WorkBmp.isNull()) WorkBmp = Placed(WorkBmp, WorkBmp.size(), dy);
}

void TForm1::TimerSPTimer() {
  TimerSP->stop();
  P2->CopyFrom(WorkBmp, cnc::WorkRect);
  DoEvents();
}

// ---- Resizing -----------------------------------------------------------------

namespace {

// The work image at a new size, keeping what is drawn where it still fits
// (a run may be drawing into it).
void SizeWorkBmp(int width, int height) {
  const QSize size(std::max(width, 1), std::max(height, 1));
  if (WorkBmp.size() != size) WorkBmp = Placed(WorkBmp, size, 0);
}

}  // namespace

void TForm1::P1Resize() {
  cnc::PreviewRect = {0, 0, 2000, 2000};
  if (PrevBmp.size() != QSize(2000, 2000)) {
    PrevBmp = QImage(2000, 2000, QImage::Format_RGB32);
    PrevBmp.fill(Qt::black);
  }
}

void TForm1::P2Resize() {
  cnc::WorkRect = {0, 0, P2->width() - 1, P2->height() - 1};
  KeepWorkBmpOnPanel();
  SizeWorkBmp(P2->width() - 1, P2->height() - 1);
  // The panel's own picture is kept from its top edge: it shows the work
  // image again where that now lies.
  P2->CopyFrom(WorkBmp, cnc::WorkRect);
}

void TForm1::p3Resize() {
  P1Resize();
  DoEvents();
  cnc::MapRect = {0, 0, p3->width(), p3->height()};
  TimerDelay->start();
  SizeWorkBmp(p3->width(), p3->height());
}

// ---- Step-through and animation ---------------------------------------------

void TForm1::SelectListingLine(int32_t line) {
  QAbstractItemModel* model = lb1->model();
  if (!model) return;
  if (line < 0) {
    if (lb1->selectionModel()) lb1->selectionModel()->clearSelection();
    lb1->setCurrentIndex(QModelIndex());
    return;
  }
  lb1->setCurrentIndex(model->index(line, 0));
}

void TForm1::lb1Click() {
  const QModelIndex index = lb1->currentIndex();
  if (!index.isValid()) return;
  const int32_t i = index.row();
  const std::vector<std::string>& lines = PreviewLines(lb1);
  if (i >= static_cast<int32_t>(lines.size())) return;
  const std::string& line = lines[static_cast<std::size_t>(i)];
  Edit4->setText(QString::number(i) + ' ' + Q(line));
  {
    cnc::QPainterCanvas canvas(P1->Canvas());
    cnc::ParseAndDrawLine(cnc::CurrentCmd, line, canvas);  // the step-through's record
  }
  P1->update();
  const double t = BlockTime(cnc::CurrentCmd);
  ElapsedMin += t;
  EditAsGrid(sgXYZ0, [](cnc::TGridTable& g) { WriteBlockToGrid(g, cnc::CurrentCmd); });
  zMeter->SetValue(cnc::CurrentCmd.Start.Z);
  const TStepTimes times = StepTimes(t, ElapsedMin, TotalMin);
  SetCell(sgTime0, 1, 0, Q(times.Block));
  SetCell(sgTime0, 1, 1, Q(times.Elapsed));
  SetCell(sgTime0, 1, 2, Q(times.Left));
}

void TForm1::lb1Enter() {
  cnc::QPainterCanvas canvas(P1->Canvas());
  cnc::ClearCanvas(canvas);
  P1->update();
}

void TForm1::bAnimateClick() {
  bAnimate->hide();
  bLoad->hide();
  bStop0->show();
  SelectListingLine(-1);
  lb1Enter();
  TimerAnime->start();
}

void TForm1::TimerAnimeTimer() {
  const QModelIndex index = lb1->currentIndex();
  const int32_t count = lb1->model() ? lb1->model()->rowCount() : 0;
  const int32_t next = AnimeNextLine(index.isValid() ? index.row() : -1, count);
  if (next >= 0) {
    SelectListingLine(next);
    lb1Click();
    return;
  }
  bStop0->hide();
  bAnimate->show();
  bLoad->show();
  TimerAnime->stop();
  SelectListingLine(-1);
}

void TForm1::bStop0Click() {
  bStop0->hide();
  bAnimate->show();
  bLoad->show();
  TimerAnime->stop();
  lb1Enter();
  SelectListingLine(-1);
  ElapsedMin = 0.0;
}

void TForm1::sgXYZ0Click() { cnc::DisplayDigits = ToggledDigits(cnc::DisplayDigits); }

// ---- Wiring ---------------------------------------------------------------------

void TForm1::WirePreview() {
  WireInPanelPixels(this, Image1, P1,
                    {[this](Qt::MouseButton b, int x, int y) { Image1MouseDown(b, x, y); },
                     [this](Qt::MouseButtons b, int x, int y) { Image1MouseMove(b, x, y); },
                     [this](int, int) { Image1MouseUp(); },
                     [this](int delta, int x, int y) { Image1MouseWheel(delta, x, y); }});
  connect(Image1, &TCanvasPanel::MouseLeave, this, &TForm1::Image1MouseLeave);
  connect(P2, &TCanvasPanel::MouseDown, this,
          [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) { P2MouseDown(b, x, y); });
  connect(P2, &TCanvasPanel::MouseMove, this,
          [this](Qt::MouseButtons b, Qt::KeyboardModifiers, int x, int y) { P2MouseMove(b, x, y); });
  connect(P2, &TCanvasPanel::MouseUp, this, [this] { P2MouseUp(); });
  connect(P2, &TCanvasPanel::MouseWheel, this, &TForm1::P2MouseWheel);
  connect(P1, &TCanvasPanel::Resized, this, &TForm1::P1Resize);
  connect(P2, &TCanvasPanel::Resized, this, &TForm1::P2Resize);
  connect(p3, &TCanvasPanel::Resized, this, &TForm1::p3Resize);
  connect(lb1, &QListView::clicked, this, [this] { lb1Click(); });
  // Focus moves while the window's children go too: only a living window
  // (still the main window) clears its preview.
  connect(qApp, &QApplication::focusChanged, lb1, [this, view = lb1](QWidget*, QWidget* now) {
    if (now == view && Form1 == this) lb1Enter();
  });
  connect(bAnimate, &QPushButton::clicked, this, &TForm1::bAnimateClick);
  connect(bStop0, &QPushButton::clicked, this, &TForm1::bStop0Click);
  connect(TimerAnime, &QTimer::timeout, this, &TForm1::TimerAnimeTimer);
  connect(TimerSP, &QTimer::timeout, this, &TForm1::TimerSPTimer);
  for (QTableWidget* grid : {sgXYZ0, sgXYZ, sgXYZJoy}) {
    connect(grid, &QTableWidget::cellClicked, this, [this] { sgXYZ0Click(); });
  }
}

}  // namespace cncctl
