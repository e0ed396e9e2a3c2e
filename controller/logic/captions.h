// Texts the operator may change without a new program (the grid titles in
// the title files) and the display of positions in the position grids, on
// the core's plain grids (the window converts its tables).
//
// Contract: GUI thread only. WritePosToGrid reads DisplayDigits.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "cncglobals.h"
#include "commonfuncs.h"

namespace cncctl {

// The lines of a plain text file (UTF-8; LF, CRLF or CR line ends; a last
// line end adds no empty line); nullopt when the file cannot be read.
std::optional<QStringList> ReadTextLines(const QString& path);

// The text a saved list of lines makes: every line ended by LF, so that
// ReadTextLines gives the same lines back.
QByteArray LinesToText(const QStringList& lines);

// Line k goes to cell k from 0 on; lines beyond the grid are ignored, cells
// without a line become empty.
void LinesToColumn(cnc::TGridTable& grid, int col, const QStringList& lines);
void LinesToRow(cnc::TGridTable& grid, int row, const QStringList& lines);

// Cells [column, 1..3] := X, Y, Z with DisplayDigits decimals.
void WritePosToGrid(cnc::TGridTable& grid, int column, const cnc::TPosition& pos);
// Columns 1, 2, 3 := the block's start, target and delta.
void WriteBlockToGrid(cnc::TGridTable& grid, const cnc::TGCommand& block);

}  // namespace cncctl
