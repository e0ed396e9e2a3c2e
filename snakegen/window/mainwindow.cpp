/*
 * Builds the generator window. It has calculator fields grouped by axis, three pattern sketches
 * stacked in one grid cell with one shown at a time, the Generate button, and a fixed-font memo.
 * Generate runs the snake.h steps in order: ReadSnakeFields, PlanSnake, PatternOf and
 * WriteSnakeProgram. It stops with a warning at the first refusal; otherwise it shows the program
 * in the memo and saves it atomically to gcode/snake.nc. FormCreate fixes the output paths at
 * construction and makes the folder. The constructor's object names are how tests reach the
 * controls.
 */
#include "mainwindow.h"

#include "calcedit.h"
#include "msgbox.h"
#include "qtext.h"
#include "savefile.h"
#include "snake.h"
#include "snaketexts.h"
#include "stamp.h"

#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

namespace snakegen {
namespace {

constexpr QSize kSketchSize(180, 120);
// With 7 strokes there are 6 steps between them, so each sketch path starts and ends on opposite
// corners.
constexpr int kSketchStrokes = 7;  // odd, as in a real pass
// The margin also holds the X and Y axis letters drawn beside the dashed frame.
constexpr int kSketchMarginPx = 14;

using qtc::Text;

// A number field with its calculator, titled with the field's label.
qtc::TCalcEdit* AddField(QFormLayout* form, const char* label, const char* value) {
  // The field is created without a parent; the form layout reparents it to the group box that owns
  // the layout.
  auto* edit = new qtc::TCalcEdit(Text(value));
  edit->SetTitle(Text(label));
  // The calculator gets the not-a-number message and the text its display shows on a division by
  // zero or an overflow.
  edit->SetTexts({Text(texts::kMsgNotANumber), Text(texts::kCalcError)});
  form->addRow(Text(label), edit);
  return edit;
}

// One zig-zag pass drawn in the sketch: strokes along X stepping in Y, or
// strokes along Y stepping in X.
QPainterPath ZigzagPath(const QRectF& r, bool strokesAlongX) {
  QPainterPath path;
  // Strokes alternate direction, so even j ends on one side and odd j on the other. With steps 6
  // the last stroke, j = 6, is even.
  const int steps = kSketchStrokes - 1;
  if (strokesAlongX) {
    path.moveTo(r.left(), r.bottom());
    for (int j = 0; j <= steps; ++j) {
      // Qt's y grows downward, so y counts up from the bottom edge and the strokes climb like Y
      // rising on the machine.
      const double y = r.bottom() - r.height() * j / steps;
      path.lineTo(j % 2 == 0 ? r.right() : r.left(), y);
      if (j < steps) path.lineTo(j % 2 == 0 ? r.right() : r.left(), y - r.height() / steps);
    }
  } else {
    // Strokes along Y start at the top right and walk leftwards. j runs from 6 down to 0, so the
    // even first and last strokes both end at the bottom.
    path.moveTo(r.right(), r.top());
    for (int j = steps; j >= 0; --j) {
      const double x = r.left() + r.width() * j / steps;
      path.lineTo(x, j % 2 == 0 ? r.bottom() : r.top());
      if (j > 0) path.lineTo(x - r.width() / steps, j % 2 == 0 ? r.bottom() : r.top());
    }
  }
  return path;
}

// The sketches of the pass patterns: Y passes (strokes along X), X passes
// (strokes along Y) and both crossed on alternate levels.
QPixmap PatternSketch(TPattern pattern) {
  QPixmap pixmap(kSketchSize);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(QPointF(0, 0), QSizeF(kSketchSize))
                          .adjusted(kSketchMarginPx, kSketchMarginPx, -kSketchMarginPx,
                                    -kSketchMarginPx);
  painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
  painter.drawRect(area);
  // Y passes are drawn as blue strokes along X; X passes as red strokes along Y.
  if (pattern == TPattern::Y || pattern == TPattern::XY) {
    painter.setPen(QPen(QColor(0, 0, 200), 2));
    painter.drawPath(ZigzagPath(area, true));
  }
  if (pattern == TPattern::X || pattern == TPattern::XY) {
    // In XY the red strokes are 1 px over the 2 px blue ones, so both sets remain visible where
    // they cross.
    painter.setPen(QPen(QColor(200, 0, 0), pattern == TPattern::XY ? 1 : 2));
    painter.drawPath(ZigzagPath(area, false));
  }
  painter.setPen(Qt::black);
  painter.drawText(QRectF(area.left(), area.bottom(), area.width(), kSketchMarginPx),
                   Qt::AlignRight | Qt::AlignVCenter, "X");
  // The Y letter sits in the left margin level with the top of the frame; the X letter sits below
  // the frame at its right end.
  painter.drawText(QRectF(0, area.top(), kSketchMarginPx, kSketchMarginPx),
                   Qt::AlignCenter, "Y");
  return pixmap;
}

// The sketch gives way first when the screen is low (a 1024 x 600 panel
// with a title bar): down to half its height, drawn squeezed, so that the
// fields and Generate stay on the screen.
QLabel* SketchLabel(TPattern pattern) {
  auto* label = new QLabel;
  label->setPixmap(PatternSketch(pattern));
  label->setAlignment(Qt::AlignCenter);
  // Scaled contents let the pixmap follow the label's size between half and full height instead of
  // being cropped.
  label->setScaledContents(true);
  label->setMinimumSize(kSketchSize.width(), kSketchSize.height() / 2);
  label->setMaximumSize(kSketchSize);
  return label;
}

}  // namespace

// The default texts are Right 100, Far 100, StepY 3, Bottom -1, StepZ -1 and feed 1000. With StepX
// 0 they give Y passes, which is why imY starts visible.
TForm1::TForm1(const QString& programDir, QWidget* parent) : QWidget(parent) {
  setWindowTitle(Text(texts::kCaption));

  GroupBox1 = new QGroupBox(Text(texts::kGroupX));
  auto* formX = new QFormLayout(GroupBox1);
  cLeft = AddField(formX, texts::kLeft, "0");
  cRight = AddField(formX, texts::kRight, "100");
  cStepX = AddField(formX, texts::kStepX, "0");

  GroupBox2 = new QGroupBox(Text(texts::kGroupY));
  auto* formY = new QFormLayout(GroupBox2);
  cNear = AddField(formY, texts::kNear, "0");
  cFar = AddField(formY, texts::kFar, "100");
  cStepY = AddField(formY, texts::kStepY, "3");

  GroupBox3 = new QGroupBox(Text(texts::kGroupZ));
  auto* formZ = new QFormLayout(GroupBox3);
  cTop = AddField(formZ, texts::kTop, "0");
  cBottom = AddField(formZ, texts::kBottom, "-1");
  cStepZ = AddField(formZ, texts::kStepZ, "-1");

  auto* speeds = new QFormLayout;
  cF1000 = AddField(speeds, texts::kF1000, "1000");
  // BitBtn1Click never reads this field; the S word in the program comes from the fixed header
  // text.
  cBottom2 = AddField(speeds, texts::kS6000, "6000");

  Panel2 = new QWidget;
  auto* pictures = new QGridLayout(Panel2);
  pictures->setContentsMargins(0, 0, 0, 0);
  imXY = SketchLabel(TPattern::XY);
  imY = SketchLabel(TPattern::Y);
  imX = SketchLabel(TPattern::X);
  // All three labels share cell (0, 0), so changing which one is visible swaps the sketch without
  // moving the rest of the layout.
  for (QLabel* im : {imXY, imY, imX}) {
    pictures->addWidget(im, 0, 0);
    im->setVisible(im == imY);
  }

  BitBtn1 = new QPushButton(Text(texts::kGenerate));
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);

