/*
 * Gives a line edit a calculator button at its right and reads the edit's text as a number through
 * ParseTypedNumber. A click on the button runs OpenCalculator, which opens TCalcDialog with that
 * number, passes the confirmed result to the optional accept handler and writes it back formatted.
 */
#include "calcedit.h"

#include "msgbox.h"
#include "qnumtext.h"
#include "qtctexts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qtc {

TCalcEdit::TCalcEdit(const QString& text, QWidget* parent) : QWidget(parent) {
  edit_ = new QLineEdit(text, this);
  edit_->setObjectName("edit");
  button_ = new QToolButton(this);
  button_->setObjectName("calculator");
  button_->setText(QString::fromUtf8(texts::kCalcButton));
  button_->setToolTip(QString::fromUtf8(texts::kCalcButtonHint));
  // The button is reached by mouse; Tab goes from field to field.
  button_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit_, 1);
  layout->addWidget(button_);
  // Focus given to the whole widget, by Tab or setFocus, goes on to the line edit.
  setFocusProxy(edit_);
  connect(edit_, &QLineEdit::textChanged, this, &TCalcEdit::textChanged);
  connect(button_, &QToolButton::clicked, this, &TCalcEdit::OpenCalculator);
}

QString TCalcEdit::text() const { return edit_->text(); }

void TCalcEdit::setText(const QString& text) { edit_->setText(text); }

std::optional<double> TCalcEdit::Value() const { return ParseTypedNumber(edit_->text()); }

QString TCalcEdit::NumberText() const {
  const auto value = Value();
  // Value succeeding where ParseFloat fails means the decimal comma was read, so only then is the
  // text rewritten: "1,5" gives "1.5", and " -2,25 " gives " -2.25 " with its blanks kept.
  if (value && !ParseFloat(edit_->text())) {
    QString pointed = edit_->text();
    pointed.replace(',', '.');
    return pointed;
  }
  return edit_->text();
}

void TCalcEdit::OpenCalculator() {
  const QString typed = edit_->text();
  // A blank field opens the calculator at 0 instead of being refused as not a number.
  const auto start = typed.trimmed().isEmpty() ? std::optional<double>(0.0) : Value();
  if (!start) {
    ShowMessage(this, texts_.NotANumber.arg(title_, typed), TMsgKind::Warning);
    edit_->setFocus();
    return;
  }
  const auto result = TCalcDialog::Execute(this, title_, *start, texts_);
  if (!result) return;
  double value = *result;
  bool accept = true;
  // The handler may rewrite `value` or clear `accept`; a refused result leaves the text untouched.
  if (acceptValue_) acceptValue_(value, accept);
  if (accept) edit_->setText(FormatGeneralQ(value));
}

}  // namespace qtc

#include "moc_calcedit.cpp"
