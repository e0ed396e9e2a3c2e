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
// Every message goes through qtcommon's ShowMessage.
#pragma once

#include <QString>

class QSlider;
class QSpinBox;
class QTableWidget;

namespace cncctl {

// The controls the apply reads and adjusts.
struct TSetupControls {
  QTableWidget* sgUst = nullptr;
  QTableWidget* sgSpindel = nullptr;
  QTableWidget* sgSignals = nullptr;
  QTableWidget* sgInput = nullptr;
  QSpinBox* udSP = nullptr;     // spindle speed of the Joystick tab
  QSlider* tbSpeed = nullptr;   // jog speed slider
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

// UstDir + "reserve/".
QString ReserveDir();
// The file of column `col` of the grid named `gridName` in UstDir: the
// title file for column 0, the column file otherwise.
QString TableFileName(const QString& gridName, int col);
// The reserve copy of column `col` >= 1.
QString ReserveFileName(const QString& gridName, int col);

// LoadTable reads the row titles, then columns 1 to ColCount - 1 from UstDir;
// LoadTableReserve reads columns 1 to ColCount - 1 from the reserve folder.
// Every file is read before the grid is touched: a missing or unreadable
// file, or a column file with fewer lines than the grid has rows, is
// reported with its name and leaves the whole grid as it was; false then.
// A short title file only leaves the later titles empty.
bool LoadTable(QTableWidget* grid);
bool LoadTableReserve(QTableWidget* grid);
// Write columns 1 to ColCount - 1, each through a temporary file renamed
// over the old one; the reserve folder is created when missing. The first
// failure is reported with the file's name and ends the save (the files
// written before it stay written); false then.
bool SaveTable(QTableWidget* grid);
bool SaveTableReserve(QTableWidget* grid);

// Checks the grids and fills Ust, FixPoints, the planner tables, TickUs, the
// idle input byte of StatusBlock, udSP and tbSpeed. False when the settings
// were not applied: a zero or negative steps-per-mm or maximum feed (nothing
// is changed then), or a rejected spindle table (the machine table, the
// polarities and the spindle values read before the bad one are in force,
// the rest keeps its previous values). Normalises the polarity cells to
// "0"/"1" and writes a lowered maximum feed back into its cell.
bool ApplySettings(const TSetupControls& controls);

// ---- Setup-tab buttons ----------------------------------------------------------

// Apply: applies; when that succeeds saves the polarity and spindle tables,
// writes CurPos into row 11 of sgUst and saves it, applies again and sends
// the settings to the board. False when the apply was refused or a save
// failed (nothing after the failure happens).
bool ApplyAndSaveTables(const TSetupControls& controls);
// Cancel: reloads sgUst, sgSignals, sgSpindel, sgInput from their files;
// Ust keeps the applied values. Stops at the first grid that fails.
bool ReloadTables(const TSetupControls& controls);
// Reserve copies of sgSignals, sgInput, sgSpindel, sgUst, in that order;
// restoring fills the grids only (Apply puts them in force and into the
// working files). Both stop at the first grid that fails.
bool SaveReserveTables(const TSetupControls& controls);
bool LoadReserveTables(const TSetupControls& controls);

// The help text for the cell (col, row) of a setup grid that is about to be
// selected; empty where the cell has none.
QString SetupHint(const QTableWidget* grid, int col, int row);

}  // namespace cncctl
