// The main window's status display: every 200 ms on the Work and Joystick
// tabs the board's counters become the shown position, the tool's trace and
// the Z gauge, and a triggered switch opens the end-switch alarm.
//
// The alarm dialog is opened without a nested event loop, so this timer
// goes on showing the position while it is up; its own visibility keeps it
// from being opened twice.
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "canvaspanel.h"
#include "captions.h"
#include "gnoumeter.h"
#include "gridcells.h"
#include "notices.h"
#include "preview.h"
#include "run.h"
#include "qpainter_canvas.h"
#include "status.h"
#include "mainwindow.h"
#include "alarmdialog.h"
#include "zzerodialog.h"

namespace cncctl {

namespace {

// One yellow pixel of the tool's trace at the current position.
void TracePixel(TCanvasPanel* panel) {
  const cnc::TPositionI at = cnc::WorldToScreen(cnc::CurPos);
  QImage& image = panel->Canvas();
  if (!image.rect().contains(at.X, at.Y)) return;
  image.setPixelColor(at.X, at.Y, cnc::ToQColor(cnc::kColorYellow));
  panel->update(at.X, at.Y, 1, 1);
}

}  // namespace

void TForm1::TimerUSBTimer() {
  // The window waits here too: a board that stops answering is told.
  WatchBoardLink();
  const cnc::TStatusBlock status = cnc::StatusBlock.Load();
  UpdatePositionFromBoard(status);

  QWidget* page = pc1->currentWidget();
  if (page == tsWork) {
    DrawFor(P2, [this] { TracePixel(P2); });
    EditAsGrid(sgXYZ, [](cnc::TGridTable& g) { WritePosToGrid(g, 1, cnc::CurPos); });
    zMeter->SetValue(cnc::CurPos.Z);
  } else if (page == tsJoy) {
    zMeter->SetValue(cnc::CurPos.Z);
    EditAsGrid(sgXYZJoy, [](cnc::TGridTable& g) { WritePosToGrid(g, 1, cnc::CurPos); });
    if (sbReal->isChecked()) {
      if (status.Busy()) {
        TracePixel(p3);
      } else if (cnc::CurPos.X != LastMapPos.X || cnc::CurPos.Y != LastMapPos.Y) {
        // Idle after a move: the map is drawn afresh around where it stopped.
        LastMapPos = cnc::CurPos;
        RedrawPreview(true);
        p3->CopyFrom(PrevBmp, cnc::MapRect);
      }
    }
  }

  // During the Z-zero search a triggered input is the contact, no alarm.
  if (Form4 == nullptr || Form4->isVisible() || (Form6 != nullptr && Form6->isVisible())) return;
  if (TriggeredInputs(status.Inputs(), cnc::Ust.InIdle) == 0) return;
  // A program run goes no further while the alarm is up: the dialog no
  // longer holds the run's loop inside a modal wait, so the worker is held
  // instead. Every way out of the dialog settles the flag: continue clears
  // it, the roll-back's stop and the reset keep it.
  cnc::HoldFlag = true;
  // Nor does a jog: the machine moves by hand only while the operator holds
  // a key or button, and the dialog now takes the keys and the mouse. On
  // the Work tab the ring holds the run, which "Продолжим" takes up again.
  if (page == tsJoy)
    StopJogs();
  else
    EndHeldJogs();
  connect(
      Form4, &QDialog::finished, this,
      [this] {
        P2->update();
        p3->update();
        DoEvents();
      },
      Qt::SingleShotConnection);
  Form4->open();
}

void TForm1::WireStatus() { connect(TimerUSB, &QTimer::timeout, this, &TForm1::TimerUSBTimer); }

}  // namespace cncctl
