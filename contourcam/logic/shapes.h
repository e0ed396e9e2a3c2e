// The shape list: a program written by the editor is its header followed by
// shape blocks, each opened by "(* Shape # n)", its compensation line and its
// start move. Blocks are found by searching the text, never by an index kept
// elsewhere, so this works on any program the editor wrote, opened or not.
//
// Rows run in reverse program order: row 0 is the last (open) block, the
// last row the first shape. A block runs from its header up to the next
// header; recognition is by case-sensitive substrings ("(* S" header, "G4"
// compensation, "G0" start move, "G1 Z" plunge, "M5" at header + 3 a tool
// change).
#pragma once

#include "camdoc.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cam {

using TLines = std::vector<std::string>;

int32_t FindShapeHeader(const TLines& program, int32_t i);
int32_t FindLastLine(const TLines& program, const std::string& text);
int32_t FindLineForward(const TLines& program, const std::string& text, int32_t i);

// The largest N of the program's "(* Shape # N)" headers, 0 for none: the
// number after which the next block is numbered, so that no two blocks
// share one.
int32_t LastShapeNumber(const TLines& program);
// Rebuilds ShapeHeaderLines and ShapeCount; returns the rows' texts.
std::vector<std::string> RebuildShapeList(TCamDoc& doc);
// The lines of row k's block (none for a row outside the list).
TLines ShapeLines(const TCamDoc& doc, int32_t k);
// Deletes row k's block; never the open block (row 0).
TChanges DeleteShape(TCamDoc& doc, int32_t k);
// Swaps row k's block with the one after it in the program (k > 1).
TChanges MoveShapeLater(TCamDoc& doc, int32_t k);
// Swaps row k's block with the one before it (0 < k < last row).
TChanges MoveShapeEarlier(TCamDoc& doc, int32_t k);
// The compensation line of the last block, or of row k's block. The
// routines that return TChanges record their change (Touch); the two that
// do not leave that to their caller.
void SetLastShapeCompensation(TCamDoc& doc, int32_t code);
TChanges SetShapeCompensation(TCamDoc& doc, int32_t k, int32_t code);
// The start move of the last block; appended when the program has no block.
void SetShapeStartMove(TCamDoc& doc, const std::string& line);
// Row k's compensation line, start move and first-pass contour (k > 0).
TLines ExtractShapeContour(const TCamDoc& doc, int32_t k);
// "Morv" in line 0: the program is one the shape list understands.
bool IsEditorProgram(const TCamDoc& doc);
// Re-cuts row k from `extract` (its ExtractShapeContour) with the document's
// parameters; a tool-change block and the open block are left alone.
// Returns the refusal message when the passes cannot be written.
TEdit RecutShape(TCamDoc& doc, int32_t k, const TLines& extract);

}  // namespace cam
