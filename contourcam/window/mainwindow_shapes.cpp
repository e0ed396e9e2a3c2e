// The shape panel: the list of the program's shapes and the buttons that
// move, delete, compensate, recut or hide the selected one.
#include "mainwindow.h"
#include "mainwindow_internal.h"

#include "camtexts.h"
#include "element.h"
#include "qtext.h"
#include "shapes.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace cam {
namespace {

using qtc::Text;

}  // namespace

// The shape panel: the list of shapes and the buttons that act on the
// selected one.
void TForm22::BuildShapePanel() {
  // The panel is built hidden (see the last line here); ShowShapeMode shows it and sbHideClick
  // hides it again.
  pShapes = new QWidget(pRight);
  pShapes->setObjectName("pShapes");
  auto* column = new QVBoxLayout(pShapes);
  column->setContentsMargins(0, 0, 0, 0);
  // Two rows, so the panel is no wider than the column.
  auto* buttons = new QGridLayout;
  buttons->setSpacing(2);
  // Each entry names the member that receives the button, its caption, the key of its tooltip
  // text, its object name and the slot its click runs.
  struct B { QToolButton** button; const char* text; const char* hint; const char* name; void (TForm22::*slot)(); };
  const B list[] = {
      {&sbUp, "\u2191", texts::kHintLater, "sbUp", &TForm22::sbUpClick},
      {&sbDown, "\u2193", texts::kHintEarlier, "sbDown", &TForm22::sbDownClick},
      {&sbDel, "X", texts::kHintDeleteShape, "sbDel", &TForm22::sbDelClick},
      {&sbDown1, texts::kG40, texts::kHintCentre, "sbDown1", &TForm22::sbDown1Click},
      {&sbDown2, texts::kG41, texts::kHintLeft, "sbDown2", &TForm22::sbDown2Click},
      {&sbDown3, texts::kG42, texts::kHintRight, "sbDown3", &TForm22::sbDown3Click},
      {&sbRefresh, "R", texts::kHintRefresh, "sbRefresh", &TForm22::sbRefreshClick},
      {&sbHide, "-", texts::kHintHide, "sbHide", &TForm22::sbHideClick},
  };
  int at = 0;
  for (const B& b : list) {
    *b.button = ToolButton(b.text, pShapes);
    (*b.button)->setToolTip(Text(b.hint));
    (*b.button)->setObjectName(b.name);
    FitButton(*b.button, 0);
    connect(*b.button, &QToolButton::clicked, this, b.slot);
    // Row at / 4 and column at % 4 lay the eight buttons out as two rows of four: sbDown1 (index
    // 3) lands in row 0, column 3, and sbDown2 (index 4) in row 1, column 0.
    buttons->addWidget(*b.button, at / 4, at % 4);
    ++at;
  }
  lbShapes = new QListWidget(pShapes);
  lbShapes->setObjectName("lbShapes");
  lbShapes->setUniformItemSizes(true);
  connect(lbShapes, &QListWidget::itemClicked, this, &TForm22::lbShapesClick);
  column->addLayout(buttons);
  column->addWidget(lbShapes);
  pShapes->setVisible(false);
}

void TForm22::ShowShapeMode() {
  // For any other program the panel stays hidden and the other panels stay as they were.
  if (!IsEditorProgram(doc_)) return;
  Panel9->setVisible(false);
  bCallMenuContur->setVisible(false);
  RebuildShapeRows();
  pShapes->setVisible(true);
  doc_.ElementKind = kRapid;
}

void TForm22::RebuildShapeRows() {
  const std::vector<std::string> rows = RebuildShapeList(doc_);
  QStringList items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const std::string& row : rows) items << QString::fromStdString(row);
  // Clearing the list also drops its current row, so SelectedShape gives -1 until a row is
  // selected again.
  lbShapes->clear();
  lbShapes->addItems(items);
}

// -1 when no row is selected; the handlers below test for it or map it to a row.
int32_t TForm22::SelectedShape() const { return lbShapes->currentRow(); }

void TForm22::SelectShape(int32_t row) {
  // A row outside the list is ignored and the selection stays where it was.
  if (row >= 0 && row < lbShapes->count()) lbShapes->setCurrentRow(row);
}

// Loads the contour and the element of the selected row into the document and applies both changes
// with one Touch.
void TForm22::lbShapesClick() {
  const int32_t k = SelectedShape();
  doc_.Contour = ShapeLines(doc_, k);
  doc_.Element = ExtractShapeContour(doc_, k);
  Apply(Touch(doc_, kContourChanged | kElementChanged));
}

void TForm22::sbUpClick() {
  const int32_t i = SelectedShape();
  // Rows 0 and 1 and no selection (-1) leave the order as it is; from row 3 the selection follows
  // the shape to row 2.
  if (i <= 1) return;
  ShowChanges(MoveShapeLater(doc_, i));
  SelectShape(i - 1);
  lbShapesClick();
}

void TForm22::sbDownClick() {
  const int32_t i = SelectedShape();
  ShowChanges(MoveShapeEarlier(doc_, i));
  // With 5 rows, i = 2 selects row 3; the last row (i = 4) and row 0 keep their row; no selection
  // (i = -1) selects row 0.
  const bool moves = i > 0 && i < lbShapes->count() - 1;
  SelectShape(i < 0 ? 0 : moves ? i + 1 : i);
  lbShapesClick();
}

void TForm22::sbDelClick() {
  TChanges changes = DeleteShape(doc_, SelectedShape());
  // The deleted shape's contour and element are cleared, and all three change flags are merged
  // into one Apply call.
  doc_.Contour.clear();
  doc_.Element.clear();
  changes |= Touch(doc_, kContourChanged | kElementChanged | kShapesChanged);
  Apply(changes);
}

void TForm22::ShapeCompensationClick(int32_t code) {
  const int32_t i = SelectedShape();
  // Without a selection nothing changes; afterwards the same row is selected again and reloaded.
  if (i < 0) return;
  ShowChanges(SetShapeCompensation(doc_, i, code));
  SelectShape(i);
  lbShapesClick();
}

void TForm22::sbRefreshClick() {
  const int32_t k = SelectedShape();
  // A recut needs both a current element and a selected row.
  if (doc_.Element.empty() || k < 0) return;
  const TEdit edit = RecutShape(doc_, k, doc_.Element);
  // A refused edit returns before any change is shown, so the selection and the shown element stay
  // as they were.
  if (Refused(edit.Refused)) return;
  ShowChanges(edit.Changed);
  SelectShape(k);
  lbShapesClick();
}

void TForm22::sbHideClick() {
  // This undoes ShowShapeMode: the two hidden controls come back, the panel hides, and the contour
  // and element are cleared.
  bCallMenuContur->setVisible(true);
  Panel9->setVisible(true);
  pShapes->setVisible(false);
  doc_.Contour.clear();
  doc_.Element.clear();
  Apply(Touch(doc_, kContourChanged | kElementChanged));
}

}  // namespace cam
