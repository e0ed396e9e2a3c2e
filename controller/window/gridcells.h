// Cell access for the controller's string grids, written [column, row] as
// the tables and files name their cells. Row 0 and column 0 of a grid may be
// fixed title cells: they look like titles and are not edited in place.
//
// Contract: GUI thread only.
#pragma once

#include <QString>

#include <utility>

#include "gridadapter.h"

class QTableWidget;

namespace cncctl {

// The text of a cell; empty for a cell that was never written or lies
// outside the grid.
QString Cell(const QTableWidget* grid, int col, int row);
// Writes a cell, creating it when needed; a cell outside the grid is ignored.
void SetCell(QTableWidget* grid, int col, int row, const QString& text);

// Gives the grid `cols` x `rows` empty cells, the first `fixedCols` columns
// and `fixedRows` rows as title cells, and hides Qt's own headers (the
// titles are cells of the grid, as the table files store them).
void SetupGrid(QTableWidget* grid, int cols, int rows, int fixedCols, int fixedRows);

// Lets a logic routine that works on the core's plain grid edit the table:
// the table's texts go in, the changed ones come back.
template <typename Fn>
void EditAsGrid(QTableWidget* table, Fn&& edit) {
  cnc::TGridTable grid = cnc::TableToGrid(*table);
  std::forward<Fn>(edit)(grid);
  cnc::GridToTable(grid, *table);
}

}  // namespace cncctl
