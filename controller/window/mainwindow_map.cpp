// The Joystick tab's mouse modes on the main window: the mode buttons and
// what each one shows, the map on p3 (hover cross, drag, click, wheel), the
// Z scale, the Coarse target pictures and the Fine joystick with its timer.
// Where a mouse point leads is worked out in mousejog.h; every move goes
// through JogMove. Each panel draws into its own picture, shown by its
// paint event.
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <utility>

#include "board.h"
#include "canvaspanel.h"
#include "captions.h"
#include "ctltexts.h"
#include "gridcells.h"
#include "jog.h"
#include "mousejog.h"
#include "notices.h"
#include "portring.h"
#include "previewview.h"
#include "qnumtext.h"
#include "qpainter_canvas.h"
#include "qtext.h"
#include "mainwindow.h"

namespace cncctl {

namespace {

using qtc::Text;

// The target column of sgXYZJoy (rows 1..3 = X, Y, Z).
constexpr int kTargetCol = 2;

void WriteTarget(QTableWidget* grid, const cnc::TPosition& p) {
  EditAsGrid(grid, [&](cnc::TGridTable& g) { WritePosToGrid(g, kTargetCol, p); });
}

// The joystick's path is shown to the step: always three decimals.
void WriteJoyPath(QTableWidget* grid, int row, double mm) { SetCell(grid, kTargetCol, row, qtc::FormatFixedQ(mm, 3)); }

// ---- Pictures ---------------------------------------------------------------
// They only show the operator where the centre and the scale are; the
// handlers measure from the control's own centre (width div 2, height div 2).

constexpr QColor kFaint(0x60, 0x60, 0x60);
constexpr QColor kBright(0xC0, 0xC0, 0xC0);
constexpr QColor kCentre(0x00, 0xC0, 0x00);

// Starts a picture on the panel's own colour.
QImage& FreshPicture(cnc::TCanvasPanel* panel) {
  QImage& image = panel->Canvas();
  image.fill(panel->Color().isValid() ? panel->Color() : QColor(Qt::black));
  return image;
}

void CentreLines(QPainter& p, const QImage& image, bool horizontal, bool vertical) {
  p.setPen(kCentre);
  if (horizontal) p.drawLine(0, image.height() / 2, image.width(), image.height() / 2);
  if (vertical) p.drawLine(image.width() / 2, 0, image.width() / 2, image.height());
}

// Rings every millimetre (10 px), brighter every 5 mm, round the centre.
void PaintTargetXY(cnc::TCanvasPanel* panel) {
  QImage& image = FreshPicture(panel);
  QPainter p(&image);
  const QPoint centre(image.width() / 2, image.height() / 2);
  const int reach = std::max(image.width(), image.height());
  for (int r = 10; r < reach; r += 10) {
    p.setPen(r % 50 == 0 ? kBright : kFaint);
    p.drawEllipse(centre, r, r);
  }
  CentreLines(p, image, true, true);
  p.end();
  panel->update();
}

// A rule about the vertical middle: a short line every `minorPx`, a long
// one labelled in millimetres every `majorPx`.
void PaintRule(cnc::TCanvasPanel* panel, int minorPx, int majorPx, double pxPerMm) {
  QImage& image = FreshPicture(panel);
  QPainter p(&image);
  const int mid = image.height() / 2;
  const int w = image.width();
  for (int d = minorPx; d <= std::max(mid, image.height() - mid); d += minorPx) {
    const bool major = d % majorPx == 0;
    p.setPen(major ? kBright : kFaint);
    const int len = major ? w : w / 3;
    for (int y : {mid - d, mid + d}) p.drawLine(0, y, len, y);
    if (major) {
      const int mm = static_cast<int>(d / pxPerMm);
      p.drawText(QRect(2, mid - d - 14, w - 4, 14), Qt::AlignRight, QStringLiteral("+") + qtc::FormatIntQ(mm));
      p.drawText(QRect(2, mid + d - 14, w - 4, 14), Qt::AlignRight, QStringLiteral("-") + qtc::FormatIntQ(mm));
    }
  }
  CentreLines(p, image, true, false);
  p.end();
  panel->update();
}

void PaintAxes(cnc::TCanvasPanel* panel, bool withX) {
  QImage& image = FreshPicture(panel);
  QPainter p(&image);
  CentreLines(p, image, withX, true);
  p.end();
  panel->update();
}

// Runs `fn` whenever the watched control is left by the mouse.
class TLeaveWatch : public QObject {
 public:
  TLeaveWatch(QObject* watched, std::function<void()> fn) : QObject(watched), fn_(std::move(fn)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Leave) fn_();
    return false;
  }

