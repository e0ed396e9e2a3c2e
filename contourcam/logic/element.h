// The element writer: one piece of geometry (a move, a cut, an arc, a
// rectangle, a rounded rectangle, a circle or a drill point) into its G-code
// lines, and the number and line forms every writer of the editor shares.
//
// Numbers: X, Y and Z words use the plain form (numtext::FormatPlain: up to 15
// significant digits, never an exponent, which the controller cannot read);
// I and J words have exactly three decimals.
#pragma once

#include "cncglobals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cam {

// Element kinds.
enum TElementKind : int32_t {
  kRapid = 0, kLine = 1, kArcCw = 2, kArcCcw = 3, kRectangle = 4, kRoundedRectangle = 5,
  kCircle = 6, kDrillPoint = 7,
};

// The number form of X, Y, Z words (and of the relative copy's I and J).
std::string Num(double v);
// Exactly three decimals; a value that rounds to zero carries no sign.
std::string FormatFixed3(double v);
// 1 for x >= 0 (zero included), -1 otherwise.
int32_t SignPlusMinus(double x);
// "G" + motion + " X" + x + " Y" + y, and for motion above 1 " I" + i + " J" + j
// in three decimals.
std::string FormatMoveLine(int32_t motion, double x, double y, double i = 0.0, double j = 0.0);

// Replaces `lines` with the element's lines: kind, start point, target point
// and ijk (the arc centre offset for arcs, the radius in X for rounded
// rectangles and circles). `compMode` (40, 41, 42) sets a circle's direction:
// counter-clockwise only under G41. A kind outside 0..7 leaves `lines` empty.
void ElementToGcode(int32_t kind, std::vector<std::string>& lines, cnc::TPosition start,
                    cnc::TPosition target, cnc::TPosition ijk, int32_t compMode);

}  // namespace cam
