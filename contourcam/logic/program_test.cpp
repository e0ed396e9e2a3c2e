#include "program.h"
#include "shapes.h"

#include "camtexts.h"
#include "element.h"
#include "gcode.h"
#include "numtext.h"

#include "camtest_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace cam {
namespace {

using testing::ExpectGolden;
using testing::Golden;
using testing::ReadFile;
using testing::Texts;

using testing::kStamp;

using ProgramText = testing::TCamFixture;

TEST_F(ProgramText, NewWritesTheFifteenHeaderLines) {
  TCamDoc doc;
  doc.LastFeed = 300;
  doc.Contour = {"G1 X5"};
  doc.Element = {"G1 X1"};
  doc.ElementKind = kCircle;
  StartProgram(doc, Texts("0", "1", "-3"), kStamp);
  EXPECT_EQ(doc.Program.size(), 15u);
  EXPECT_EQ(doc.ToolCode, 300);
  EXPECT_EQ(doc.CompMode, 40);
  EXPECT_EQ(doc.ShapeCount, 1);
  EXPECT_EQ(doc.LastFeed, 0);
  EXPECT_EQ(doc.ElementKind, kRapid);
  EXPECT_TRUE(doc.Contour.empty());
  EXPECT_TRUE(doc.Element.empty());
  EXPECT_NE(doc.Program[0].find(texts::kEditorMarker), std::string::npos);
  ExpectGolden(ProgramFileText(doc.Program), "header.nc");
}

// An opened program numbers its next shape after the largest header it
// holds, wherever the shapes were moved to; a program without headers
// starts at 1.
TEST(ShapeNumbering, NextShapeFollowsTheLargestHeader) {
  EXPECT_EQ(LastShapeNumber({"G90", "(* Shape # 1)", "(* Shape # 5)", "(* Shape # 3)", "G0 X1"}), 5);
  EXPECT_EQ(LastShapeNumber({"G90", "(* Shape # x)", "( * Shape # 9)"}), 0);
  TCamDoc doc;
  doc.ShapeCount = 1;
  doc.Contour = {"G1 X30 Y0"};
  ReplaceProgram(doc, {"(* Shape # 2)", "(* Shape # 7)"});
  EXPECT_EQ(doc.ShapeCount, 7);
  EXPECT_TRUE(doc.Contour.empty());
}

// The S and first Z lines keep the operator's text where the controller
// reads it as the same number (a fraction of a turn included), and the
// value otherwise.
TEST_F(ProgramText, HeaderCopiesOnlyTextsTheControllerReadsAlike) {
  struct Case { const char* rpm; const char* lift; const char* sLine; const char* zLine; };
  const Case cases[] = {
      {"6000", "15", "S6000", "G0 Z 15"},   {"06000", "3.50", "S06000", "G0 Z 3.50"},
      {"abc", "abc", "S6000", "G0 Z 15"},   {"1e4", "1e1", "S10000", "G0 Z 10"},
      {"+500", "+20", "S500", "G0 Z 20"},   {"6000.5", "-0", "S6000.5", "G0 Z -0"},
  };
  for (const auto& c : cases) {
    TParamTexts t = Texts("0", "1", "-3");
    t[kRpm] = c.rpm;
    t[kRapidLift] = c.lift;
    TCamDoc doc;
    StartProgram(doc, t, kStamp);
    EXPECT_EQ(doc.Program[9], c.sLine) << c.rpm;
    EXPECT_EQ(doc.Program[4], c.zLine) << c.lift;
  }
}

TEST_F(ProgramText, ToolChangeOpensTheNextShapeAtTheStartPoint) {
  TCamDoc doc;
  StartProgram(doc, Texts("0", "1", "-3"), kStamp);
  TParamTexts t = Texts("0", "1", "-3");
  t[kDiameter] = "3.175";
  t[kRpm] = "12000";
  doc.CompMode = 42;
  doc.CamStart = cnc::MakePos(12.5, -0.3 + 0.1 + 0.2, 15);
  AppendToolChange(doc, t);
  EXPECT_EQ(doc.ShapeCount, 2);
  EXPECT_EQ(doc.ToolCode, 318);
  EXPECT_EQ(doc.Params.CutterDiameter, 3.175);
  ExpectGolden(ProgramFileText(doc.Program), "toolchange.nc");
}

// Every element kind appended to a program, as the contour writers carry
// them, saved with the trailer, and its relative copy.
std::vector<std::string> ElementsProgram() {
  TCamDoc doc;
  StartProgram(doc, Texts("0", "1", "-3"), kStamp);
  std::vector<std::string> lines;
  const cnc::TPosition o{};
  struct E { int32_t kind; cnc::TPosition s, t, c; int32_t comp; };
  const E elements[] = {
      {kRapid, o, cnc::MakePos(10, 5, 0), o, 40},
      {kLine, cnc::MakePos(10, 5, 0), cnc::MakePos(30, 5, 0), o, 40},
      {kArcCw, cnc::MakePos(30, 5, 0), cnc::MakePos(40, 15, 0), cnc::MakePos(0, 10, 0), 40},
      {kArcCcw, cnc::MakePos(40, 15, 0), cnc::MakePos(30, 25, 0), cnc::MakePos(-10, 0, 0), 40},
      {kRectangle, cnc::MakePos(30, 25, 0), cnc::MakePos(20, 35.5, 0), o, 40},
      {kRoundedRectangle, cnc::MakePos(30, 25, 0), cnc::MakePos(50, 35, 0), cnc::MakePos(2.5, 0, 0), 40},
      {kCircle, o, cnc::MakePos(60, 20, 0), cnc::MakePos(5, 0, 0), 41},
      {kDrillPoint, o, cnc::MakePos(70, 10, 0), o, 40},
  };
  for (const auto& e : elements) {
    ElementToGcode(e.kind, lines, e.s, e.t, e.c, e.comp);
    doc.Program.insert(doc.Program.end(), lines.begin(), lines.end());
  }
  doc.CamStart = cnc::MakePos(70, 10, 0);
  AppendToolChange(doc, Texts("0", "1", "-3"));
  return doc.Program;
}

TEST_F(ProgramText, ElementsSavedWithTrailerAndTheirRelativeCopy) {
  const std::vector<std::string> program = ElementsProgram();
  ExpectGolden(ProgramFileText(program), "elements.nc");
  ExpectGolden(RelativeCopyText(program), "elements.nc.rel");
  // The copy interprets from a fresh state: the same twice.
  EXPECT_EQ(RelativeCopyText(program), RelativeCopyText(program));
}

TEST_F(ProgramText, OpenThenSaveGivesIdenticalBytes) {
  for (const char* name : {"elements.nc", "header.nc", "toolchange.nc"}) {
    const std::string file = Golden(name);
    const std::vector<std::string> program = ProgramFromFileText(file);
    EXPECT_NE(program.back(), "M2 (program end)") << name;
    EXPECT_EQ(ProgramFileText(program), file) << name;
  }
  // CR LF files read the same.
  std::string crlf;
  for (const std::string& line : SplitTextLines(Golden("header.nc"))) crlf += line + "\r\n";
  EXPECT_EQ(ProgramFileText(ProgramFromFileText(crlf)), Golden("header.nc"));
}

// A facing program ends with its own lift and "M2": opening must not take
// its last four lines for the editor's trailer.
TEST_F(ProgramText, FacingProgramKeepsEveryLine) {
  const std::string snake =
      ReadFile(std::string(CNC_SOURCE_DIR) + "/snakegen/testdata/defaults.nc");
  ASSERT_FALSE(snake.empty());
  const std::vector<std::string> program = ProgramFromFileText(snake);
  EXPECT_EQ(program, SplitTextLines(snake));
  EXPECT_EQ(ProgramFileText(program), snake);
}

TEST_F(ProgramText, TrailerRules) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ProgramFileText(V{"G0 X10 Y5"}), "G0 X10 Y5\nM5 M9\nG40\nG0 X0 Y0\nM2 (program end)\n");
  // A program the user ended with M2 is saved as it is, and opened as it is.
  EXPECT_EQ(ProgramFileText(V{"G0 X10 Y5", "M2"}), "G0 X10 Y5\nM2\n");
  EXPECT_EQ(ProgramFromFileText("G1 X1\nG1 X2\nG1 X3\nG1 X4\nM2\n"),
            (V{"G1 X1", "G1 X2", "G1 X3", "G1 X4", "M2"}));
  EXPECT_EQ(ProgramFromFileText("G1 X1\nM20\n"), (V{"G1 X1", "M20"}));
  // Short and empty files are no error.
  EXPECT_EQ(ProgramFromFileText("G0 X0 Y0\nM2 (program end)\n"), (V{"G0 X0 Y0", "M2 (program end)"}));
  EXPECT_EQ(ProgramFromFileText(""), V{});
  EXPECT_EQ(ProgramFromFileText("M5 M9\nG40\nG0 X0 Y0\nM2 (program end)\n"), V{});
  EXPECT_EQ(ProgramFileText(V{}), "M5 M9\nG40\nG0 X0 Y0\nM2 (program end)\n");
}

