#include "alarmdialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "board.h"
#include "ctltexts.h"
#include "handjog.h"
#include "jog.h"
#include "msgbox.h"
#include "named.h"
#include "qtext.h"
#include "status.h"
#include "mainwindow.h"

namespace cncctl {

namespace {

using qtc::Text;

QCheckBox* Box(QWidget* parent, const char* name, const char* caption) {
  auto* b = Make<QCheckBox>(parent, name);
  b->setText(Text(caption));
  return b;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = Make<QPushButton>(parent, name);
  b->setText(Text(caption));
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form4"));
  setWindowTitle(Text(texts::kAttention));
  setModal(true);

  CheckBox1 = Box(this, "CheckBox1", texts::kAlarmLeft);
  CheckBox2 = Box(this, "CheckBox2", texts::kAlarmRight);
  CheckBox3 = Box(this, "CheckBox3", texts::kAlarmNear);
  CheckBox4 = Box(this, "CheckBox4", texts::kAlarmFar);
  CheckBox5 = Box(this, "CheckBox5", texts::kAlarmTop);
  CheckBox6 = Box(this, "CheckBox6", texts::kAlarmBottom);
  CheckBox7 = Box(this, "CheckBox7", texts::kAlarmStopButton);
  Label1 = Make<QLabel>(this, "Label1");
  Label1->setText(Text(texts::kAlarmSwitch));
  Label1->setStyleSheet(QStringLiteral("color: #FF0000;"));
  Label1->setAlignment(Qt::AlignCenter);
  bReset = Button(this, "bReset", texts::kSession1);
  Panel1 = Make<QFrame>(this, "Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  LERR = Make<QLabel>(Panel1, "LERR");
  LERR->setText(Text(texts::kAlarmFalse));
  LERR->setAlignment(Qt::AlignCenter);
  bReset1 = Button(Panel1, "bReset1", texts::kResume);
  bOtkat = Button(this, "bOtkat", texts::kAlarmRollBack);

  // A plan view of the table: far above, left and right beside, near
  // below; the Z switches to the right, the stop button underneath.
  auto* plan = new QGridLayout;
  plan->addWidget(CheckBox4, 0, 1, Qt::AlignCenter);
  plan->addWidget(CheckBox1, 1, 0, Qt::AlignCenter);
  plan->addWidget(CheckBox2, 1, 2, Qt::AlignCenter);
  plan->addWidget(CheckBox3, 2, 1, Qt::AlignCenter);
  plan->addWidget(CheckBox5, 0, 4, Qt::AlignLeft);
  plan->addWidget(CheckBox6, 2, 4, Qt::AlignLeft);
  plan->addWidget(CheckBox7, 3, 1, Qt::AlignCenter);
  plan->setColumnMinimumWidth(3, 24);

  auto* panel = new QVBoxLayout(Panel1);
  panel->addWidget(LERR);
  panel->addWidget(bReset1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bReset, 0, Qt::AlignBottom);
  buttons->addWidget(Panel1);
  buttons->addWidget(bOtkat, 0, Qt::AlignBottom);

  auto* all = new QVBoxLayout(this);
  all->addLayout(plan);
  all->addWidget(Label1);
  all->addLayout(buttons);

  connect(bReset1, &QPushButton::clicked, this, &TForm4::bReset1Click);
  connect(bReset, &QPushButton::clicked, this, &TForm4::bResetClick);
  connect(bOtkat, &QPushButton::clicked, this, &TForm4::bOtkatClick);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  installEventFilter(this);
}

std::array<QCheckBox*, 7> TForm4::Boxes() const {
  return {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7};
}

void TForm4::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TForm4::FormShow() {
  bOtkat->setVisible(!(Form1 && Form1->pc1->currentWidget() == Form1->tsWork));
  const std::array<bool, 7> ticked = AlarmBoxes(cnc::StatusBlock.Load().Inputs(), cnc::Ust.InIdle);
  const std::array<QCheckBox*, 7> boxes = Boxes();
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(ticked[i]);
}

void TForm4::bReset1Click() {
  // Going on with an input still made drives further into the switch: the
  // hold stays until the roll-back has moved the machine off it. A status
  // of our own: the worker's copy may predate the release.
  if (cnc::Connected) cnc::ReadStatus();
  const std::array<bool, 7> made = AlarmBoxes(cnc::StatusBlock.Load().Inputs(), cnc::Ust.InIdle);
  QStringList names;
  const std::array<QCheckBox*, 7> boxes = Boxes();
  for (size_t i = 0; i < boxes.size(); ++i)
    if (made[i]) names << boxes[i]->text();
  if (!names.isEmpty()) {
    qtc::ShowMessage(this, Text(texts::kAlarmStillMade) + names.join(QStringLiteral(", ")) +
                               Text(texts::kAlarmStillMadeTail));
    return;
  }
  cnc::SendContinue();
  accept();
}

void TForm4::bResetClick() {
  if (Form1) Form1->bResetClick();
}

void TForm4::bOtkatClick() {
  // The roll-back processes messages while the board moves: a second click
  // then must not start another one over it.
  if (rollingBack_) return;
  rollingBack_ = true;
  // The boxes as the operator left them: they may have been changed by hand.
  std::array<bool, 7> ticked{};
  const std::array<QCheckBox*, 7> boxes = Boxes();
  for (size_t i = 0; i < boxes.size(); ++i) ticked[i] = boxes[i]->isChecked();
  const TRollBackResult result = RollBack(ticked);
  rollingBack_ = false;
  if (!result.Released) return;  // still on the switch: the operator tries again
  const int axis = result.Move.Axis;
  const int row = result.Move.LimitRow;
  if (axis != 0 && Form1 != nullptr) Form1->SetTableLimit(axis, row);
  accept();
}

// The key jog ignores keys while this dialog shows; a code above 255 is
// never handed on, as from the main window.
void TForm4::FormKeyDown(QKeyEvent* event) {
  const int32_t key = VirtualKeyOf(event->key(), event->modifiers());
  if (key <= 255) cnc::KeyJog(1, static_cast<uint8_t>(key));
}

void TForm4::FormKeyUp(QKeyEvent* event) {
  const int32_t key = VirtualKeyOf(event->key(), event->modifiers());
  if (key <= 255) cnc::KeyJog(0, static_cast<uint8_t>(key));
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
  // A key the focused control ignores goes on to its parents: take it once,
  // where it arrived first.
  QObject* first = focusWidget() != nullptr ? static_cast<QObject*>(focusWidget()) : this;
  if (watched != first) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    FormKeyDown(static_cast<QKeyEvent*>(event));
  } else if (event->type() == QEvent::KeyRelease) {
    FormKeyUp(static_cast<QKeyEvent*>(event));
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace cncctl

#include "moc_alarmdialog.cpp"
