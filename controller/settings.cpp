/*
 * Each load, save and apply here returns false without using its argument.
 */
#include "settings.h"

namespace cncctl {

bool LoadTable(QTableWidget*) { return false; }
bool SaveTable(QTableWidget*) { return false; }
bool LoadTableReserve(QTableWidget*) { return false; }
bool SaveTableReserve(QTableWidget*) { return false; }
bool ApplySettings(const TSetupControls&) { return false; }

}  // namespace cncctl