TEST_F(ProgramText, RelativeCopyLines) {
  using V = std::vector<std::string>;
  struct Case { const char* what; V program; V want; };
  const Case cases[] = {
      {"moves, a zero move, an arc with its centre",
       {"(x)", "G90", "G0 X0 Y0", "G0 X10 Y5", "G1 X10 Y5", "G2 X20 Y5 I5.000 J0.000"},
       {"(x)", "G91(Rel. Coord)", "", "G0 X10 Y5", "", "G2 X10 I5 J0", "", "M5 M9",
        "M2 (program end)"}},
      {"the closing G1 Z0 comes back down from the lift",
       {"(x)", "G90", "G0 Z15"},
       {"(x)", "G91(Rel. Coord)", "G0 Z15", "G1 Z-15", "M5 M9", "M2 (program end)"}},
      // A line with axis words and no motion code moves with the last one.
      {"an axis line without motion code",
       {"(x)", "G90", "G1 X1 Y1", "X10 Y5", "F300", "(comment)"},
       {"(x)", "G91(Rel. Coord)", "G1 X1 Y1", "G1 X9 Y4", "F300", "(comment)", "", "M5 M9",
        "M2 (program end)"}},
      {"a modal centre carried to the next arc",
       {"(x)", "G90", "G1 X10", "G3 X0 I-5 J0", "G3 X10"},
       {"(x)", "G91(Rel. Coord)", "G1 X10", "G3 X-10 I-5 J0", "G3 X10 I-5 J0", "", "M5 M9",
        "M2 (program end)"}},
      {"an empty program", {}, {"G1 Z0", "G91(Rel. Coord)", "M2 (program end)"}},
  };
  for (const auto& c : cases) {
    std::string want;
    for (const std::string& line : c.want) want += line + "\n";
    EXPECT_EQ(RelativeCopyText(c.program), want) << c.what;
  }
}

