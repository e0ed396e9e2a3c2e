/*
 * Reads a text file into lines and writes lines back as UTF-8 bytes, each ended by LF. It also
 * spreads lines over one column or one row of a table grid and writes positions and a block's
 * three positions into fixed grid cells.
 */
#include "captions.h"

#include <QFile>
#include <QTableWidget>

#include "gridcells.h"
#include "qnumtext.h"

namespace cncctl {

std::optional<QStringList> ReadTextLines(const QString& path) {
  QFile file(path);
  // Failing to open or to read the file gives nullopt; an empty file gives an empty list.
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  QString text = QString::fromUtf8(data);
  // CRLF must be replaced before a lone CR, or "a\r\nb" would turn into "a\n\nb" and gain an empty
  // line.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  // A final line end closes the last line; it does not open an empty one.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QByteArray LinesToText(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    out += line.toUtf8();
    // Every line gets its own LF, so ReadTextLines reads the same list back from lines that hold
    // no line ends.
    out += '\n';
  }
  return out;
}

void LinesToColumn(QTableWidget* grid, int col, const QStringList& lines) {
  // Rows past the end of the list are blanked, and lines beyond the grid's rows are not shown.
  for (int r = 0; r < grid->rowCount(); ++r) SetCell(grid, col, r, r < lines.size() ? lines[r] : QString());
}

void LinesToRow(QTableWidget* grid, int row, const QStringList& lines) {
  for (int c = 0; c < grid->columnCount(); ++c) SetCell(grid, c, row, c < lines.size() ? lines[c] : QString());
}

void WritePosToGrid(QTableWidget* grid, int column, const cnc::TPosition& pos) {
  // Rows 1 to 3 hold X, Y and Z; row 0 is not written.
  SetCell(grid, column, 1, qtc::FormatFixedQ(pos.X, cnc::DisplayDigits));
  SetCell(grid, column, 2, qtc::FormatFixedQ(pos.Y, cnc::DisplayDigits));
  SetCell(grid, column, 3, qtc::FormatFixedQ(pos.Z, cnc::DisplayDigits));
}

void WriteBlockToGrid(QTableWidget* grid, const cnc::TGCommand& block) {
  // Columns 1, 2 and 3 take start, target and delta; column 0 is not written.
  WritePosToGrid(grid, 1, block.Start);
  WritePosToGrid(grid, 2, block.Target);
  WritePosToGrid(grid, 3, block.Delta);
}

}  // namespace cncctl
