// The parameter panel: its ten edits and their float editor, the tool
// change, and the parameter texts as the writers and cam.par take them.
#include "mainwindow.h"
#include "mainwindow_internal.h"

#include "camparams.h"
#include "camtexts.h"
#include "floatedit.h"
#include "msgbox.h"
#include "program.h"
#include "qnumtext.h"
#include "qtext.h"
#include "textfile.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <string>
#include <utility>
#include <vector>

namespace cam {
namespace {

using qtc::Text;

constexpr QSize kFloatEditorSize(284, 162);

}  // namespace

// The parameter panel lies over the left of the drawing panel: OK on top,
// a caption and an edit per parameter, the heights under their group
// caption, the tool change at the bottom.
void TForm22::BuildParameterPanel() {
  pLeft = new QWidget(p1);
  pLeft->setObjectName("pLeft");
  pLeft->setAutoFillBackground(true);
  pLeft->setGeometry(QRect(QPoint(0, 0), kParameterPanelSize));
  auto* grid = new QGridLayout(pLeft);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setVerticalSpacing(2);
  bParOK = new QPushButton(Text(texts::kOK), pLeft);
  bParOK->setObjectName("bParOK");
  connect(bParOK, &QPushButton::clicked, this, &TForm22::bParOKClick);
  grid->addWidget(bParOK, 0, 0, 1, 2);
  Label110 = new QLabel(Text(texts::kHeights), pLeft);
  Label110->setObjectName("Label110");
  Label110->setAlignment(Qt::AlignCenter);
  const TParamTexts initial = InitialParamTexts();
  // Rows of the panel: feeds and speed, then the five heights, then the range.
  const int order[] = {kDiameter, kRpm, kHorizontalFeed, kVerticalFeed, -1, kStartHeight,
                       kCutDepth, kDepthPerPass, kRapidLift, kSlowLift, kCoordRange};
  int row = 1;
  for (int n : order) {
    if (n < 0) {
      grid->addWidget(Label110, row++, 0, 1, 2);
      continue;
    }
    auto* label = new TClickLabel(Text(texts::kParamCaptions[n]), pLeft);
    label->OnClick = [this, n] { LabelClick(n + 1); };
    Labels[n] = label;
    Labels[n]->setObjectName(QString("Label%1").arg(n + 1));
    QWidget* field = nullptr;
    if (n == kCoordRange) {
      Edits[n] = new QLineEdit(QString::fromStdString(initial[n]), pLeft);
      field = Edits[n];
    } else {
      CalcEdits[n] = new qtc::TCalcEdit(QString::fromStdString(initial[n]), pLeft);
      CalcEdits[n]->SetTitle(Text(texts::kParamNames[n]));
      CalcEdits[n]->setObjectName(QString("c%1").arg(n + 1));
      Edits[n] = CalcEdits[n]->Edit();
      field = CalcEdits[n];
    }
    Edits[n]->setObjectName(QString("e%1").arg(n + 1));
    grid->addWidget(Labels[n], row, 0);
    grid->addWidget(field, row, 1);
    ++row;
  }
  // The coordinate range is set only through the float editor.
  Edits[kCoordRange]->setVisible(false);
  bToolFile = new QPushButton(Text(texts::kToolChange), pLeft);
  bToolFile->setObjectName("bToolFile");
  connect(bToolFile, &QPushButton::clicked, this, &TForm22::bToolFileClick);
  grid->addWidget(bToolFile, row, 0, 1, 2);
  grid->setRowStretch(row + 1, 1);
  p1->setMinimumHeight(grid->minimumSize().height());
  pLeft->setVisible(false);
  BuildFloatEditor();
}

// The float editor, right of the parameter panel: the parameter's name, the
// sign box, the text field with its OK, and the coarse and fine track bars.
void TForm22::BuildFloatEditor() {
  pFloat = new QWidget(p1);
  pFloat->setObjectName("pFloat");
  pFloat->setAutoFillBackground(true);
  pFloat->setGeometry(QRect(QPoint(kParameterPanelSize.width(), 0), kFloatEditorSize));
  auto* grid = new QGridLayout(pFloat);
  lParam = new QLabel(pFloat);
  lParam->setAlignment(Qt::AlignCenter);
  lParam->setStyleSheet("color: maroon");
  chMinus = new QCheckBox(Text(texts::kSignMinus), pFloat);
  Label44 = new QLabel(Text(texts::kEnterParameter), pFloat);
  eParam = new QLineEdit(pFloat);
  bOK = new QPushButton(Text(texts::kOK), pFloat);
  tbFloatHi = new QSlider(Qt::Horizontal, pFloat);
  tbFloatHi->setTickPosition(QSlider::TicksBothSides);
  tbFloatHi->setPageStep(1);
  tbFloatHi->setRange(0, 20);
  tbFloatHi->setValue(3);
  tbFloatLo = new QSlider(Qt::Horizontal, pFloat);
  tbFloatLo->setPageStep(10);
  tbFloatLo->setRange(0, 100);
  tbFloatLo->setValue(0);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(1);
  grid->addWidget(lParam, 0, 0, 1, 2);
  grid->addWidget(chMinus, 1, 0);
  grid->addWidget(Label44, 2, 0);
  grid->addWidget(eParam, 3, 0);
  grid->addWidget(bOK, 3, 1);
  grid->addWidget(tbFloatHi, 4, 0, 1, 2);
  grid->addWidget(tbFloatLo, 5, 0, 1, 2);
  connect(tbFloatHi, &QSlider::valueChanged, this, &TForm22::tbFloatHiChange);
  connect(tbFloatLo, &QSlider::valueChanged, this, &TForm22::tbFloatHiChange);
  connect(chMinus, &QCheckBox::toggled, this, &TForm22::chMinusChange);
  connect(bOK, &QPushButton::clicked, this, &TForm22::bOKClick);
  const std::pair<QObject*, const char*> named[] = {
      {lParam, "lParam"}, {chMinus, "chMinus"}, {Label44, "Label44"}, {eParam, "eParam"},
      {bOK, "bOK"}, {tbFloatHi, "tbFloatHi"}, {tbFloatLo, "tbFloatLo"},
  };
  for (const auto& [object, name] : named) object->setObjectName(name);
  pFloat->setVisible(false);
}

// Every position change composes the value at once, so the order of the
// steps shows in the result: the scale of the heights is set before their
// value is read, and the rpm and range editor shows before it.
void TForm22::LabelClick(int32_t n) {
  const TFloatScale scale = FloatScaleOf(n);
  const bool height = n == 5 || n == 6 || n == 7 || n == 8 || n == 10;
  auto applyScale = [&] {
    floatScale_ = scale;
    tbFloatHi->setMaximum(scale.HiMax);
  };
  if (scale.ShowFirst) pFloat->setVisible(true);
  const QString text = Edits[n - 1]->text();
  eParam->setText(text);
  ParamId = n;
  lParam->setText(Text(texts::kParamNames[n - 1]));
  if (height) applyScale();
  const auto value = qtc::ParseFloat(text);
  if (!value) return;  // not a number: the editor keeps what it had
  ParamValue = *value;
  if (!height) applyScale();
  const TFloatPositions at = FloatPositionsOf(n, ParamValue);
  tbFloatHi->setValue(at.Hi);
  tbFloatLo->setValue(at.Lo);
  if (!scale.ShowFirst) pFloat->setVisible(true);
  pFloat->raise();
}

void TForm22::tbFloatHiChange() {
  const double value =
      ComposeFloat(tbFloatHi->value(), tbFloatLo->value(), floatScale_, chMinus->isChecked());
  eParam->setText(qtc::FormatGeneralQ(value));
}

void TForm22::bOKClick() {
  if (!qtc::ParseFloat(eParam->text())) {
    qtc::ShowMessage(this, Text(texts::kMsgBadParameter), qtc::TMsgKind::Warning);
    return;
  }
  if (ParamId >= 1 && ParamId <= kParamCount) Edits[ParamId - 1]->setText(eParam->text());
}

TParamTexts TForm22::ParamTexts() const {
  TParamTexts texts;
  for (int i = 0; i < kParamCount; ++i) {
    texts[i] = (CalcEdits[i] ? CalcEdits[i]->NumberText() : Edits[i]->text()).toStdString();
  }
  return texts;
}

TParamTexts TForm22::RawParamTexts() const {
  TParamTexts texts;
  for (int i = 0; i < kParamCount; ++i) texts[i] = Edits[i]->text().toStdString();
  return texts;
}

// A missing or short file leaves the texts it did not reach as they are,
// and the parameters unread.
void TForm22::LoadCamParams() {
  const auto file = ReadCamParFile((ustDir_ + texts::kCamParFile).toStdString());
  if (!file) return;
  camParFile_ = file->File;
  if (IsForeign(camParFile_)) {
    qtc::ShowMessage(this,
                     Text(texts::kMsgCamParEncoding)
                         .arg(QDir::toNativeSeparators(ustDir_ + texts::kCamParFile), EncodingName(camParFile_.Encoding)),
                     qtc::TMsgKind::Warning);
  }
  const std::vector<std::string>& lines = file->Lines;
  for (size_t i = 0; i < lines.size() && i < kParamCount; ++i) Edits[i]->setText(QString::fromStdString(lines[i]));
  if (lines.size() < kParamCount) return;
  ReadCamParamsFromEdits();
}

void TForm22::ReadCamParamsFromEdits() { doc_.Params = ReadCamParams(ParamTexts()); }

void TForm22::bParOKClick() {
  ReadCamParamsFromEdits();
  lGlub->setText(Text(texts::kDepthPrefix) + qtc::FormatGeneralQ(doc_.Params.CutDepth) +
                 Text(texts::kDepthSuffix));
  pLeft->setVisible(false);
  pFloat->setVisible(false);
  if (doc_.Program.empty()) bStartPClick();
}

void TForm22::sbQ3Click() {
  pLeft->setVisible(pLeft->isHidden());
  pLeft->raise();
}

void TForm22::bToolFileClick() {
  RedrawIfStale();
  Apply(AppendToolChange(doc_, ParamTexts()));
  pLeft->setVisible(false);
}

}  // namespace cam
