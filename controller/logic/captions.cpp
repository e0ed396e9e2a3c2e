/*
 * Reads and writes line-based text files, and fills grid cells from line lists and from positions.
 * ReadTextLines normalises line ends before splitting, so the text LinesToText makes reads back
 * unchanged.
 */
#include "captions.h"

#include <QFile>

#include "numtext.h"

namespace cncctl {

std::optional<QStringList> ReadTextLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  // A read error after a successful open also gives nullopt rather than a partial list.
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  QString text = QString::fromUtf8(data);
  // CRLF must become LF before a lone CR is replaced, or each CRLF would turn into two line ends
  // and add an empty line.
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
    out += '\n';
  }
  return out;
}

void LinesToColumn(cnc::TGridTable& grid, int col, const QStringList& lines) {
  // Every row is written, so a shorter list also clears cells left over from an earlier one.
  for (int r = 0; r < grid.RowCount(); ++r) grid.SetCell(col, r, r < lines.size() ? lines[r].toStdString() : "");
}

void LinesToRow(cnc::TGridTable& grid, int row, const QStringList& lines) {
  for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, row, c < lines.size() ? lines[c].toStdString() : "");
}

void WritePosToGrid(cnc::TGridTable& grid, int column, const cnc::TPosition& pos) {
  grid.SetCell(column, 1, numtext::FormatFixed(pos.X, cnc::DisplayDigits));
  grid.SetCell(column, 2, numtext::FormatFixed(pos.Y, cnc::DisplayDigits));
  grid.SetCell(column, 3, numtext::FormatFixed(pos.Z, cnc::DisplayDigits));
}

void WriteBlockToGrid(cnc::TGridTable& grid, const cnc::TGCommand& block) {
  WritePosToGrid(grid, 1, block.Start);
  WritePosToGrid(grid, 2, block.Target);
  WritePosToGrid(grid, 3, block.Delta);
}

}  // namespace cncctl
