// The four setup tables of the Setup tab: their column files in ust/ and
// ust/reserve/, the check of their cells and the settings record they fill.
//
// Files: column c >= 1 of a grid is UstDir + name + "." + c, one line per
// grid row from row 0 (the title row) on, each ended by a line feed; the
// row titles (column 0) are UstDir + name + "R.0" and are only read. The
// reserve copies are the same column files under UstDir + "reserve/". The
// grid's name is its objectName().
//
// Contract: GUI thread only. The grids are the editable state, the column
// files the stored state, Ust and the planner tables the state in force.
// Every message goes to the core's ShowMessage hook. The window converts
// its table widgets to these grids and back (qtadapters/gridadapter).
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

#include "cncglobals.h"
#include "commonfuncs.h"

namespace cncctl {

// The four tables of the Setup tab, at the sizes the tab shows them
// (title row and column included).
struct TSetupGrids {
  cnc::TGridTable sgUst{4, 12};
  cnc::TGridTable sgSpindel{3, 4};
  cnc::TGridTable sgSignals{2, 13};
  cnc::TGridTable sgInput{2, 8};
};

// What an apply hands back for the window's controls.
struct TAppliedControls {
  // udSP, the spindle speed of the Joystick tab: its range, and its value
  // set to the minimum.
  int32_t SpindleMinRpm = 0;
  int32_t SpindleMaxRpm = 0;
  // tbSpeed, the jog speed slider: its maximum (mm/s).
  int32_t JogSpeedMax = 0;
};

// Rows of the machine table sgUst (columns 1, 2, 3 are X, Y, Z).
inline constexpr int kRowTableMax = 1;
inline constexpr int kRowTableMin = 2;
inline constexpr int kRowStepsPerMm = 3;
inline constexpr int kRowMaxFeed = 4;
inline constexpr int kRowAccel = 5;
inline constexpr int kRowBacklash = 6;
inline constexpr int kRowFirstFix = 7;  // FIX points 1..4 in rows 7..10
inline constexpr int kRowSavedPos = 11;

// The bit of the board's input byte that each row 1..7 of sgInput sets.
inline constexpr std::array<int, 7> kInputBitOfRow = {7, 6, 5, 4, 1, 0, 2};

// UstDir + "reserve/".
QString ReserveDir();
// The file of column `col` of the grid named `gridName` in UstDir: the
// title file for column 0, the column file otherwise. The grids are named
// as the members of TSetupGrids.
QString TableFileName(const QString& gridName, int col);
// The reserve copy of column `col` >= 1.
QString ReserveFileName(const QString& gridName, int col);

// LoadTable reads the row titles, then columns 1 to ColCount - 1 from UstDir;
// LoadTableReserve reads columns 1 to ColCount - 1 from the reserve folder.
// Every file is read before the grid is touched: a missing or unreadable
// file, or a column file with fewer lines than the grid has rows, is
// reported with its name and leaves the whole grid as it was; false then.
// A short title file only leaves the later titles empty.
bool LoadTable(cnc::TGridTable& grid, const QString& gridName);
bool LoadTableReserve(cnc::TGridTable& grid, const QString& gridName);
// Write columns 1 to ColCount - 1, each through a temporary file renamed
// over the old one; the reserve folder is created when missing. The first
// failure is reported with the file's name and ends the save (the files
// written before it stay written); false then.
bool SaveTable(const cnc::TGridTable& grid, const QString& gridName);
// The same for a caller that reports every file it could not save at once
// (the exit): no message; the failing column file and those after it are
// appended to `unsaved`.
bool SaveTable(const cnc::TGridTable& grid, const QString& gridName, QStringList& unsaved);
bool SaveTableReserve(const cnc::TGridTable& grid, const QString& gridName);

// Checks the grids and fills Ust, FixPoints, the planner tables, TickUs and
// the idle input byte of StatusBlock; hands back what udSP and tbSpeed
// take. nullopt when the settings were not applied (the controls keep
// theirs): a zero or negative steps-per-mm or maximum feed (nothing is
// changed then), or a rejected spindle table (the machine table, the
// polarities and the spindle values read before the bad one are in force,
// the rest keeps its previous values). Normalises the polarity cells to
// "0"/"1" and writes a lowered maximum feed back into its cell.
std::optional<TAppliedControls> ApplySettings(TSetupGrids& grids);

// Row 11 of the machine table := pos with three decimals.
void WriteSavedPos(cnc::TGridTable& sgUst, const cnc::TPosition& pos);
// The saved position in row 11 of sgUst (an empty cell reads 0); nullopt
// when a cell of it is not a number.
std::optional<cnc::TPosition> ReadSavedPos(const cnc::TGridTable& sgUst);

// One table limit from a position: cell (axis, row) of sgUst := pos on that
// axis (three decimals), the table saved, and Ust's maximum (row 1) or
// minimum (row 2) of that axis set directly, without a full apply. Axis 1..3
// is X, Y, Z. A failed save (its message shown) or a maximum below the
// minimum (refused with a message): false, and neither the grid nor Ust is
// changed.
bool SetTableLimit(cnc::TGridTable& sgUst, int axis, int row, const cnc::TPosition& pos);

// ---- Setup-tab buttons ----------------------------------------------------------

// Apply: applies; when that succeeds saves the polarity and spindle tables,
// writes CurPos into row 11 of sgUst and saves it, applies again and sends
// the settings to the board. False when the apply was refused or a save
// failed (nothing after the failure happens). `applied` is what the last
// apply that went through hands back (nullopt when the first was refused).
bool ApplyAndSaveTables(TSetupGrids& grids, std::optional<TAppliedControls>& applied);
// Cancel: reloads sgUst, sgSignals, sgSpindel, sgInput from their files;
// Ust keeps the applied values. Stops at the first grid that fails.
bool ReloadTables(TSetupGrids& grids);
// Reserve copies of sgSignals, sgInput, sgSpindel, sgUst, in that order;
// restoring fills the grids only (Apply puts them in force and into the
// working files). Both stop at the first grid that fails.
bool SaveReserveTables(const TSetupGrids& grids);
bool LoadReserveTables(TSetupGrids& grids);

// The help text for the cell (col, row) of a setup grid that is about to be
// selected; empty where the cell has none.
QString SetupHint(const QString& gridName, int col, int row);

}  // namespace cncctl
