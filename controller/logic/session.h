// The session file: which program was loaded, where an interrupted job
// stopped and started, the Z sensor's height, the window size, the feed
// override and the reminder setting, kept from one start of the controller
// to the next. They live in the session grid (4 columns x 12 rows of text,
// [column, row]) and go to disk as the grid's XML file: every non-empty cell
// with its column and row.
//
// Contract: plain functions over the core's grid; any thread, but the
// window calls them on the GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cncglobals.h"
#include "commonfuncs.h"

namespace cncctl {

inline constexpr int32_t kStateCols = 4;
inline constexpr int32_t kStateRows = 12;
inline constexpr char kStateFileName[] = "state.sg";

// The grid with its title cells, as a first start has it.
cnc::TGridTable NewSessionGrid();

// Cell accessors: they touch only the grid; the file changes at exit.
void SetStateFileName(cnc::TGridTable& grid, const std::string& text);
std::string GetStateFileName(const cnc::TGridTable& grid);
void SetStateStopLine(cnc::TGridTable& grid, const std::string& text);
std::string GetStateStopLine(const cnc::TGridTable& grid);
void SetStateZSensor(cnc::TGridTable& grid, const std::string& text);
std::string GetStateZSensor(const cnc::TGridTable& grid);

// What the exit writes into the grid besides the accessors' cells.
struct TSessionSave {
  int32_t StopLine = 0;
  cnc::TPosition StopPoint;
  cnc::TPosition StartPoint;
  // The window's size; nullopt keeps the cells (the window is not in its
  // normal state, or its size is not known).
  std::optional<std::pair<int32_t, int32_t>> WidthHeight;
  bool ReminderOff = false;  // chbspon checked
  int32_t Fors = 100;        // feed override, percent
};
void FillSessionGrid(cnc::TGridTable& grid, const TSessionSave& values);

// What a start takes back from the grid. Each value is read on its own: a
// cell that does not convert leaves only its own value out (a point needs
// all three of its cells).
struct TSessionRead {
  int32_t Width = 800;
  int32_t Height = 600;
  std::optional<cnc::TPosition> StopPoint;
  std::optional<cnc::TPosition> StartPoint;
  std::optional<int32_t> Fors;
  bool ReminderOff = false;
};
TSessionRead ReadSessionGrid(const cnc::TGridTable& grid);

// The grid as the file's bytes, and back. Reading fails (false, the grid
// untouched) on text that is not a grid file at all; a file damaged after
// its start (cut short) gives every cell read before the damage, with
// *whole false. Cells outside the grid or without a column, row or text are
// ignored.
std::string SessionGridToXml(const cnc::TGridTable& grid);
bool SessionGridFromXml(const std::string& xml, cnc::TGridTable& grid, bool* whole = nullptr);

// The file: written through a temporary file renamed over the old one
// (false with *error, the old file kept); read as SessionGridFromXml reads.
bool SaveSessionFile(const cnc::TGridTable& grid, const std::string& fileName, std::string* error);
bool LoadSessionFile(cnc::TGridTable& grid, const std::string& fileName, bool* whole = nullptr);

}  // namespace cncctl
