// The reference buttons of the Joystick tab: what each one writes into the
// machine table sgUst (columns 1, 2, 3 are X, Y, Z) before the window saves
// the table and applies it.
//
// Every cell holds table millimetres. Setting the work zero moves the zero
// of that space to the current position, so everything the table stores
// in it shifts by the position: the limits, the FIX points (in X and Y
// only) and the saved position. The shift is taken from the table's own
// cells, never from Ust: the loader widens Ust's Z limits in memory for the
// program it loaded, and shifting those would write the widening into the
// files for good. A cell that is no number is left as it is; the apply
// that follows reports it.
//
// A table maximum below its minimum is refused with a message and leaves
// the grid untouched: the next start would draw and fit the table on a
// negative span. Equal limits pass.
//
// Contract: GUI thread only. Messages go to the core's ShowMessage hook.
// SetFixPoint also writes FixPoints; nothing else here touches a global.
#pragma once

#include "cncglobals.h"
#include "commonfuncs.h"

namespace cncctl {

// Work zero in X and Y at cur: row 11 := (0, 0, cur.Z); the X and Y limits
// and the X and Y of the four FIX points less cur.X, cur.Y.
void SetWorkZeroXY(cnc::TGridTable& sgUst, const cnc::TPosition& cur);
// Work zero in Z at cur: row 11 := (cur.X, cur.Y, 0); the Z limits less
// cur.Z.
void SetWorkZeroZ(cnc::TGridTable& sgUst, const cnc::TPosition& cur);

// Whether `valueMm` in limit cell (axis, row) keeps the table's maximum at
// or above its minimum; a message and false when it does not. Axis 1..3,
// row 1 (maximum) or 2 (minimum). The other side's cell is not compared
// when it is no number.
bool LimitKeepsOrder(const cnc::TGridTable& sgUst, int axis, int row, double valueMm);

// A corner of the table in X and Y at cur (row 1 the maximum, 2 the
// minimum), and cur's X and Y into row 11. False after the message when
// either axis would put the maximum below the minimum (nothing written).
bool SetTableCornerXY(cnc::TGridTable& sgUst, int row, const cnc::TPosition& cur);
// One limit cell := valueMm (three decimals), row 11 untouched. False after
// the message when the order would break (nothing written).
bool SetTableLimitCell(cnc::TGridTable& sgUst, int axis, int row, double valueMm);

// FIX point k (0..3; any other k does nothing) at cur: FixPoints[k] := cur, its row 7 + k gets cur's
// X and Y (its Z cell stays), and row 11 := cur.
void SetFixPoint(cnc::TGridTable& sgUst, int k, const cnc::TPosition& cur);

}  // namespace cncctl
