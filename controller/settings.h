// The four setup tables of the Setup tab: their column files in ust/ and
// ust/reserve/, the check of their cells and the settings record they fill.
//
// Contract: GUI thread only. The grids are the editable state, the column
// files the stored state, Ust and the planner tables the state in force.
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

// Column files of a grid named by its objectName() in UstDir (or its
// reserve folder). False, after a message naming the file, when a file is
// missing, unreadable or cannot be written.
bool LoadTable(QTableWidget* grid);
bool SaveTable(QTableWidget* grid);
bool LoadTableReserve(QTableWidget* grid);
bool SaveTableReserve(QTableWidget* grid);

// Checks the grids and fills Ust and the derived values; false when the
// settings were not applied.
bool ApplySettings(const TSetupControls& controls);

}  // namespace cncctl
