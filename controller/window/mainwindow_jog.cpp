// The main window's handlers of jogging by hand: the arrow panel of the
// Joystick tab with its step sliders and step field, the window's key
// preview that routes keys to the pause, the key jogs and the single steps,
// and the pause panel's lift and coordinate corrections. The logic lives in
// handjog.h; these handlers bind it to the controls.
#include "mainwindow.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cmath>

#include "board.h"
#include "calcedit.h"
#include "captions.h"
#include "ctltexts.h"
#include "usblink.h"
#include "gridcells.h"
#include "handjog.h"
#include "jog.h"
#include "mousejog.h"
#include "msgbox.h"
#include "portring.h"
#include "qnumtext.h"

namespace cncctl {

namespace {

// Decimals of a target shown by the arrow buttons.
constexpr int kTargetDecimals = 3;

double AxisMm(const cnc::TPosition& p, int axis) { return axis == 1 ? p.X : axis == 2 ? p.Y : p.Z; }

// The window's key preview and the arrow buttons' hovering. Installed on
// the application: keys are taken where the platform hands them to the
// window, once each and before the focused control sees them, and never
// from another window (a dialog keeps its keys).
class TJogEvents final : public QObject {
 public:
  explicit TJogEvents(TForm1* form) : QObject(form), form_(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (watched == form_->windowHandle()) return Key(static_cast<QKeyEvent*>(event));
        break;
      case QEvent::Enter:
        Hover(watched);
        break;
      case QEvent::Leave:
        if (IsArrow(watched)) form_->bYUpMouseLeave();
        break;
      case QEvent::WindowDeactivate:
      case QEvent::WindowBlocked:
        // The release of a held jog key or joystick button now goes to
        // another window (or to the dialog that has just opened). The
        // window also loses the keyboard while it goes: only a living one
        // takes it.
        if (watched == form_ && Form1 == form_) form_->EndHeldJogs();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // True when the key stays with the jog.
  bool Key(const QKeyEvent* e) {
    const TJogKeysView view = form_->JogKeysView();
    const int32_t key = VirtualKeyOf(e->key(), e->modifiers());
    const bool taken = JogKeyTaken(view, key) || TabChangeInDigitalMode(view, e, key);
    // A held key repeats as release and press pairs: the key is still down,
    // and the key jog it started runs on (a repeated start would renew the
    // board's step count and land on a running move).
    if (e->isAutoRepeat() && (e->type() == QEvent::KeyRelease || KeyJogsAct(view))) return taken;
    if (e->type() == QEvent::KeyPress) {
      form_->FormKeyDown(e->key(), e->modifiers());
    } else {
      form_->FormKeyUp(e->key(), e->modifiers());
    }
    return taken;
  }

  // The Digital mode leaves the keyboard idle, but the tab bar takes the
  // arrow keys, and the page control Ctrl with a page key, as tab changes:
  // leaving the tab that way would stop nothing yet rewrite the board's
  // counters. Those keys go nowhere.
  bool TabChangeInDigitalMode(const TJogKeysView& view, const QKeyEvent* e, int32_t key) const {
    if (!view.JoyTabActive() || !view.DigitalModeDown() || key < 0 || key > 0xFF) return false;
    const cnc::TJogKey k = cnc::JogKeyOf(static_cast<uint8_t>(key));
    if (k.Axis == 0) return false;
    const bool pageKey = k.Axis == 3;
    return QApplication::focusWidget() == form_->pc1->tabBar() || (pageKey && (e->modifiers() & Qt::ControlModifier));
  }

  bool IsArrow(const QObject* o) const {
    return o == form_->bXup || o == form_->bXDown || o == form_->bYUp || o == form_->bYdown || o == form_->BzUp ||
           o == form_->bZdown;
  }

  void Hover(const QObject* o) {
    if (o == form_->bXup) form_->bXupMouseEnter();
    if (o == form_->bXDown) form_->bXDownMouseEnter();
    if (o == form_->bYUp) form_->bYUpMouseEnter();
    if (o == form_->bYdown) form_->bYdownMouseEnter();
    if (o == form_->BzUp) form_->BzUpMouseEnter();
    if (o == form_->bZdown) form_->bZdownMouseEnter();
  }

  TForm1* form_;
};

// The target column's cell of one axis: the current position plus `steps`
// jog steps.
void ShowTarget(QTableWidget* grid, int axis, double steps) {
  SetCell(grid, 2, axis, qtc::FormatFixedQ(AxisMm(cnc::CurPos, axis) + steps * JogStep, kTargetDecimals));
}

// One arrow click: the target a further click will reach once this jog is
// done (the mouse stays over the button), then the jog.
void ArrowJog(TForm1& form, int axis, int sign) {
  ShowTarget(form.sgXYZJoy, axis, 2.0 * sign);
  const double d = sign * JogStep;
  form.BoundedJogMove(axis == 1 ? d : 0.0, axis == 2 ? d : 0.0, axis == 3 ? d : 0.0);
}

}  // namespace

void TForm1::WireJog() {
  connect(bXup, &QPushButton::clicked, this, &TForm1::bXupClick);
  connect(bXDown, &QPushButton::clicked, this, &TForm1::bXDownClick);
  connect(bYUp, &QPushButton::clicked, this, &TForm1::bYUpClick);
  connect(bYdown, &QPushButton::clicked, this, &TForm1::bYdownClick);
  connect(BzUp, &QPushButton::clicked, this, &TForm1::BzUpClick);
  connect(bZdown, &QPushButton::clicked, this, &TForm1::bZdownClick);
  for (QPushButton* stop : {bJoyStop, bYUp1, bYUp3}) connect(stop, &QPushButton::clicked, this, &TForm1::bJoyStopClick);
  for (QSlider* slider : {tb1, tb001}) connect(slider, &QSlider::valueChanged, this, [this] { tb1Change(); });
  eS->SetAcceptValue([this](double& value, bool& accept) { eSAcceptValue(value, accept); });
  EX->SetAcceptValue([this](double& value, bool& accept) { EXAcceptValue(value, accept); });
  EY->SetAcceptValue([this](double& value, bool& accept) { EYAcceptValue(value, accept); });
  EZ->SetAcceptValue([this](double& value, bool& accept) { EZAcceptValue(value, accept); });
  connect(bUp1mm, &QPushButton::clicked, this, &TForm1::bUp1mmClick);
  connect(bCorrCoord, &QPushButton::clicked, this, &TForm1::bCorrCoordClick);
  if (qApp) qApp->installEventFilter(new TJogEvents(this));
}

// ---- Arrow panel ---------------------------------------------------------------------

void TForm1::bXupClick() { ArrowJog(*this, 1, 1); }
void TForm1::bXDownClick() { ArrowJog(*this, 1, -1); }
void TForm1::bYUpClick() { ArrowJog(*this, 2, 1); }
void TForm1::bYdownClick() { ArrowJog(*this, 2, -1); }
void TForm1::BzUpClick() { ArrowJog(*this, 3, 1); }
void TForm1::bZdownClick() { ArrowJog(*this, 3, -1); }

void TForm1::bXupMouseEnter() { ShowTarget(sgXYZJoy, 1, 1); }
void TForm1::bXDownMouseEnter() { ShowTarget(sgXYZJoy, 1, -1); }
void TForm1::bYUpMouseEnter() { ShowTarget(sgXYZJoy, 2, 1); }
void TForm1::bYdownMouseEnter() { ShowTarget(sgXYZJoy, 2, -1); }
void TForm1::BzUpMouseEnter() { ShowTarget(sgXYZJoy, 3, 1); }
void TForm1::bZdownMouseEnter() { ShowTarget(sgXYZJoy, 3, -1); }

void TForm1::bYUpMouseLeave() {
  EditAsGrid(sgXYZJoy, [](cnc::TGridTable& g) { WritePosToGrid(g, 2, cnc::CurPos); });
}

void TForm1::bJoyStopClick() { cnc::SendJogStop(); }

void TForm1::tb1Change() {
  JogStep = StepOfSliders(tb1->value(), tb001->value());
  eS->setText(qtc::FormatGeneralQ(JogStep));
}

// The sliders follow the accepted step as far as they reach; the step itself
// is the value, set last because each slider's change sets it too.
void TForm1::eSAcceptValue(double& value, bool&) {
  value = std::fabs(value);
  tb1->setValue(WholeMmOfStep(value));
  tb001->setValue(HundredthsOfStep(value, tb1->value()));
  JogStep = value;
}

// ---- Keys -------------------------------------------------------------------------------

TJogKeysView TForm1::JogKeysView() {
  TJogKeysView v;
  v.WorkTabActive = [this] { return pc1->currentWidget() == tsWork; };
  v.JoyTabActive = [this] { return pc1->currentWidget() == tsJoy; };
  v.DigitalModeDown = [this] { return sbDigital->isChecked(); };
  v.PausePanelShown = [this] { return IsShown(GbCorrZ); };
  v.PauseButtonShown = [this] { return IsShown(bPause); };
  v.Pause = [this] { bPauseClick(); };
  v.JogRefused = [this] { Edit4->setText(QString::fromUtf8(texts::kWaitForMove)); };
  return v;
}

void TForm1::EndHeldJogs() {
  if (JoyActive || TimerJoy->isActive()) {
    JoyRelease();
    TimerJoy->stop();
  }
  StopRunningKeyJog();
}

void TForm1::StopJogs() {
  // A key jog's stop also ends the board's move and empties the ring.
  const bool keyJog = KeyJogRunning();
  EndHeldJogs();
  if (keyJog) return;
  // A status of our own: the worker's copy may predate the jog's packets.
  if (cnc::Connected) cnc::ReadStatus();
  if (cnc::JogEmitting() || !cnc::RingIsEmpty() || cnc::StatusBlock.Load().Busy()) cnc::SendJogStop();
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  JogKeyDown(JogKeysView(), VirtualKeyOf(key, shift), SlowdownFactor(shift));
}

void TForm1::FormKeyUp(int key, Qt::KeyboardModifiers shift) { JogKeyUp(JogKeysView(), VirtualKeyOf(key, shift)); }

// ---- Pause panel -------------------------------------------------------------------------

void TForm1::bUp1mmClick() {
  if (!LiftOneMm()) TellPressDropped();
}

// A press of the pause panel that did nothing says why: the board does not
// answer, or it still moves.
void TForm1::TellPressDropped() {
  Edit4->setText(QString::fromUtf8(cnc::BoardSilentNow() ? texts::kPressDropped : texts::kWaitForMove));
}

namespace {

void RefuseBigCorrection(QWidget* parent, double value, bool& accept) {
  if (CorrectionAccepted(value)) return;
  qtc::ShowMessage(parent, QString::fromUtf8(texts::kBigMove));
  accept = false;
}

}  // namespace

void TForm1::EXAcceptValue(double& value, bool& accept) { RefuseBigCorrection(this, value, accept); }
void TForm1::EYAcceptValue(double& value, bool& accept) { RefuseBigCorrection(this, value, accept); }
void TForm1::EZAcceptValue(double& value, bool& accept) { RefuseBigCorrection(this, value, accept); }

void TForm1::bCorrCoordClick() {
  SendCorrection(cnc::MakePos(EX->Value().value_or(0.0), EY->Value().value_or(0.0), EZ->Value().value_or(0.0)));
}

}  // namespace cncctl
