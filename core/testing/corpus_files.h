// Where the real G-code programs used as test input live: a small set
// checked in beside the core's tests, and the full collection when the
// checkout sits beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cnc::testing {

// core/testdata/corpus of the source tree.
std::filesystem::path CheckedInCorpusDir();
// The full collection: $CNC_GCODE_CORPUS, else shared/gcode-corpus beside
// the checkout; nullopt when neither is a folder.
std::optional<std::filesystem::path> SharedCorpusDir();
// The .ngc, .gcode and .nc files of a folder, sorted.
std::vector<std::filesystem::path> ProgramsIn(const std::filesystem::path& dir);
// The lines of a file without their line ends (CR LF or LF).
std::vector<std::string> ReadLines(const std::filesystem::path& path);

}  // namespace cnc::testing
