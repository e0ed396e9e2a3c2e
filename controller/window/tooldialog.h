// Dialog of the controller: the tool diameter asked for each compensated tool.
//
// Contract: GUI thread only; its buttons write the loader's ToolDiameter.
#pragma once

#include <QDialog>

#include <cstdint>

#include "windowstate.h"

class QLabel;
class QPushButton;

namespace qtc {
class TCalcEdit;
}

namespace cncctl {

class TForm5 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm5(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;      // the prompt
  qtc::TCalcEdit* edit1 = nullptr;  // the diameter in mm
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // + 0.01
  QPushButton* BitBtn3 = nullptr;  // - 0.01

  // OK: takes the number in edit1 (a decimal comma reads as a point) and
  // closes, or says it is not a number.
  void BitBtn1Click();
  // Step the diameter up or down by 0.01 mm.
  void BitBtn2Click();
  void BitBtn3Click();

  // Asks the diameter of `tool`: shows ToolDiameter (the proposal) and the
  // prompt, then waits modally for OK, unless the dialog is already showing.
  void AskToolDiameter(int32_t tool);

 protected:
  // The dialog has no way out but OK; Escape would leave ToolDiameter
  // holding whatever was last stepped.
  void reject() override {}

 private:
  void Step(double deltaMm);
};

// The one instance, created at start after the main window: Form5
// (windowstate.h).

}  // namespace cncctl
