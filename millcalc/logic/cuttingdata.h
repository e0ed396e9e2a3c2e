// The reference table of starting cutting data that millcalc shows behind
// its table panel: cutting speed V (m/min, from-to) and feed per tooth fz
// (mm) of carbide end mills for a few common materials and six classes of
// cutter diameter. The rows are compiled in from data/cutting-data.csv
// (its sources are in data/SOURCES.md beside it), so the program always
// has them. Numbers are kept as the texts the table writes, "." included.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace millcalc {

inline constexpr std::size_t kDiameterClassCount = 6;

struct TCuttingRow {
  const char* MaterialRu;
  const char* MaterialEn;
  const char* VMinMMin;
  const char* VMaxMMin;
  // Feed per tooth in mm, one per diameter class in the order of
  // DiameterClasses().
  std::array<const char*, kDiameterClassCount> FzMm;
};

// The diameter classes in mm as printed ("0.5", "1–2", ...).
std::span<const char* const> DiameterClasses();
std::span<const TCuttingRow> CuttingData();

}  // namespace millcalc
