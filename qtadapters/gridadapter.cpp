/*
 * Copies texts between a QTableWidget and the core's TGridTable, and uses those copies to load and
 * save grid files. Loading converts the table, lets the core overwrite the cells the file reaches,
 * and writes the result back. Saving converts the whole table and leaves the writing and its error
 * text to the core.
 */
#include "gridadapter.h"

#include "atomicfile.h"

#include <QFile>
#include <QPalette>
#include <QTableWidget>

#include <algorithm>

namespace cnc {
namespace {

// File names go to the core in the file system's own encoding, cell texts in
// UTF-8, the encoding the grid files are written in.
std::string FileNameToCore(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

}  // namespace

TGridTable TableToGrid(const QTableWidget& table) {
  TGridTable grid(table.columnCount(), table.rowCount());
  for (int c = 0; c < table.columnCount(); ++c) {
    for (int r = 0; r < table.rowCount(); ++r) {
      // The widget's item() takes the row first, while the grid's constructor and SetCell take the
      // column first.
      if (const QTableWidgetItem* item = table.item(r, c)) grid.SetCell(c, r, item->text().toStdString());
    }
  }
  return grid;
}

void GridToTable(const TGridTable& grid, QTableWidget& table) {
  const int cols = std::min(grid.ColCount(), table.columnCount());
  const int rows = std::min(grid.RowCount(), table.rowCount());
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      const QString text = QString::fromStdString(grid.Cell(c, r));
      QTableWidgetItem* item = table.item(r, c);
      if (item == nullptr) {
        if (text.isEmpty()) continue;  // an absent item already reads as ""
        table.setItem(r, c, new QTableWidgetItem(text));
      } else if (item->text() != text) {
        item->setText(text);
      }
    }
  }
}

bool LoadTableFromFile(QTableWidget& table, const QString& fileName) {
  const auto text = ReadWholeFile(FileNameToCore(fileName));
  if (!text) return false;  // the table keeps every cell
  // Starting from the table's own texts is what lets cells beyond a short file keep their text
  // after the grid is written back.
  TGridTable grid = TableToGrid(table);
  LoadGridFromText(grid, *text);
  GridToTable(grid, table);
  return true;
}

bool SaveTableToFile(const QTableWidget& table, const QString& fileName, QString* error) {
  std::string why;
  if (SaveGridToFile(TableToGrid(table), FileNameToCore(fileName), &why)) return true;
  // The reason is copied only on failure; a successful save leaves *error unchanged.
  if (error != nullptr) *error = QString::fromStdString(why);
  return false;
}

void SetFixedCells(QTableWidget& table, int fixedCols, int fixedRows) {
  const QBrush titleBrush = table.palette().brush(QPalette::Button);
  for (int r = 0; r < table.rowCount(); ++r) {
    for (int c = 0; c < table.columnCount(); ++c) {
      // A cell counts as fixed when it lies in the first fixedCols columns or the first fixedRows
      // rows. With the defaults 1 and 1, that is all of row 0 and column 0.
      if (c >= fixedCols && r >= fixedRows) continue;
      QTableWidgetItem* item = table.item(r, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        table.setItem(r, c, item);
      }
      // Setting only ItemIsEnabled also drops ItemIsEditable and ItemIsSelectable from items that
      // already existed, so the title cannot be typed over or selected.
      item->setFlags(Qt::ItemIsEnabled);
      item->setBackground(titleBrush);
    }
  }
}

}  // namespace cnc
