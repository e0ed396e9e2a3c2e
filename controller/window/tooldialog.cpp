#include "tooldialog.h"

#include "calcedit.h"
#include "ctltexts.h"
#include "loader.h"
#include "msgbox.h"
#include "qnumtext.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace cncctl {

namespace {
// The step buttons' caption colour, 0xA54242 as blue-green-red.
const QColor kStepCaptionColor(0x42, 0x42, 0xA5);

QPushButton* StepButton(QWidget* parent, QStyle::StandardPixmap arrow) {
  auto* b = new QPushButton(parent->style()->standardIcon(arrow), QString::fromUtf8(texts::kToolStep), parent);
  QPalette pal = b->palette();
  pal.setColor(QPalette::ButtonText, kStepCaptionColor);
  b->setPalette(pal);
  b->setAutoDefault(false);
  return b;
}
// The smallest font the prompt is shrunk to (points).
constexpr double kMinPromptPt = 6.0;

// The prompt is aligned right in a narrow label: a line wider than the label
// loses its start ("ведите диаметр"). The font is made just small enough for
// every line to fit whole, whatever the system font and the tool number.
void FitPromptFont(QLabel* label, const QFont& base) {
  QFont f = base;
  QStringList lines = label->text().split(QLatin1Char('\n'));
  for (QString& l : lines) l.remove(QLatin1Char('\r'));
  const QRect room = label->contentsRect();
  for (double pt = base.pointSizeF(); pt > kMinPromptPt; pt -= 0.5) {
    f.setPointSizeF(pt);
    const QFontMetrics fm(f);
    int widest = 0;
    for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
    if (widest <= room.width() && fm.lineSpacing() * lines.size() <= room.height()) break;
  }
  label->setFont(f);
}
}  // namespace

TForm5::TForm5(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QString::fromUtf8(texts::kToolDialogTitle));
  setFixedSize(223, 107);
  setModal(true);

  BitBtn2 = StepButton(this, QStyle::SP_ArrowUp);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(8, 6, 99, 26);

  edit1 = new qtc::TCalcEdit(QString(), this);
  edit1->setObjectName(QStringLiteral("edit1"));
  edit1->SetTitle(QString::fromUtf8(texts::kToolDiameterTitle));
  edit1->setGeometry(8, 39, 99, 28);

  BitBtn3 = StepButton(this, QStyle::SP_ArrowDown);
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  BitBtn3->setGeometry(8, 74, 99, 26);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(114, 6, 104, 60);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);

  BitBtn1 = new QPushButton(QString::fromUtf8(texts::kOk), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(136, 74, 79, 26);
  BitBtn1->setDefault(true);

  connect(BitBtn1, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm5::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm5::BitBtn3Click);
}

void TForm5::BitBtn1Click() {
  const std::optional<double> mm = edit1->Value();
  if (!mm) {
    qtc::ShowMessage(this, QString::fromUtf8(texts::kNotANumber), qtc::TMsgKind::Warning);
    return;  // stays open, ToolDiameter unchanged
  }
  ToolDiameter = *mm;
  accept();
}

void TForm5::BitBtn2Click() { Step(0.01); }
void TForm5::BitBtn3Click() { Step(-0.01); }

void TForm5::Step(double deltaMm) {
  // A text that is not a number steps the last value instead.
  if (const std::optional<double> mm = edit1->Value()) ToolDiameter = *mm;
  ToolDiameter += deltaMm;
  edit1->setText(qtc::FormatGeneralQ(ToolDiameter));
}

void TForm5::AskToolDiameter(int32_t tool) {
  edit1->setText(qtc::FormatFixedQ(ToolDiameter, 2));
  Label1->setText(QString::fromUtf8(texts::kToolPrompt) + QString::number(tool));
  FitPromptFont(Label1, font());
  if (isVisible()) return;
  edit1->setFocus();
  edit1->Edit()->selectAll();
  exec();
}

}  // namespace cncctl

#include "moc_tooldialog.cpp"
