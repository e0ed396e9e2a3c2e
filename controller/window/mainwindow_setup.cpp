// The main window's handlers of the Setup tab: they pass the tab's grids to
// the setup-table unit and show its hints.
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>

#include <optional>

#include "gridadapter.h"
#include "qnumtext.h"
#include "settings.h"
#include "mainwindow.h"

namespace cncctl {

namespace {

TSetupGrids SetupGrids(const TForm1& f) {
  return TSetupGrids{cnc::TableToGrid(*f.sgUst), cnc::TableToGrid(*f.sgSpindel), cnc::TableToGrid(*f.sgSignals),
                     cnc::TableToGrid(*f.sgInput)};
}

// The grids back into the tables, and what an apply hands back into the
// spindle speed (its range before its value) and the jog speed controls.
void ShowSetup(TForm1& f, const TSetupGrids& g, const std::optional<TAppliedControls>& applied) {
  cnc::GridToTable(g.sgUst, *f.sgUst);
  cnc::GridToTable(g.sgSpindel, *f.sgSpindel);
  cnc::GridToTable(g.sgSignals, *f.sgSignals);
  cnc::GridToTable(g.sgInput, *f.sgInput);
  if (!applied) return;
  f.udSP->setRange(applied->SpindleMinRpm, applied->SpindleMaxRpm);
  f.udSP->setValue(applied->SpindleMinRpm);
  f.tbSpeed->setMaximum(applied->JogSpeedMax);
}

// A cell's help text goes to Lhelp only while the Setup tab is showing, so
// a grid changing its current cell behind another tab leaves the label alone.
void ShowSetupHint(TForm1& f, const QTableWidget* grid, int col, int row) {
  if (f.pc1->currentWidget() != f.tsSetup) return;
  f.Lhelp->setText(SetupHint(grid->objectName(), col, row));
}

// Answers the tooltip of the input grid's cells from the window's handler.
class TInputCellHint final : public QObject {
 public:
  TInputCellHint(TForm1* form, QTableWidget* grid) : QObject(grid), form_(form), grid_(grid) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<const QHelpEvent*>(event);
    const QModelIndex index = grid_->indexAt(help->pos());
    if (!index.isValid()) {
      QToolTip::hideText();
      return true;
    }
    QString hint;
    form_->sgInputGetCellHint(index.column(), index.row(), hint);
    QToolTip::showText(help->globalPos(), hint, grid_->viewport());
    return true;
  }

 private:
  TForm1* form_;
  QTableWidget* grid_;
};

// The Active column of the signal grids: a level is picked from "0" and
// "1". The box stays editable and takes the cell's text as it is, so a
// text read from a table file is neither lost nor changed by opening the
// cell; the apply turns whatever it holds into 0 or 1.
class TActiveLevelPick final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->addItems({QStringLiteral("0"), QStringLiteral("1")});
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The arrow keys step from the level the cell holds.
    box->setCurrentIndex(box->findText(text));
    box->setEditText(text);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }
};

}  // namespace

void TForm1::WireSetupTab() {
  sgInput->viewport()->installEventFilter(new TInputCellHint(this, sgInput));
  for (QTableWidget* grid : {sgSignals, sgInput}) grid->setItemDelegateForColumn(1, new TActiveLevelPick(grid));
}

bool TForm1::ApplySetupTables() {
  TSetupGrids g = SetupGrids(*this);
  const std::optional<TAppliedControls> applied = ApplySettings(g);
  ShowSetup(*this, g, applied);
  return applied.has_value();
}

void TForm1::bApplyClick() {
  TSetupGrids g = SetupGrids(*this);
  // A position the start could not take over is still the table's: the
  // first apply that goes through takes it over, so the save keeps it.
  std::optional<cnc::TPosition> saved;
  if (!PositionTaken()) saved = ReadSavedPos(g.sgUst);
  if (saved) cnc::CurPos = *saved;
  std::optional<TAppliedControls> applied;
  if (ApplyAndSaveTables(g, applied) && saved) TakeOverPosition(*saved);
  ShowSetup(*this, g, applied);
}

void TForm1::bCancelClick() {
  TSetupGrids g = SetupGrids(*this);
  ReloadTables(g);
  ShowSetup(*this, g, std::nullopt);
}

void TForm1::bsaveResClick() { SaveReserveTables(SetupGrids(*this)); }

void TForm1::bLoadResClick() {
  TSetupGrids g = SetupGrids(*this);
  LoadReserveTables(g);
  ShowSetup(*this, g, std::nullopt);
}

void TForm1::sgUstBeforeSelection(int aCol, int aRow) { ShowSetupHint(*this, sgUst, aCol, aRow); }

void TForm1::sgSpindelBeforeSelection(int aCol, int aRow) { ShowSetupHint(*this, sgSpindel, aCol, aRow); }

void TForm1::sgSignalsBeforeSelection(int aCol, int aRow) { ShowSetupHint(*this, sgSignals, aCol, aRow); }

void TForm1::sgInputBeforeSelection(int aCol, int aRow) { ShowSetupHint(*this, sgInput, aCol, aRow); }

void TForm1::sgInputGetCellHint(int, int aRow, QString& hintText) {
  hintText = qtc::FormatIntQ(aRow);
}

}  // namespace cncctl
