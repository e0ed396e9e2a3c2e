/*
 * Builds the modal tool-diameter dialog, which keeps its answer in ToolDiameter. AskToolDiameter
 * fills the edit with the last diameter and the prompt with the tool number, then blocks in exec.
 * The arrow buttons step the edited value by 0.01 mm. OK parses the text, stores it and accepts;
 * if the text is not a number, it warns and stays open. ToolDiameter is kept between calls, so
 * each question proposes the previous answer.
 */
#include "unit5.h"

#include "loader.h"
#include "msgbox.h"
#include "qnumtext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace cncctl {

TForm5* Form5 = nullptr;

namespace {
// The step buttons' caption colour, 0xA54242 as blue-green-red.
const QColor kStepCaptionColor(0x42, 0x42, 0xA5);

// Makes an arrow step button captioned 0.01. Auto-default is off, so Enter pressed while it has
// focus still goes to OK, the dialog's default button.
QPushButton* StepButton(QWidget* parent, QStyle::StandardPixmap arrow) {
  auto* b = new QPushButton(parent->style()->standardIcon(arrow), QStringLiteral("0.01"), parent);
  QPalette pal = b->palette();
  pal.setColor(QPalette::ButtonText, kStepCaptionColor);
  b->setPalette(pal);
  b->setAutoDefault(false);
  return b;
}
}  // namespace

TForm5::TForm5(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("G41-42"));
  setFixedSize(223, 107);
  setModal(true);

  BitBtn2 = StepButton(this, QStyle::SP_ArrowUp);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(8, 6, 99, 26);

  edit1 = new QLineEdit(this);
  edit1->setObjectName(QStringLiteral("edit1"));
  edit1->setGeometry(8, 39, 99, 28);

  BitBtn3 = StepButton(this, QStyle::SP_ArrowDown);
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  BitBtn3->setGeometry(8, 74, 99, 26);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(114, 6, 104, 60);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(136, 74, 79, 26);
  BitBtn1->setDefault(true);

  connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm5::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm5::BitBtn3Click);
}

void TForm5::BitBtn1Click() {
  const std::optional<double> mm = qtc::ParseFloat(edit1->text());
  if (!mm) {
    qtc::ShowMessage(this, QString::fromUtf8(loadtext::kNotANumber), qtc::TMsgKind::Warning);
    return;  // stays open, ToolDiameter unchanged
  }
  ToolDiameter = *mm;
  accept();
}

void TForm5::BitBtn2Click() { Step(0.01); }
void TForm5::BitBtn3Click() { Step(-0.01); }

// For example, text 2.5 becomes 2.51 on the up arrow, written back in general number format.
void TForm5::Step(double deltaMm) {
  // A text that is not a number steps the last value instead.
  if (const std::optional<double> mm = qtc::ParseFloat(edit1->text())) ToolDiameter = *mm;
  ToolDiameter += deltaMm;
  edit1->setText(qtc::FormatGeneralQ(ToolDiameter));
}

// With ToolDiameter 2.5 and tool 25, the edit shows 2.50 and the label ends in 25. If the dialog
// is already open, only the texts change and no second exec starts. Otherwise the text is
// selected, so typing replaces it.
void TForm5::AskToolDiameter(int32_t tool) {
  edit1->setText(qtc::FormatFixedQ(ToolDiameter, 2));
  Label1->setText(QString::fromUtf8(loadtext::kToolPrompt) + QString::number(tool));
  if (isVisible()) return;
  edit1->setFocus();
  edit1->selectAll();
  exec();
}

}  // namespace cncctl