 private:
  std::function<void()> fn_;
};

}  // namespace

// ---- Mode buttons -----------------------------------------------------------------

void TForm1::SetMouseMode() {
  const bool fine = sbFine->isChecked();
  const bool coarse = sbCoarse->isChecked();
  const bool digital = sbDigital->isChecked();
  const bool real = sbReal->isChecked();
  imAxisXY->setVisible(fine);
  imAxisZ->setVisible(fine);
  imTargetXY->setVisible(coarse);
  imTargetZ->setVisible(coarse);
  gbJoy->setVisible(digital);
  pZ->setVisible(!digital);
  for (QWidget* w : {static_cast<QWidget*>(Image2), static_cast<QWidget*>(imReal), static_cast<QWidget*>(bgotoW),
                     static_cast<QWidget*>(bgotoWZ)})
    w->setVisible(real);
  if (fine)
    Edit4->setText(Text(texts::kHintFine));
  else if (coarse)
    Edit4->setText(Text(texts::kHintCoarse));
  else if (digital)
    Edit4->setText(Text(texts::kHintDigital));
  else if (real)
    Edit4->setText(Text(texts::kHintReal));
  SetCell(sgXYZJoy, kTargetCol, 0, Text(texts::kJoyPath));
  ClearTarget();
  cnc::StopFlag = false;
}

void TForm1::sbCoarseClick() {
  SetMouseMode();
  SetCell(sgXYZJoy, kTargetCol, 0, Text(texts::kJoyPath));
}

void TForm1::sbFineClick() {
  SetMouseMode();
  SetCell(sgXYZJoy, kTargetCol, 0, Text(texts::kJoyPath));
}

void TForm1::sbDigitalClick() {
  SetMouseMode();
  SetCell(sgXYZJoy, kTargetCol, 0, Text(texts::kJoyTarget));
  // The arrow panel lies over p3: the black map would show through it.
  p3->ClearPicture();
  p3->SetColor(palette().color(QPalette::Window));
}

void TForm1::sbRealClick() {
  SetMouseMode();
  SetCell(sgXYZJoy, kTargetCol, 0, Text(texts::kJoyTarget));
  RedrawPreview(false);
  p3->CopyFrom(PrevBmp, cnc::MapRect);
  DoEvents();
}

void TForm1::sbCoarseMouseLeave() { DoEvents(); }

// ---- Map --------------------------------------------------------------------------
// The map is the preview image, drawn with Y flipped against the preview
// panel's height: a map pixel is read back against the same height.

void TForm1::Image2MouseDown(Qt::MouseButton button, int x, int y) {
  if (button == Qt::LeftButton) LastMouse = {x, y, 0};
}

void TForm1::Image2MouseMove(Qt::MouseButtons buttons, int x, int y) {
  WheelCount = 0;
  if (buttons & Qt::LeftButton) {
    DragPan(x, y);
    RedrawPreview(true);
    p3->CopyFrom(PrevBmp, cnc::MapRect);
    return;
  }
  p3->CopyFrom(PrevBmp, cnc::MapRect);
  DrawCross(p3, x, y);
  const cnc::TPosition p = MapPoint(x, y, P1->height());
  WriteTarget(sgXYZJoy, p);
  DrawHoverWarning(p3, x, y, HoverWarning(p));
}

// A jog longer than the ring waits inside JogMove for the board to take
// packets: a board that stops taking them would hold the handler there
// until STOP. So a watch on the ring's progress runs in the events that
// wait processes, and stops the jog.
bool TForm1::BoundedJogMove(double dxMm, double dyMm, double dzMm) {
  TRingProgress progress;
  bool stalled = false;
  QTimer watch;
  watch.setInterval(kMapWaitSliceMs);
  connect(&watch, &QTimer::timeout, this, [&] {
    if (stalled || !progress.Stalled()) return;
    stalled = true;
    cnc::SendJogStop();
  });
  watch.start();
  cnc::JogMove(dxMm, dyMm, dzMm);
  watch.stop();
  if (stalled) Edit4->setText(Text(texts::kBoardNotTaking));
  return !stalled;
}

