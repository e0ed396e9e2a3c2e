#include "calcdialog.h"

#include "msgbox.h"
#include "qnumtext.h"
#include "qtctexts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace qtc {
namespace {

constexpr int kKeyColumns = 4;
// The keys in their rows, as on a pocket calculator.
constexpr const char* kKeys[] = {"C", "<", "±", "/", "7", "8", "9", "*", "4", "5",
                                 "6", "-", "1", "2", "3", "+", "0", ".", "="};

bool IsDecimalPoint(const QString& key) { return key == "." || key == ","; }

}  // namespace

TCalcTexts TCalcTexts::Russian() {
  return {QString::fromUtf8(texts::kCalcNotANumber), QString::fromUtf8(texts::kCalcError)};
}

std::optional<double> ParseTypedNumber(const QString& text) {
  // Only a lone comma is a decimal separator: with a point as well it would
  // be a thousands separator, which no field means.
  if (text.count(',') == 1 && !text.contains('.')) {
    QString pointed = text;
    pointed.replace(',', '.');
    return ParseFloat(pointed);
  }
  return ParseFloat(text);
}

TCalcDialog::TCalcDialog(const QString& title, double value, QWidget* parent, const TCalcTexts& texts)
    : QDialog(parent), texts_(texts) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  display_ = new QLineEdit(FormatGeneralQ(value));
  display_->setObjectName("display");
  display_->setAlignment(Qt::AlignRight);
  display_->selectAll();
  layout->addWidget(display_);
  // Typing over the display starts a new number, as a key would.
  connect(display_, &QLineEdit::textEdited, this, [this] { startNew_ = false; });
  auto* keys = new QGridLayout;
  int i = 0;
  for (const char* key : kKeys) {
    auto* b = new QPushButton(QString::fromUtf8(key));
    b->setAutoDefault(false);
    b->setObjectName(QStringLiteral("key") + QString::fromUtf8(key));
    connect(b, &QPushButton::clicked, this, [this, b] { Press(b->text()); });
    keys->addWidget(b, i / kKeyColumns, i % kKeyColumns);
    ++i;
  }
  layout->addLayout(keys);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->setObjectName("buttons");
  connect(buttons, &QDialogButtonBox::accepted, this, &TCalcDialog::Confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QString TCalcDialog::Display() const { return display_->text(); }

// Left to right, as a pocket calculator: an operation key finishes the
// pending one with the number on the display and waits for the next.
void TCalcDialog::Apply() {
  const auto shown = ParseTypedNumber(display_->text());
  if (!shown) {  // no number to work with
    display_->setText(texts_.Error);
    pending_ = QChar();
    return;
  }
  double result = *shown;
  if (pending_ == '+') result = accumulator_ + *shown;
  if (pending_ == '-') result = accumulator_ - *shown;
  if (pending_ == '*') result = accumulator_ * *shown;
  if (pending_ == '/') result = accumulator_ / *shown;
  pending_ = QChar();
  if (!std::isfinite(result)) {  // division by zero or overflow
    display_->setText(texts_.Error);
    return;
  }
  accumulator_ = result;
  display_->setText(FormatGeneralQ(result));
}

void TCalcDialog::Press(const QString& key) {
  if (key.size() == 1 && (key[0].isDigit() || IsDecimalPoint(key))) {
    if (startNew_) display_->clear();
    startNew_ = false;
    const QString shown = display_->text();
    if (IsDecimalPoint(key) && (shown.contains('.') || shown.contains(','))) return;
    display_->setText(shown + (IsDecimalPoint(key) ? QStringLiteral(".") : key));
  } else if (key == "C") {
    display_->setText("0");
    accumulator_ = 0;
    pending_ = QChar();
    startNew_ = true;
  } else if (key == "<") {
    display_->setText(display_->text().chopped(display_->text().isEmpty() ? 0 : 1));
    startNew_ = false;
  } else if (key == QString::fromUtf8("±")) {
    const QString t = display_->text();
    display_->setText(t.startsWith('-') ? t.mid(1) : "-" + t);
  } else if (key == "=") {
    Apply();
    startNew_ = true;
  } else if (key.size() == 1 && QString("+-*/").contains(key)) {
    Apply();
    pending_ = key[0];
    startNew_ = true;
  }
}

std::optional<double> TCalcDialog::Value() {
  if (!pending_.isNull()) Apply();
  return ParseTypedNumber(display_->text());
}

void TCalcDialog::Confirm() {
  const QString typed = display_->text();
  if (Value()) {
    accept();
    return;
  }
  // Refused, but never silently: the dialog stays open with a word why.
  ShowMessage(this, texts_.NotANumber.arg(windowTitle(), typed), TMsgKind::Warning);
}

std::optional<double> TCalcDialog::Execute(QWidget* parent, const QString& title, double value,
                                           const TCalcTexts& texts) {
  TCalcDialog dialog(title, value, parent, texts);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Value();
}

}  // namespace qtc

#include "moc_calcdialog.cpp"
