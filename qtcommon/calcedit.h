// A number field with a calculator: a line edit to type in, and a button
// beside it that opens the calculator dialog with the field's number and
// writes the confirmed result back. Every number field of the suite that
// offers a calculator is one of these.
//
// Typed text stays as typed; readers take NumberText() or Value(), where a
// decimal comma reads as a point. A text that is not a number is never
// refused silently: the button tells the operator instead of opening.
//
// Contract: GUI thread only.
#pragma once

#include "calcdialog.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLineEdit;
class QToolButton;

namespace qtc {

class TCalcEdit : public QWidget {
  Q_OBJECT

 public:
  explicit TCalcEdit(const QString& text = {}, QWidget* parent = nullptr);

  QLineEdit* Edit() const { return edit_; }
  QToolButton* Button() const { return button_; }

  QString text() const;
  void setText(const QString& text);

  // The label the field stands under: the calculator's title and the name
  // in the message about a text that is not a number.
  QString Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }
  void SetTexts(const TCalcTexts& texts) { texts_ = texts; }

  // The number typed, or nullopt when the text is not one.
  std::optional<double> Value() const;
  // The text for a reader that knows only "." as decimal separator: a
  // number typed with a decimal comma comes with a point; any other text
  // as typed, so a message about it quotes the operator.
  QString NumberText() const;

  // The button: opens the calculator with the field's number (an empty
  // field counts as 0); a confirmed result replaces the text in the general
  // number form. A text that is not a number gets a message instead.
  void OpenCalculator();

  // Called with the calculator's confirmed result before it is written:
  // the handler may change the value, or clear `accept` to refuse it (the
  // field then keeps its text).
  using TAcceptValue = std::function<void(double& value, bool& accept)>;
  void SetAcceptValue(TAcceptValue handler) { acceptValue_ = std::move(handler); }

 signals:
  // The text changed, by typing or by the calculator.
  void textChanged(const QString& text);

 private:
  QLineEdit* edit_ = nullptr;
  QToolButton* button_ = nullptr;
  QString title_;
  TCalcTexts texts_ = TCalcTexts::Russian();
  TAcceptValue acceptValue_;
};

}  // namespace qtc