// A click moves in X and Y to the point, even past a limit the hover warns
// of; a drag never moves. The wait for the board keeps the window alive, so
// STOP stays usable while the machine moves.
void TForm1::Image2MouseUp(int x, int y) {
  if (DragFlag) {
    DragFlag = false;
    return;
  }
  if (!cnc::RingIsEmpty()) return;
  const cnc::TPosition p = MapPoint(x, y, P1->height());
  if (!BoundedJogMove(p.X - cnc::CurPos.X, p.Y - cnc::CurPos.Y, 0.0)) return;
  if (!WaitJogHandedOver()) {
    Edit4->setText(Text(texts::kBoardNotTaking));
    return;
  }
  WaitAfterMapMove();
}

void TForm1::Image2MouseLeave() { p3->CopyFrom(PrevBmp, cnc::MapRect); }

void TForm1::Image2MouseWheel(int wheelDelta, int x, int y) {
  // The animation draws with the view it started with.
  if (IsShown(bStop0)) return;
  ZoomStep(wheelDelta, x, y, Image2->height());
  RedrawPreview(true);
  p3->CopyFrom(PrevBmp, cnc::PreviewRect);
  DrawCross(p3, x, y);
}

// ---- Z scale (Map mode) -----------------------------------------------------------

void TForm1::imRealMouseMove(int y) {
  WriteTarget(sgXYZJoy, {cnc::CurPos.X, cnc::CurPos.Y, ScaleZTarget(y, imReal->height())});
}

void TForm1::imRealMouseDown(int y) {
  if (!cnc::RingIsEmpty()) return;
  imRealMouseMove(y);
  BoundedJogMove(0.0, 0.0, ScaleZTarget(y, imReal->height()) - cnc::CurPos.Z);
}

// ---- Target pictures (Coarse mode) ------------------------------------------------

void TForm1::imTargetXYMouseMove(int x, int y) {
  JoyOffset = TargetStepsXY(x, y, imTargetXY->width(), imTargetXY->height());
  WriteTarget(sgXYZJoy, TargetPath(JoyOffset));
}

void TForm1::imTargetXYMouseDown(int x, int y) {
  if (!cnc::RingIsEmpty()) return;
  imTargetXYMouseMove(x, y);
  const cnc::TPosition path = TargetPath(JoyOffset);
  BoundedJogMove(path.X, path.Y, 0.0);
}

void TForm1::imTargetZMouseMove(int y) {
  JoyOffset = TargetStepsZ(y, imTargetZ->height());
  WriteTarget(sgXYZJoy, {0.0, 0.0, TargetPath(JoyOffset).Z});
}

void TForm1::imTargetZMouseDown(int y) {
  imTargetZMouseMove(y);
  BoundedJogMove(0.0, 0.0, TargetPath(JoyOffset).Z);
}

// ---- Joystick pictures (Fine mode) ------------------------------------------------

void TForm1::imAxisXYMouseDown(int x, int y) {
  JoyPressXY(x, y);
  TimerJoy->start();
}

void TForm1::imAxisXYMouseMove(int x, int y) {
  if (!JoyMoveXY(x, y)) return;
  const cnc::TPosition path = JoyPath();
  WriteJoyPath(sgXYZJoy, 1, path.X);
  WriteJoyPath(sgXYZJoy, 2, path.Y);
  WriteJoyPath(sgXYZJoy, 3, path.Z);
}

void TForm1::imAxisXYMouseUp() {
  JoyRelease();
  TimerJoy->stop();
}

void TForm1::imAxisZMouseDown(int y) {
  JoyPressZ(y);
  TimerJoy->start();
}

void TForm1::imAxisZMouseMove(int y) {
  if (!JoyMoveZ(y)) return;
  WriteJoyPath(sgXYZJoy, 3, JoyPath().Z);
}

void TForm1::imAxisZMouseUp() {
  JoyRelease();
  TimerJoy->stop();
}

void TForm1::TimerJoyTimer() { JoyTick(); }

// ---- Wiring -------------------------------------------------------------------------

