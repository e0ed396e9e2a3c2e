// A QTableWidget as the core's string grid (TGridTable), and the grid text
// file read into and written from a table widget.
//
// The table's cells map one to one onto the grid's: column c, row r of the
// widget is cell (c, r) of the grid, the title row 0 and title column 0
// included, because the grid text file stores those too. A window therefore
// keeps its titles as ordinary items (SetFixedCells gives them the look and
// the read-only behaviour of a title) and hides the widget's own headers.
//
// Contract: GUI thread only, like every widget.
#pragma once

#include "commonfuncs.h"

#include <QString>

class QTableWidget;

namespace cnc {

// The table's texts as a grid of the same size; an absent item is "".
TGridTable TableToGrid(const QTableWidget& table);

// Puts the grid's texts into the table's cells. The table keeps its size:
// cells outside the grid, and grid cells outside the table, are left alone.
// Existing items keep their flags, colours and data; only the text changes.
void GridToTable(const TGridTable& grid, QTableWidget& table);

// Loads a grid text file into the table as the core reads it: line k is
// cell (k div rows, k mod rows); a short file fills only what it has lines
// for and every later cell keeps its text; the table's size never changes.
// A missing or unreadable file leaves the table as it was and gives false;
// callers that must stay silent about it (a missing model) ignore the result.
bool LoadTableFromFile(QTableWidget& table, const QString& fileName);

// Writes every cell, column by column, one per line, through a temporary file
// renamed over the old one. False with the reason in *error when it cannot be
// written; the old file is then untouched.
bool SaveTableToFile(const QTableWidget& table, const QString& fileName, QString* error = nullptr);

// Gives the first `fixedCols` columns and `fixedRows` rows the look of a
// grid's title cells (the header colour, not editable, not selectable),
// creating empty items where there are none.
void SetFixedCells(QTableWidget& table, int fixedCols = 1, int fixedRows = 1);

}  // namespace cnc
