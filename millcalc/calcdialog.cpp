/*
 * A pocket-calculator dialog. Each key button sends its label to Press, which either edits the
 * display text or calls Apply. Apply combines the number on the display with accumulator_ through
 * the pending_ operation. OK goes through Value, which finishes any pending operation and accepts
 * only when the display parses as a number. Execute runs the dialog modally and returns that
 * value.
 */
#include "calcdialog.h"

#include "qnumtext.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace millcalc {
namespace {

constexpr char kErrorText[] = "Ошибка";
// Keys are laid out at row i / 4 and column i % 4. The 19 keys fill five rows, and "0", "." and
// "=" share the last one.
constexpr int kKeyColumns = 4;
// The keys in their rows, as on a pocket calculator.
constexpr const char* kKeys[] = {"C", "<", "±", "/", "7", "8", "9", "*", "4", "5",
                                 "6", "-", "1", "2", "3", "+", "0", ".", "="};

}  // namespace

TCalcDialog::TCalcDialog(const QString& title, double value, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  display_ = new QLineEdit(qtc::FormatGeneralQ(value));
  display_->setObjectName("display");
  display_->setAlignment(Qt::AlignRight);
  // Starts with the given value selected, so typing replaces it.
  display_->selectAll();
  layout->addWidget(display_);
  // Typing over the display starts a new number, as a key would.
  connect(display_, &QLineEdit::textEdited, this, [this] { startNew_ = false; });
  auto* keys = new QGridLayout;
  int i = 0;
  for (const char* key : kKeys) {
    auto* b = new QPushButton(QString::fromUtf8(key));
    // Keeps key buttons from taking the Enter key as the dialog's default button.
    b->setAutoDefault(false);
    b->setObjectName(QStringLiteral("key") + QString::fromUtf8(key));
    connect(b, &QPushButton::clicked, this, [this, b] { Press(b->text()); });
    keys->addWidget(b, i / kKeyColumns, i % kKeyColumns);
    ++i;
  }
  layout->addLayout(keys);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The dialog stays open while the display holds no number.
    if (Value()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

QString TCalcDialog::Display() const { return display_->text(); }

// Left to right, as a pocket calculator: an operation key finishes the
// pending one with the number on the display and waits for the next.
void TCalcDialog::Apply() {
  // Example: with accumulator_ 5, pending_ '-' and "2" on the display, the result is 3 and "3" is
  // shown.
  const auto shown = qtc::ParseFloat(display_->text());
  if (!shown) {  // no number to work with
    display_->setText(QString::fromUtf8(kErrorText));
    pending_ = QChar();
    return;
  }
  double result = *shown;
  // With no pending operation, the shown number simply becomes the accumulator.
  if (pending_ == '+') result = accumulator_ + *shown;
  if (pending_ == '-') result = accumulator_ - *shown;
  if (pending_ == '*') result = accumulator_ * *shown;
  if (pending_ == '/') result = accumulator_ / *shown;
  pending_ = QChar();
  // On error the accumulator keeps its old value.
  if (!std::isfinite(result)) {  // division by zero or overflow
    display_->setText(QString::fromUtf8(kErrorText));
    return;
  }
  accumulator_ = result;
  display_->setText(qtc::FormatGeneralQ(result));
}

void TCalcDialog::Press(const QString& key) {
  if (key.size() == 1 && (key[0].isDigit() || key == ".")) {
    if (startNew_) display_->clear();
    startNew_ = false;
    // A second decimal point is ignored.
    if (key == "." && display_->text().contains('.')) return;
    display_->setText(display_->text() + key);
  } else if (key == "C") {
    display_->setText("0");
    accumulator_ = 0;
    pending_ = QChar();
    startNew_ = true;
  } else if (key == "<") {
    // On an empty display nothing is chopped.
    display_->setText(display_->text().chopped(display_->text().isEmpty() ? 0 : 1));
    startNew_ = false;
  } else if (key == QString::fromUtf8("±")) {
    const QString t = display_->text();
    // Toggles a leading minus without starting a new number.
    display_->setText(t.startsWith('-') ? t.mid(1) : "-" + t);
  } else if (key == "=") {
    Apply();
    startNew_ = true;
  } else if (key.size() == 1 && QString("+-*/").contains(key)) {
    Apply();
    // Two operators in a row apply the first to the shown number twice: "5 + +" gives 10.
    pending_ = key[0];
    startNew_ = true;
  }
}

std::optional<double> TCalcDialog::Value() {
  // Lets "2 + 3" then OK return 5 without pressing "=".
  if (!pending_.isNull()) Apply();
  return qtc::ParseFloat(display_->text());
}

std::optional<double> TCalcDialog::Execute(QWidget* parent, const QString& title, double value) {
  TCalcDialog dialog(title, value, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The OK handler has already applied any pending operation, so this call only parses the
  // display.
  return dialog.Value();
}

}  // namespace millcalc