void TForm1::WireMap() {
  using cnc::TCanvasPanel;
  connect(sbReal, &QToolButton::clicked, this, &TForm1::sbRealClick);
  connect(sbCoarse, &QToolButton::clicked, this, &TForm1::sbCoarseClick);
  connect(sbFine, &QToolButton::clicked, this, &TForm1::sbFineClick);
  connect(sbDigital, &QToolButton::clicked, this, &TForm1::sbDigitalClick);
  // The mouse leaves the button also while the window's children go: only
  // a living window takes messages then.
  new TLeaveWatch(sbCoarse, [this] {
    if (Form1 == this) sbCoarseMouseLeave();
  });

  WireInPanelPixels(this, Image2, p3,
                    {[this](Qt::MouseButton b, int x, int y) { Image2MouseDown(b, x, y); },
                     [this](Qt::MouseButtons b, int x, int y) { Image2MouseMove(b, x, y); },
                     [this](int x, int y) { Image2MouseUp(x, y); },
                     [this](int delta, int x, int y) { Image2MouseWheel(delta, x, y); }});
  connect(Image2, &TCanvasPanel::MouseLeave, this, &TForm1::Image2MouseLeave);

  const auto down = [this](TCanvasPanel* panel, auto handler) {
    connect(panel, &TCanvasPanel::MouseDown, this,
            [handler](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { handler(x, y); });
  };
  const auto move = [this](TCanvasPanel* panel, auto handler) {
    connect(panel, &TCanvasPanel::MouseMove, this,
            [handler](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) { handler(x, y); });
  };
  const auto up = [this](TCanvasPanel* panel, void (TForm1::*handler)()) {
    connect(panel, &TCanvasPanel::MouseUp, this, [this, handler] { (this->*handler)(); });
  };
  down(imReal, [this](int, int y) { imRealMouseDown(y); });
  move(imReal, [this](int, int y) { imRealMouseMove(y); });
  down(imTargetXY, [this](int x, int y) { imTargetXYMouseDown(x, y); });
  move(imTargetXY, [this](int x, int y) { imTargetXYMouseMove(x, y); });
  down(imTargetZ, [this](int, int y) { imTargetZMouseDown(y); });
  move(imTargetZ, [this](int, int y) { imTargetZMouseMove(y); });
  // A move with no button held is a joystick whose release went elsewhere
  // (to a dialog that opened, another window): it ends there, so the
  // machine never follows a mouse that is merely passing over.
  const auto joyMove = [this](TCanvasPanel* panel, auto handler, void (TForm1::*release)()) {
    connect(panel, &TCanvasPanel::MouseMove, this,
            [this, handler, release](Qt::MouseButtons b, Qt::KeyboardModifiers, int x, int y) {
              if (b == Qt::NoButton) {
                if (JoyActive) (this->*release)();
                return;
              }
              handler(x, y);
            });
  };
  down(imAxisXY, [this](int x, int y) { imAxisXYMouseDown(x, y); });
  joyMove(imAxisXY, [this](int x, int y) { imAxisXYMouseMove(x, y); }, &TForm1::imAxisXYMouseUp);
  up(imAxisXY, &TForm1::imAxisXYMouseUp);
  down(imAxisZ, [this](int, int y) { imAxisZMouseDown(y); });
  joyMove(imAxisZ, [this](int, int y) { imAxisZMouseMove(y); }, &TForm1::imAxisZMouseUp);
  up(imAxisZ, &TForm1::imAxisZMouseUp);
  connect(TimerJoy, &QTimer::timeout, this, &TForm1::TimerJoyTimer);

  const auto picture = [this](TCanvasPanel* panel, std::function<void(TCanvasPanel*)> paint) {
    paint(panel);
    connect(panel, &TCanvasPanel::Resized, this, [panel, paint] { paint(panel); });
  };
  picture(imTargetXY, PaintTargetXY);
  picture(imTargetZ, [](TCanvasPanel* p) { PaintRule(p, 10, 50, kTargetPxPerMm); });
  picture(imReal, [](TCanvasPanel* p) { PaintRule(p, 15, 30, kZScalePxPerMm); });
  picture(imAxisXY, [](TCanvasPanel* p) { PaintAxes(p, true); });
  picture(imAxisZ, [](TCanvasPanel* p) { PaintAxes(p, false); });
}

}  // namespace cncctl
