// Loads arbitrary bytes as a grid text file into a spindle-model-sized grid.
// Loading must never change the grid's size, must agree with loading the same
// text from memory, and what it loads must survive a save-and-load cycle.
#include "commonfuncs.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kCols = 6;   // a spindle model: 6 columns of 21 rows
constexpr int32_t kRows = 21;

void Check(bool ok) {
  if (!ok) std::abort();
}

const std::string& ScratchFile() {
  static const std::string path = [] {
    char name[] = "/tmp/gridfile_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

cnc::TGridTable FilledGrid() {
  cnc::TGridTable grid(kCols, kRows);
  for (int32_t c = 0; c < kCols; ++c) {
    for (int32_t r = 0; r < kRows; ++r) grid.SetCell(c, r, "c" + std::to_string(c * kRows + r));
  }
  return grid;
}

bool SameCells(const cnc::TGridTable& a, const cnc::TGridTable& b) {
  if (a.ColCount() != b.ColCount() || a.RowCount() != b.RowCount()) return false;
  for (int32_t c = 0; c < a.ColCount(); ++c) {
    for (int32_t r = 0; r < a.RowCount(); ++r) {
      if (a.Cell(c, r) != b.Cell(c, r)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string& path = ScratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  cnc::TGridTable fromFile = FilledGrid();
  cnc::LoadGridFromFile(fromFile, path);
  Check(fromFile.ColCount() == kCols && fromFile.RowCount() == kRows);

  cnc::TGridTable fromText = FilledGrid();
  cnc::LoadGridFromText(fromText, text);
  Check(SameCells(fromFile, fromText));

  // Loaded cells are single lines, so the saved text reads back the same.
  cnc::TGridTable again(kCols, kRows);
  cnc::LoadGridFromText(again, cnc::GridToText(fromFile));
  Check(SameCells(fromFile, again));
  return 0;
}
