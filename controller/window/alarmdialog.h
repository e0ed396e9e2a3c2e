// Dialog of the controller: the end-switch alarm. The status display opens
// it when an end switch or the stop button is triggered; it shows which
// inputs are and offers the three ways out: continue, stop the controller,
// or roll the machine back off the switch, which makes the released
// position the table's limit on that side.
//
// Contract: GUI thread only. Its handlers send board commands and, through
// the main window, write the machine table.
#pragma once

#include <QDialog>

#include <array>

#include "windowstate.h"

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QShowEvent;

namespace cncctl {

class TForm4 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm4(QWidget* parent = nullptr);

  // In the plan view of the machine: left, right, near, far, top, bottom,
  // then the stop button.
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  QCheckBox* CheckBox4 = nullptr;
  QCheckBox* CheckBox5 = nullptr;
  QCheckBox* CheckBox6 = nullptr;
  QCheckBox* CheckBox7 = nullptr;
  QLabel* Label1 = nullptr;  // red: what to do
  QPushButton* bReset = nullptr;   // "Останов"
  QFrame* Panel1 = nullptr;        // LERR over bReset1
  QLabel* LERR = nullptr;
  QPushButton* bReset1 = nullptr;  // "Продолжим"
  QPushButton* bOtkat = nullptr;   // "Откат"

  void FormShow();
  void bReset1Click();
  void bResetClick();
  void bOtkatClick();
  void FormKeyDown(QKeyEvent* event);
  void FormKeyUp(QKeyEvent* event);

  // The boxes in the order of their numbers.
  std::array<QCheckBox*, 7> Boxes() const;

 protected:
  void showEvent(QShowEvent* event) override;
  // Keys reach the dialog's handlers before the control that has the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The alarm has no way out but its buttons: Escape and the frame's close
  // box would leave the board stopped with nothing said to it.
  void reject() override {}

 private:
  bool rollingBack_ = false;
};

// The one instance, created at start after the main window: Form4
// (windowstate.h).

}  // namespace cncctl
