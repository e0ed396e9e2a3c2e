// Line splitting of program files as they come from different systems.
#include "atomicfile.h"
#include "loader.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

// Calls SplitProgramLines on the raw bytes of a whole file.
std::vector<std::string> Split(const std::string& bytes) { return cncctl::SplitProgramLines(bytes); }

TEST(ProgramLines, SplitsAtEveryKindOfLineEnd) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string bytes;
    V lines;
  };
  // CR, LF and CR LF each end a line; LF followed by CR counts as two ends. A final line end adds
  // no empty line after it. Tabs, NUL and UTF-8 bytes stay as they are.
  const std::vector<Case> cases = {
      {"empty file", "", V{}},
      {"one line without an end", "G0 X1", V{"G0 X1"}},
      {"LF", "G0 X1\nG1 Y2\n", V{"G0 X1", "G1 Y2"}},
      {"CR LF", "G0 X1\r\nG1 Y2\r\n", V{"G0 X1", "G1 Y2"}},
      {"lone CR", "G0 X1\rG1 Y2\r", V{"G0 X1", "G1 Y2"}},
      {"mixed, last line open", "A\r\nB\rC\nD", V{"A", "B", "C", "D"}},
      {"empty lines are lines", "\n\r\n\rX\n\n", V{"", "", "", "X", ""}},
      {"LF CR is two ends", "A\n\rB", V{"A", "", "B"}},
      {"a lone line end", "\n", V{""}},
      {"CR at the very end", "A\r", V{"A"}},
      {"bytes kept as they are", std::string("G0\tX1 (\xD0\xBA)\0Z", 13), V{std::string("G0\tX1 (\xD0\xBA)\0Z", 13)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Split(c.bytes), c.lines);
  }
}

TEST(ProgramLines, FilesWithoutASizeAreReadWhole) {
  // Files of /proc report a size of 0 and are read on to their end.
  const auto bytes = cnc::ReadWholeFile("/proc/self/status");
  // ReadWholeFile must read on past a reported size of 0, or these checks on the length and the
  // ending newline would fail.
  ASSERT_TRUE(bytes.has_value());
  EXPECT_GT(bytes->size(), 100u);
  EXPECT_EQ(bytes->substr(0, 5), "Name:");
  EXPECT_EQ(bytes->back(), '\n');
}

}  // namespace