  auto* left = new QVBoxLayout;
  left->addWidget(GroupBox1);
  left->addWidget(GroupBox2);
  left->addWidget(GroupBox3);
  left->addLayout(speeds);
  left->addWidget(Panel2);
  left->addStretch(1);
  left->addWidget(BitBtn1);

  Memo1 = new QPlainTextEdit;
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QStringList note;
  for (const char* line : texts::kInitialNote) note << Text(line);
  Memo1->setPlainText(note.join('\n'));

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 0);
  // Stretch 0 against 1 gives every extra width to the memo.
  layout->addWidget(Memo1, 1);
  resize(720, 560);

  // Component names, so tests and tools can find the controls.
  const std::pair<QWidget*, const char*> named[] = {
      {GroupBox1, "GroupBox1"}, {cLeft, "cLeft"},     {cRight, "cRight"},   {cStepX, "cStepX"},
      {GroupBox2, "GroupBox2"}, {cNear, "cNear"},     {cFar, "cFar"},       {cStepY, "cStepY"},
      {GroupBox3, "GroupBox3"}, {cTop, "cTop"},       {cBottom, "cBottom"}, {cStepZ, "cStepZ"},
      {cF1000, "cF1000"},       {cBottom2, "cBottom2"}, {BitBtn1, "BitBtn1"}, {Memo1, "Memo1"},
      {Panel2, "Panel2"},       {imXY, "imXY"},       {imY, "imY"},         {imX, "imX"},
  };
  for (const auto& [widget, name] : named) widget->setObjectName(name);

  // Must run after the widgets exist; it only sets the paths and creates the folder.
  FormCreate(programDir);
}

