// The main window's hand controls: the spindle buttons and the jog speed of
// the Joystick tab, the feed override and the options panel of the Work tab,
// and the Z-zero search dialog opened from the Joystick tab.
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include "calcedit.h"
#include "canvaspanel.h"
#include "ctltexts.h"
#include "handcontrols.h"
#include "notices.h"
#include "qnumtext.h"
#include "qtext.h"
#include "mainwindow.h"
#include "zzerodialog.h"

namespace cncctl {

namespace {

using qtc::Text;

// Turns the jog speed in mm/s into the per-minute feed shown beside it, so 12 mm/s is shown as
// F720.
constexpr int kSecondsPerMinute = 60;
// The override percentage taken as normal: the PFors badge shows only above it, and a click on
// Panel11 sets the slider back to it.
constexpr int kNormalFors = 100;

}  // namespace

void TForm1::WireHandControls() {
  connect(bSetSP, &QPushButton::clicked, this, &TForm1::bSetSPClick);
  connect(bSetSP1, &QPushButton::clicked, this, &TForm1::bSetSP1Click);
  connect(bSetSP3, &QPushButton::clicked, this, &TForm1::bSetSP3Click);
  connect(tbFors, &QSlider::valueChanged, this, &TForm1::tbForsChange);
  connect(tbSpeed, &QSlider::valueChanged, this, &TForm1::tbSpeedChange);
  connect(Panel11, &TCanvasPanel::Clicked, this, &TForm1::Panel11Click);
  connect(bOption, &QPushButton::clicked, this, &TForm1::bOptionClick);
  // Three controls (bOption, the PFors badge and BitBtn1) all toggle the same options panel.
  connect(PFors, &TCanvasPanel::Clicked, this, &TForm1::bOptionClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::bOptionClick);
  connect(bgotoWZ, &QPushButton::clicked, this, &TForm1::bgotoWZClick);
}

void TForm1::bSetSPClick() { SpindleByHand(3, udSP->value()); }
void TForm1::bSetSP1Click() { SpindleByHand(4, udSP->value()); }
// The stop button passes a speed of 0 instead of udSP's value.
void TForm1::bSetSP3Click() { SpindleByHand(5, 0); }

void TForm1::tbForsChange() {
  const int fors = tbFors->value();
  const QString percent = qtc::FormatIntQ(fors) + Text(texts::kPercent);
  Label11->setText(percent);
  // The badge text is set even while the badge is hidden, so it already reads right when it
  // appears. A badge with no label child is skipped.
  if (auto* caption = PFors->findChild<QLabel*>()) caption->setText(Text(texts::kForsBadge) + percent);
  // For example, 110 shows the badge, while 100 and 90 hide it.
  PFors->setVisible(fors > kNormalFors);
}

void TForm1::Panel11Click() { tbFors->setValue(kNormalFors); }

void TForm1::bOptionClick() { gbOptions->setVisible(gbOptions->isHidden()); }

void TForm1::tbSpeedChange() {
  const int mmPerS = tbSpeed->value();
  lmms->setText(qtc::FormatIntQ(mmPerS) + Text(texts::kMmPerS));
  // The speed is widened to 64 bits before the multiply by 60.
  lmms1->setText(Text(texts::kFeedPrefix) + qtc::FormatIntQ(int64_t{mmPerS} * kSecondsPerMinute));
}

void TForm1::bgotoWZClick() {
  // Without a Z-zero dialog the click does nothing.
  if (!Form6) return;
  Form6->Edit1->setText(GetStateZSensor());
  // A modal wait: the map is repainted and pending events run only after the dialog closes.
  Form6->exec();
  p3->repaint();
  DoEvents();
}

}  // namespace cncctl