TEST_F(ProgramText, LineEditingStaysInsideTheProgram) {
  TCamDoc doc;
  doc.Program = {"(head)", "G90", "G0 X1"};
  EXPECT_TRUE(ReplaceLine(doc, 0, "(new head)"));
  EXPECT_FALSE(ReplaceLine(doc, -1, "x"));
  EXPECT_FALSE(ReplaceLine(doc, 3, "x"));
  EXPECT_FALSE(InsertLineAfter(doc, 0, "x"));
  EXPECT_FALSE(InsertLineAfter(doc, 3, "x"));
  EXPECT_TRUE(InsertLineAfter(doc, 2, "G1 X2"));
  EXPECT_TRUE(InsertLineAfter(doc, 1, "G21"));
  EXPECT_FALSE(DeleteLine(doc, 0));
  EXPECT_FALSE(DeleteLine(doc, 5));
  EXPECT_TRUE(DeleteLine(doc, 3));
  EXPECT_EQ(doc.Program, (std::vector<std::string>{"(new head)", "G90", "G21", "G1 X2"}));
}

// ---- Every written number reads back -------------------------------------

// The value of each numeric word on a line, as written.
std::vector<std::pair<char, double>> WordsOf(const std::string& line) {
  std::vector<std::pair<char, double>> words;
  const std::string s = cnc::StripBlanksAndComments(line);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] < 'A' || s[i] > 'Z') continue;
    size_t j = i + 1;
    while (j < s.size() && (cnc::IsNumberChar(s[j]) || s[j] == '.')) ++j;
    double v = 0;
    std::from_chars(s.data() + i + 1, s.data() + j, v);
    words.emplace_back(s[i], v);
    i = j - 1;
  }
  return words;
}