void TForm1::FormCreate(const QString& programDir) {
  // The folder is relative to programDir, not to the current directory.
  gcodeDir_ = QDir(programDir).filePath("gcode");
  outFile_ = QDir(gcodeDir_).filePath("snake.nc");
  // A failure shows up, with its reason, when the program is saved.
  QDir().mkpath(gcodeDir_);
}

// Each refusal shows a warning and returns before the sketch, the memo or the file change, so the
// last good program stays in both. The spindle field is not read.
void TForm1::BitBtn1Click() {
  TSnakeFields fields;
  // A decimal comma reads as a point.
  fields.Left = cLeft->NumberText().toStdString();
  fields.Right = cRight->NumberText().toStdString();
  fields.StepX = cStepX->NumberText().toStdString();
  fields.Near = cNear->NumberText().toStdString();
  fields.Far = cFar->NumberText().toStdString();
  fields.StepY = cStepY->NumberText().toStdString();
  fields.Top = cTop->NumberText().toStdString();
  fields.Bottom = cBottom->NumberText().toStdString();
  fields.StepZ = cStepZ->NumberText().toStdString();
  fields.F1000 = cF1000->NumberText().toStdString();
  // Parsing stops at the first field that is not a number, and that field's label is the one
  // named.
  const TReadResult read = ReadSnakeFields(fields);
  if (!read.Input) {
    qtc::ShowMessage(this, QString::fromStdString(read.Error), qtc::TMsgKind::Warning);
    return;
  }
  const TPlanResult planned = PlanSnake(*read.Input);
  if (!planned.Plan) {
    qtc::ShowMessage(this, QString::fromStdString(planned.Error), qtc::TMsgKind::Warning);
    return;
  }
  const TSnakePlan& plan = *planned.Plan;

  // When both ranges collapse, the plan has both steps at 0 and PatternOf gives None, which hides
  // all three sketches.
  const TPattern pattern = PatternOf(plan);
  imXY->setVisible(pattern == TPattern::XY);
  imY->setVisible(pattern == TPattern::Y);
  imX->setVisible(pattern == TPattern::X);

  const std::string program = WriteSnakeProgram(plan, qtc::NowStamp());
  // The memo is filled before the save, so the program stays visible even when saving fails.
  Memo1->setPlainText(QString::fromStdString(program));

  // fromStdString keeps the UTF-8 bytes unchanged, so the file matches the memo's text.
  const QByteArray bytes = QByteArray::fromStdString(program);
  // The save's message names the file and says why.
  if (const auto error = qtc::SaveFileAtomically(outFile_, bytes)) {
    // A save failure is reported as Critical, while bad input is reported as a warning.
    qtc::ShowMessage(this, *error, qtc::TMsgKind::Critical);
  }
}

}  // namespace snakegen

#include "moc_mainwindow.cpp"
