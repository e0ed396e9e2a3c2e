/*
 * Maps session values onto fixed cells of a text grid and converts that grid to and from an XML
 * file. FillSessionGrid and the cell accessors write text into the grid, and ReadSessionGrid
 * parses it back one value at a time. SessionGridToXml and SessionGridFromXml convert the whole
 * grid, storing only non-empty cells with their column and row. Saving goes through
 * WriteFileAtomically. Loading reads the whole file, then parses into a copy, so the caller's grid
 * changes only when the first element is CONFIG.
 */
#include "session.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "atomicfile.h"
#include "ctltexts.h"
#include "numtext.h"

namespace cncctl {

namespace {

// Cells [column, row].
constexpr int32_t kRowFile = 1;   // file name, stop line, sensor height
constexpr int32_t kRowStop = 2;   // stop point X, Y, Z
constexpr int32_t kRowForm = 3;   // width, height, reminders off
// Column 1 holds the width and column 2 the height, the pairing ReadSessionGrid reads back. Column
// 3 holds the reminder flag.
constexpr int32_t kRowFors = 4;   // feed override
constexpr int32_t kRowStart = 5;  // start point X, Y, Z

// Writes X, Y, Z into columns 1 to 3 as FormatGeneral text. StopPoint {10, 20, -3} becomes "10",
// "20", "-3" in row 2.
void WritePoint(cnc::TGridTable& grid, int32_t row, const cnc::TPosition& p) {
  grid.SetCell(1, row, numtext::FormatGeneral(p.X));
  grid.SetCell(2, row, numtext::FormatGeneral(p.Y));
  grid.SetCell(3, row, numtext::FormatGeneral(p.Z));
}

// All three cells must parse. One bad cell makes the whole point nullopt, and other rows are
// unaffected.
std::optional<cnc::TPosition> ReadPoint(const cnc::TGridTable& grid, int32_t row) {
  const auto x = numtext::ParseFloat(grid.Cell(1, row));
  const auto y = numtext::ParseFloat(grid.Cell(2, row));
  const auto z = numtext::ParseFloat(grid.Cell(3, row));
  if (!x || !y || !z) return std::nullopt;
  return cnc::TPosition{*x, *y, *z};
}

// Element names of the file.
constexpr char kRoot[] = "CONFIG";
constexpr char kGrid[] = "grid";
constexpr char kSaveOptions[] = "saveoptions";
constexpr char kContent[] = "content";
constexpr char kCells[] = "cells";
constexpr char kCellPrefix[] = "cell";

}  // namespace

// Seven title cells: column 0 of rows 1, 2, 3 and 5, plus the axis letters in row 0. Row 4 (feed
// override) has no title.
cnc::TGridTable NewSessionGrid() {
  cnc::TGridTable grid(kStateCols, kStateRows);
  grid.SetCell(0, 1, texts::kStateFile);
  grid.SetCell(0, 2, texts::kStateStartSess);
  grid.SetCell(0, 3, texts::kStateForm);
  grid.SetCell(0, 5, texts::kStateStartExe);
  grid.SetCell(1, 0, texts::kLetterX);
  grid.SetCell(2, 0, texts::kLetterY);
  grid.SetCell(3, 0, texts::kLetterZ);
  return grid;
}

void SetStateFileName(cnc::TGridTable& grid, const std::string& text) { grid.SetCell(1, kRowFile, text); }
std::string GetStateFileName(const cnc::TGridTable& grid) { return grid.Cell(1, kRowFile); }
void SetStateStopLine(cnc::TGridTable& grid, const std::string& text) { grid.SetCell(2, kRowFile, text); }
std::string GetStateStopLine(const cnc::TGridTable& grid) { return grid.Cell(2, kRowFile); }
void SetStateZSensor(cnc::TGridTable& grid, const std::string& text) { grid.SetCell(3, kRowFile, text); }
std::string GetStateZSensor(const cnc::TGridTable& grid) { return grid.Cell(3, kRowFile); }

// Column 2 of row 1 is the cell SetStateStopLine writes, so this overwrites any text set there
// earlier.
void FillSessionGrid(cnc::TGridTable& grid, const TSessionSave& v) {
  grid.SetCell(2, kRowFile, numtext::FormatInt(v.StopLine));
  WritePoint(grid, kRowStop, v.StopPoint);
  WritePoint(grid, kRowStart, v.StartPoint);
  // With no size, the old size cells stay, so a maximised exit keeps the size loaded at start.
  if (v.WidthHeight) {
    grid.SetCell(1, kRowForm, numtext::FormatInt(v.WidthHeight->first));
    grid.SetCell(2, kRowForm, numtext::FormatInt(v.WidthHeight->second));
  }
  // Stored as "1" or empty; ReadSessionGrid treats any non-empty text as on.
  grid.SetCell(3, kRowForm, v.ReminderOff ? "1" : "");
  grid.SetCell(1, kRowFors, numtext::FormatInt(v.Fors));
}

// Width and Height keep their 800 and 600 defaults unless their own cell parses.
TSessionRead ReadSessionGrid(const cnc::TGridTable& grid) {
  TSessionRead r;
  if (const auto h = numtext::ParseInt32(grid.Cell(2, kRowForm))) r.Height = *h;
  if (const auto w = numtext::ParseInt32(grid.Cell(1, kRowForm))) r.Width = *w;
  r.StopPoint = ReadPoint(grid, kRowStop);
  r.StartPoint = ReadPoint(grid, kRowStart);
  r.Fors = numtext::ParseInt32(grid.Cell(1, kRowFors));
  r.ReminderOff = !grid.Cell(3, kRowForm).empty();
  return r;
}

// The count comes first because the cellcount attribute precedes the cells. It uses the same
// column-then-row order as the writing loop below, so the two always agree.
std::string SessionGridToXml(const cnc::TGridTable& grid) {
  int32_t count = 0;
  for (int32_t c = 0; c < grid.ColCount(); ++c)
    for (int32_t r = 0; r < grid.RowCount(); ++r)
      if (!grid.Cell(c, r).empty()) ++count;

  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument();
  w.writeStartElement(kRoot);
  w.writeStartElement(kGrid);
  w.writeAttribute("version", "3");
  // Readers of the grid's format take the cells only when the file says it
  // holds them.
  w.writeEmptyElement(kSaveOptions);
  w.writeAttribute("create", "False");
  w.writeAttribute("position", "False");
  w.writeAttribute("content", "True");
  w.writeStartElement(kContent);
  w.writeStartElement(kCells);
  w.writeAttribute("cellcount", QString::number(count));
  int32_t k = 0;
  for (int32_t c = 0; c < grid.ColCount(); ++c) {
    for (int32_t r = 0; r < grid.RowCount(); ++r) {
      const std::string& text = grid.Cell(c, r);
      if (text.empty()) continue;
      // Element names are "cell" plus a running 1-based index, following column-then-row order.
      w.writeEmptyElement(QString::fromLatin1(kCellPrefix) + QString::number(++k));
      w.writeAttribute("column", QString::number(c));
      w.writeAttribute("row", QString::number(r));
      w.writeAttribute("text", QString::fromStdString(text));
    }
  }
  // Also closes the still-open cells, content, grid and CONFIG elements.
  w.writeEndDocument();
  return out.toStdString();
}

// Cells absent from the XML keep the text the grid already had, such as the title cells.
bool SessionGridFromXml(const std::string& xml, cnc::TGridTable& grid, bool* whole) {
  if (whole) *whole = false;
  cnc::TGridTable read = grid;
  QXmlStreamReader r(QByteArray::fromStdString(xml));
  // Cells are taken only inside CONFIG/grid/content/cells.
  int depthOk = 0;
  // depthOk counts how far the reader is along CONFIG/grid/content/cells; cells are taken only at
  // 4.
  bool rootSeen = false;
  while (!r.atEnd()) {
    r.readNext();
    if (r.isStartElement()) {
      const auto name = r.name();
      // Only the first start element decides whether this is a grid file; any other root returns
      // false at once.
      if (depthOk == 0 && !rootSeen) {
        rootSeen = true;
        if (name == QLatin1String(kRoot)) depthOk = 1;
        else return false;
        continue;
      }
      if (depthOk == 1 && name == QLatin1String(kGrid)) { depthOk = 2; continue; }
      if (depthOk == 2 && name == QLatin1String(kContent)) { depthOk = 3; continue; }
      if (depthOk == 3 && name == QLatin1String(kCells)) { depthOk = 4; continue; }
      if (depthOk == 4 && name.startsWith(QLatin1String(kCellPrefix))) {
        const auto a = r.attributes();
        bool okC = false, okR = false;
        const int col = a.value("column").toInt(&okC);
        const int row = a.value("row").toInt(&okR);
        if (okC && okR && a.hasAttribute("text") && read.InRange(col, row))
          read.SetCell(col, row, a.value("text").toString().toStdString());
      }
      // Skips the element with its children and end tag, so unknown elements never reach the
      // end-tag branch and never change depthOk.
      r.skipCurrentElement();
    } else if (r.isEndElement()) {
      // Steps back out of cells, content or grid. Depth 1 stays, so a later CONFIG is skipped as
      // unknown.
      if (depthOk > 1) --depthOk;
    }
  }
  // Empty or non-XML text yields no start element.
  if (!rootSeen) return false;
  // A file cut short (a full disk, a power cut under an older writer) still
  // holds whole cells before the damage: each was read complete, and what
  // the session needs of them is checked value by value.
  if (whole) *whole = !r.hasError();
  grid = std::move(read);
  return true;
}

bool SaveSessionFile(const cnc::TGridTable& grid, const std::string& fileName, std::string* error) {
  return cnc::WriteFileAtomically(fileName, SessionGridToXml(grid), error);
}

// An unreadable file returns false with the grid untouched.
bool LoadSessionFile(cnc::TGridTable& grid, const std::string& fileName, bool* whole) {
  if (whole) *whole = false;
  const auto text = cnc::ReadWholeFile(fileName);
  return text && SessionGridFromXml(*text, grid, whole);
}

}  // namespace cncctl
