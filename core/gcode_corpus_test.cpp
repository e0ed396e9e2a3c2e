// Real programs that no one here wrote, interpreted line by line as the run
// does: whatever their dialect, every line must give a word count or -1 and
// leave a sane block behind.
#include "gcode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace cnc::gcode_corpus_test {
namespace {

namespace fs = std::filesystem;

struct FileResult {
  int lines = 0;
  int failed = 0;  // lines that returned -1
  int moves = 0;   // lines that ended with a motion code 0..3
};

bool IsFinite(const TPosition& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
}

// Checks every block as it is produced; the first broken invariant stops the
// file with a message naming the line.
FileResult InterpretFile(const fs::path& path, TCoreProfile profile) {
  ResetCoreGlobals();
  CoreProfile = profile;
  TInterpreter interp(TPosition{});
  FileResult res;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::string line;
  while (std::getline(in, line)) {
    ++res.lines;
    const int32_t r = interp.NextLine(line);
    const TGCommand& c = interp.Record();
    const std::string where = path.filename().string() + ":" + std::to_string(res.lines);
    EXPECT_GE(r, -1) << where;
    EXPECT_EQ(c.AxisFlags & 0xE0, 0) << where;
    EXPECT_EQ(c.WordFlags & 0x40, 0) << where;
    EXPECT_TRUE(IsFinite(c.Target) && IsFinite(c.IJK) && IsFinite(c.Delta)) << where;
    EXPECT_LE(c.ModalMotion, 3) << where;
    if (r == -1) {
      ++res.failed;
    } else if (c.AxisFlags != 0) {
      EXPECT_EQ(c.Motion, c.ModalMotion) << where;
      ++res.moves;
    } else {
      EXPECT_EQ(c.Motion, kNoMotion) << where;
    }
    if (::testing::Test::HasFailure()) break;
  }
  return res;
}

std::vector<fs::path> ProgramsIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const auto ext = e.path().extension();
    if (ext == ".ngc" || ext == ".gcode" || ext == ".nc") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(GcodeCorpus, CheckedInProgramsInterpretSanely) {
  const fs::path dir = fs::path(CNC_SOURCE_DIR) / "core" / "testdata" / "corpus";
  // Pinned per file (controller profile): how many lines fail to read. These
  // are lines of other dialects (parameters, expressions, '+' signs), and a
  // change here means the number reader accepts or rejects differently.
  const std::map<std::string, FileResult> expected = {
      {"cncjs-full-circle-without-xyz.gcode", {18, 0, 18}},
      {"cncjs-helical-thread-milling.gcode", {16, 0, 12}},
      {"lcnc-ncfiles-arcspiral.ngc", {1008, 0, 0}},  // lower case throughout
      {"lcnc-ncfiles-mmount.ngc", {335, 22, 166}},  // F#101 and the like
      {"lcnc-ncfiles-tort.ngc", {282, 0, 268}},
      {"lcnc-tp-Cereal.ngc", {2271, 0, 2253}},      // CRLF line ends
  };
  const auto files = ProgramsIn(dir);
  ASSERT_GE(files.size(), 5u);
  for (const auto& f : files) {
    for (const auto profile : {cpController, cpCamEditor}) {
      const FileResult r = InterpretFile(f, profile);
      EXPECT_GT(r.lines, 0) << f;
      const auto it = expected.find(f.filename().string());
      if (it != expected.end()) {
        EXPECT_EQ(r.lines, it->second.lines) << f;
        EXPECT_EQ(r.failed, it->second.failed) << f;
        EXPECT_EQ(r.moves, it->second.moves) << f;
      }
    }
  }
}

// The full collection, when this checkout sits beside it.
TEST(GcodeCorpus, SharedCollectionInterpretsSanely) {
  fs::path dir;
  if (const char* env = std::getenv("CNC_GCODE_CORPUS")) {
    dir = env;
  } else {
    dir = fs::path(CNC_SOURCE_DIR) / ".." / "shared" / "gcode-corpus";
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) GTEST_SKIP() << "no corpus at " << dir;
  const auto files = ProgramsIn(dir);
  for (const auto& f : files) {
    const FileResult r = InterpretFile(f, cpController);
    EXPECT_GT(r.lines, 0) << f;
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace cnc::gcode_corpus_test
