// The interpreted program and the geometry that works on single blocks:
// cutter compensation (G41 left, G42 right of the direction of travel), the
// tangent directions of a block, the turn between two directions, and the
// routine that interprets and draws one line with its compensated copy.
//
// Contract: GUI thread only. The globals each routine touches are named on it.
#pragma once

#include "canvas.h"
#include "cncglobals.h"
#include "gcode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cnc {

// The interpreted program, one entry per listing line (the program group,
// cncglobals.h).
inline std::vector<TGCommand>& CmdArray = ProgramState.CmdArray;

// The block has any axis word (X, Y, Z, I, J or K).
inline bool IsFlagSet(const TGCommand& block) { return HasAxisWord(block); }
// The block has a Z word. (HasXYWord is in cncglobals.h.)
inline bool HasZWord(const TGCommand& block) { return (block.AxisFlags & (1u << kAxisZ)) != 0; }

// The block moved onto the cutter-centre path for its Comp (41 left, 42
// right), by the compensation radius of the profile: ToolRadius[T] of the
// block (controller) or the block's T / 200 (CAM editor, whose T is the tool
// diameter x 100). Only Start, Target
// and, for arcs, IJK move, and only in X and Y: the programmed depths stay.
// A block that is not compensated, or has no radius to offset by (a T
// outside the radius table, an arc without a centre), comes back unchanged.
// Reads ToolRadius and CoreProfile.
TGCommand OffsetSegment(const TGCommand& block);

// Fills Delta, StartAngle and EndAngle of a block with an axis word; a block
// without an X or Y word keeps its angles.
void SegmentAngles(TGCommand& block);

// sin(a - b), or exactly 0 below 0.001 in magnitude. With (new direction,
// old direction) it is negative for a right turn and positive for a left one.
double SinAngleDiff(double a, double b);

// The smallest index j > i below lines.size() whose CmdArray entry has an
// axis word and an X or Y word; -1 when there is none. Reads CmdArray.
int32_t FindNextXYBlock(int32_t i, const std::vector<std::string>& lines);

// Interprets one more program line into the pass's record (continuing from
// the previous target) and draws it with its compensated path. Controller:
// every block but G0 in its depth colour, the offset path in yellow. CAM
// editor: every block in `color` (0 for the depth colour), the offset path
// in green. Writes only record; reads what OffsetSegment and DrawSegment read.
void ParseAndDrawLine(TGCommand& record, std::string_view line, Canvas& canvas);
void ParseAndDrawLine(TGCommand& record, std::string_view line, Canvas& canvas, TColor color);

}  // namespace cnc
