/*
 * Writes what the reference buttons set into the machine table grid, each number as text with
 * three decimals. The work-zero functions subtract the current position from stored cells through
 * ShiftCell, which leaves any cell that is no number unchanged. The limit setters ask
 * LimitKeepsOrder first, which compares against the opposite limit cell and writes nothing on
 * refusal.
 */
#include "refpoints.h"

#include <optional>
#include <string>

#include "ctltexts.h"
#include "numtext.h"
#include "settings.h"

namespace cncctl {

namespace {

std::string Mm(double v) { return numtext::FormatFixed(v, 3); }

// A cell as the apply reads it: empty is 0; nullopt when it is no number.
std::optional<double> CellMm(const cnc::TGridTable& g, int col, int row) {
  const std::string& text = g.Cell(col, row);
  // An empty cell parses as "0", so shifting it by 2 gives "-2.000".
  return numtext::ParseFloat(text.empty() ? std::string("0") : text);
}

void ShiftCell(cnc::TGridTable& g, int col, int row, double byMm) {
  if (const std::optional<double> v = CellMm(g, col, row)) g.SetCell(col, row, Mm(*v - byMm));
}

}  // namespace

void SetWorkZeroXY(cnc::TGridTable& g, const cnc::TPosition& cur) {
  g.SetCell(1, kRowSavedPos, "0");
  g.SetCell(2, kRowSavedPos, "0");
  g.SetCell(3, kRowSavedPos, Mm(cur.Z));
  // Covers the maximum and minimum rows; e.g. X max 290 less cur.X 100 becomes 190.000.
  for (int row = kRowTableMax; row <= kRowTableMin; ++row) {
    ShiftCell(g, 1, row, cur.X);
    ShiftCell(g, 2, row, cur.Y);
  }
  // FIX rows shift only in X and Y; their Z cells stay.
  for (int i = 0; i < static_cast<int>(cnc::FixPoints.size()); ++i) {
    ShiftCell(g, 1, kRowFirstFix + i, cur.X);
    ShiftCell(g, 2, kRowFirstFix + i, cur.Y);
  }
}

void SetWorkZeroZ(cnc::TGridTable& g, const cnc::TPosition& cur) {
  g.SetCell(1, kRowSavedPos, Mm(cur.X));
  g.SetCell(2, kRowSavedPos, Mm(cur.Y));
  g.SetCell(3, kRowSavedPos, "0");
  // Only the Z limits shift; e.g. max 60 with cur.Z -3 becomes 63.000.
  ShiftCell(g, 3, kRowTableMin, cur.Z);
  ShiftCell(g, 3, kRowTableMax, cur.Z);
}

bool LimitKeepsOrder(const cnc::TGridTable& g, int axis, int row, double valueMm) {
  const int otherRow = row == kRowTableMax ? kRowTableMin : kRowTableMax;
  const std::optional<double> other = CellMm(g, axis, otherRow);
  if (!other) return true;  // no number: the apply reports the cell
  // The new value takes its row's side; e.g. X max -10.001 against min -10 is refused, while
  // exactly -10 passes.
  const double maxMm = row == kRowTableMax ? valueMm : *other;
  const double minMm = row == kRowTableMax ? *other : valueMm;
  if (!(maxMm < minMm)) return true;
  const std::string letter(1, cnc::kAxisLetters[axis - 1]);
  cnc::Hooks.ShowMessage(std::string(texts::kLimitOrderHead) + letter + texts::kLimitOrderMid + letter +
                         texts::kLimitOrderTail);
  return false;
}

bool SetTableCornerXY(cnc::TGridTable& g, int row, const cnc::TPosition& cur) {
  // Both axes are checked before any write, so a Y refusal leaves X unwritten too.
  if (!LimitKeepsOrder(g, 1, row, cur.X) || !LimitKeepsOrder(g, 2, row, cur.Y)) return false;
  g.SetCell(1, row, Mm(cur.X));
  g.SetCell(2, row, Mm(cur.Y));
  g.SetCell(1, kRowSavedPos, Mm(cur.X));
  g.SetCell(2, kRowSavedPos, Mm(cur.Y));
  return true;
}

bool SetTableLimitCell(cnc::TGridTable& g, int axis, int row, double valueMm) {
  if (!LimitKeepsOrder(g, axis, row, valueMm)) return false;
  g.SetCell(axis, row, Mm(valueMm));
  return true;
}

void SetFixPoint(cnc::TGridTable& g, int k, const cnc::TPosition& cur) {
  // An out-of-range k returns before FixPoints or the grid is touched.
  if (k < 0 || k >= static_cast<int>(cnc::FixPoints.size())) return;
  cnc::FixPoints[static_cast<size_t>(k)] = cur;
  g.SetCell(1, kRowFirstFix + k, Mm(cur.X));
  g.SetCell(2, kRowFirstFix + k, Mm(cur.Y));
  WriteSavedPos(g, cur);
}

}  // namespace cncctl