double RandomCoord(std::mt19937& rng) {
  const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
  const double v = std::uniform_real_distribution<double>(-300, 300)(rng);
  if (kind == 0) return std::round(v * 100) / 100;     // typed with two decimals
  if (kind == 1) return std::round(v) * 0.2;           // 5-pixel snaps at 25 px/mm
  if (kind == 2) return 0.1 * std::round(v) * 3 - 0.3 * std::round(v);  // zero, or its noise
  return v;                                            // anything
}

// For random elements: no line holds an exponent, every X, Y word reads
// back through the interpreter to the value written, and the element ends
// where it should, within the written digits.
TEST_F(ProgramText, EveryWrittenNumberReadsBackAndNoneHasAnExponent) {
  std::mt19937 rng(23);
  constexpr double kPlainTolMm = 5e-7 + 1e-9;  // six decimals below 1E-5, else 15 digits
  std::vector<std::string> lines;
  for (int iteration = 0; iteration < 400; ++iteration) {
    const int32_t kind = std::uniform_int_distribution<int32_t>(0, 7)(rng);
    const cnc::TPosition s = cnc::MakePos(RandomCoord(rng), RandomCoord(rng), 0);
    const cnc::TPosition t = cnc::MakePos(RandomCoord(rng), RandomCoord(rng), 0);
    cnc::TPosition c = cnc::MakePos(RandomCoord(rng), RandomCoord(rng), 0);
    if (kind == kCircle || kind == kRoundedRectangle) c.X = std::fabs(c.X) + 0.1 - 0.1;
    ElementToGcode(kind, lines, s, t, c, 40 + iteration % 3);
    cnc::TInterpreter interp;
    const cnc::TGCommand& cmd = interp.Record();
    interp.Record().Target = s;
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      EXPECT_EQ(line.find_first_of("Ee"), std::string::npos);
      ASSERT_GT(interp.NextLine(line), 0);
      for (const auto& [word, value] : WordsOf(line)) {
        const double read = word == 'X'   ? cmd.Target.X
                            : word == 'Y' ? cmd.Target.Y
                            : word == 'I' ? cmd.IJK.X
                            : word == 'J' ? cmd.IJK.Y
                                          : value;
        EXPECT_EQ(read, value) << word;
      }
    }
    const cnc::TPosition end = cmd.Target;
    cnc::TPosition want = t;
    if (kind == kRectangle) want = s;
    if (kind == kCircle) want = cnc::MakePos(t.X - c.X, t.Y, 0);
    if (kind == kRoundedRectangle) {
      const double r = std::min({c.X, std::fabs(t.X - s.X) / 2, std::fabs(t.Y - s.Y) / 2});
      want = SignPlusMinus(t.X - s.X) == SignPlusMinus(t.Y - s.Y)
                 ? cnc::MakePos(s.X, s.Y + SignPlusMinus(t.Y - s.Y) * r, 0)
                 : cnc::MakePos(s.X + SignPlusMinus(t.X - s.X) * r, s.Y, 0);
    }
    const double tol = kPlainTolMm + 1e-14 * (std::fabs(want.X) + std::fabs(want.Y));
    EXPECT_NEAR(end.X, want.X, tol) << "kind " << kind;
    EXPECT_NEAR(end.Y, want.Y, tol) << "kind " << kind;
  }
}

}  // namespace
}  // namespace cam
