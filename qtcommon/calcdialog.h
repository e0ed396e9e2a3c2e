// The calculator dialog through which numbers are entered: it opens with a
// field's number and the field's label as title, offers a pocket
// calculator's keys, and gives back the number shown when the operator
// confirms. The display may also be typed into; a decimal comma (the
// numpad key of a Russian layout) reads as a point.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace qtc {

// Texts of the calculator pieces, for a window in another language than
// the suite's Russian. %1 of NotANumber is the label, %2 what was typed.
struct TCalcTexts {
  QString NotANumber;
  QString Error;
  static TCalcTexts Russian();
};

// A number as an operator types it: as ParseFloat, except that one decimal
// comma reads as a point ("1,5" is 1.5). nullopt for anything else.
std::optional<double> ParseTypedNumber(const QString& text);

class TCalcDialog : public QDialog {
  Q_OBJECT

 public:
  TCalcDialog(const QString& title, double value, QWidget* parent = nullptr,
              const TCalcTexts& texts = TCalcTexts::Russian());

  // The number on the display, once any pending operation is done;
  // nullopt while it shows no number.
  std::optional<double> Value();

  // Shows the dialog modally; the value when confirmed, else nullopt.
  static std::optional<double> Execute(QWidget* parent, const QString& title, double value,
                                       const TCalcTexts& texts = TCalcTexts::Russian());

  // One key as the buttons press it: a digit, "." or ",", "+", "-", "*",
  // "/", "=", "C" (clear), "<" (erase the last character) or "±".
  void Press(const QString& key);
  QString Display() const;

  // OK: accepts when the display holds a number (pending operation done),
  // otherwise tells the operator so and stays open.
  void Confirm();

 private:
  void Apply();

  QLineEdit* display_ = nullptr;
  TCalcTexts texts_;
  double accumulator_ = 0;
  QChar pending_;           // operation waiting for its second number
  bool startNew_ = true;    // the next digit replaces the display
};

}  // namespace qtc
