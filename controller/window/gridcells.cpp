/*
 * Gives guarded cell access for QTableWidget grids, addressed column first, plus a setup routine
 * that sizes a grid and greys its fixed rows and columns. A null grid or an out-of-range cell
 * reads as empty and ignores writes.
 */
#include "gridcells.h"

#include <QHeaderView>
#include <QTableWidget>

namespace cncctl {
namespace {

bool Inside(const QTableWidget* grid, int col, int row) {
  return grid && col >= 0 && row >= 0 && col < grid->columnCount() && row < grid->rowCount();
}

}  // namespace

QString Cell(const QTableWidget* grid, int col, int row) {
  if (!Inside(grid, col, row)) return {};
  const QTableWidgetItem* item = grid->item(row, col);
  return item ? item->text() : QString();
}

void SetCell(QTableWidget* grid, int col, int row, const QString& text) {
  if (!Inside(grid, col, row)) return;
  if (QTableWidgetItem* item = grid->item(row, col)) {
    item->setText(text);
    return;
  }
  // An empty cell gets a new item, which the grid then owns.
  grid->setItem(row, col, new QTableWidgetItem(text));
}

void SetupGrid(QTableWidget* grid, int cols, int rows, int fixedCols, int fixedRows) {
  grid->setColumnCount(cols);
  grid->setRowCount(rows);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(22);
  const QBrush titleBrush = grid->palette().brush(QPalette::Button);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      auto* item = new QTableWidgetItem();
      // A cell is fixed if it lies in a leading row or a leading column; with fixedCols 1, column
      // 0 becomes read-only on the button background.
      if (r < fixedRows || c < fixedCols) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(titleBrush);
      }
      grid->setItem(r, c, item);
    }
  }
}

}  // namespace cncctl
