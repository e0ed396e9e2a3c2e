// The calculator dialog through which every number of the calculator is
// entered: it opens with the cell's number and the row's label as title,
// offers a pocket calculator's keys, and gives back the number shown when
// the operator confirms.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace millcalc {

class TCalcDialog : public QDialog {
  Q_OBJECT

 public:
  TCalcDialog(const QString& title, double value, QWidget* parent = nullptr);

  // The number on the display, once any pending operation is done;
  // nullopt while it shows no number.
  std::optional<double> Value();

  // Shows the dialog modally; the value when confirmed, else nullopt.
  static std::optional<double> Execute(QWidget* parent, const QString& title, double value);

  // One key as the buttons press it: a digit, ".", "+", "-", "*", "/",
  // "=", "C" (clear), "<" (erase the last character) or "±".
  void Press(const QString& key);
  QString Display() const;

 private:
  void Finish();
  void Apply();

  QLineEdit* display_ = nullptr;
  double accumulator_ = 0;
  QChar pending_;           // operation waiting for its second number
  bool startNew_ = true;    // the next digit replaces the display
};

}  // namespace millcalc
