/*
 * Finds the corpus folders from the compile-time source directory and the environment, lists their
 * program files in a fixed order, and reads files as lines. Filesystem calls use error_code
 * overloads, so a missing or unreadable folder gives nullopt or an empty list instead of throwing.
 */
#include "corpus_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#ifndef CNC_SOURCE_DIR
#error "core_testing needs CNC_SOURCE_DIR"
#endif

namespace cnc::testing {

namespace fs = std::filesystem;

fs::path CheckedInCorpusDir() { return fs::path(CNC_SOURCE_DIR) / "core" / "testdata" / "corpus"; }

std::optional<fs::path> SharedCorpusDir() {
  fs::path dir;
  // A set but empty variable counts as unset.
  if (const char* env = std::getenv("CNC_GCODE_CORPUS"); env != nullptr && *env != '\0') {
    dir = env;
  } else {
    dir = fs::path(CNC_SOURCE_DIR) / ".." / "shared" / "gcode-corpus";
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  return dir;
}

std::vector<fs::path> ProgramsIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // On an error the iterator starts at its end, so the loop yields nothing.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const auto ext = e.path().extension();
    if (ext == ".ngc" || ext == ".gcode" || ext == ".nc") files.push_back(e.path());
  }
  // Directory order is unspecified; sorting keeps runs in the same order.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the CR, which is stripped here, so CR LF and LF files give the same lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace cnc::testing
