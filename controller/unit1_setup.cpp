// The main window's handlers of the Setup tab: they pass the tab's grids to
// the setup-table unit and show its hints.
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>

#include "qnumtext.h"
#include "settings.h"
#include "unit1.h"

namespace cncctl {

namespace {

TSetupControls SetupControls(const TForm1& f) {
  return TSetupControls{f.sgUst, f.sgSpindel, f.sgSignals, f.sgInput, f.udSP, f.tbSpeed};
}

// A cell's help text goes to Lhelp only while the Setup tab is showing, so
// a grid changing its current cell behind another tab leaves the label alone.
void ShowSetupHint(TForm1& f, const QTableWidget* grid, int col, int row) {
  if (f.pc1->currentWidget() != f.tsSetup) return;
  f.Lhelp->setText(SetupHint(grid, col, row));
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

}  // namespace

void TForm1::WireSetupTab() {
  sgInput->viewport()->installEventFilter(new TInputCellHint(this, sgInput));
}

void TForm1::bApplyClick() { ApplyAndSaveTables(SetupControls(*this)); }

void TForm1::bCancelClick() { ReloadTables(SetupControls(*this)); }

void TForm1::bsaveResClick() { SaveReserveTables(SetupControls(*this)); }

void TForm1::bLoadResClick() { LoadReserveTables(SetupControls(*this)); }

void TForm1::sgUstBeforeSelection(int aCol, int aRow) { ShowSetupHint(*this, sgUst, aCol, aRow); }

void TForm1::sgSpindelBeforeSelection(int aCol, int aRow) { ShowSetupHint(*this, sgSpindel, aCol, aRow); }

void TForm1::sgSignalsBeforeSelection(int aCol, int aRow) { ShowSetupHint(*this, sgSignals, aCol, aRow); }

void TForm1::sgInputBeforeSelection(int aCol, int aRow) { ShowSetupHint(*this, sgInput, aCol, aRow); }

void TForm1::sgInputGetCellHint(int, int aRow, QString& hintText) {
  hintText = qtc::FormatIntQ(aRow);
}

}  // namespace cncctl
