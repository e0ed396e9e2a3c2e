#include "gcode.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace cnc {
namespace {

constexpr uint8_t Bit(int n) { return static_cast<uint8_t>(1u << n); }

class GcodeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCoreGlobals(); }
  void TearDown() override { ResetCoreGlobals(); }

  // Interprets lines the way a run does: each block starts where the last
  // one ended. Returns the result of the last line.
  int32_t Run(const std::vector<std::string>& lines) {
    int32_t r = 0;
    for (const auto& line : lines) r = interp.NextLine(line);
    return r;
  }

  TInterpreter interp;  // a zero record, as a fresh process has
  TGCommand& cmd = interp.Record();
};

TEST_F(GcodeTest, StripsBlanksAndComments) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"", ""},
      {"  G1  X 1 0 ", "G1X10"},
      {"G1 (move) X5", "G1X5"},
      {"G1 [move] X5", "G1X5"},
      {"G1 (a] X5", "G1X5"},           // either bracket closes either kind
      {"A(x (y) z)B", "Az)B"},          // no nesting: ends at the first ')'
      {"X1 (never closed", "X1"},       // runs to the end of the line
      {"X1\tY2", "X1\tY2"},             // only the space character is a blank
      {"(a;b) X5 ; c", "X5;c"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripBlanksAndComments(c.in), c.out) << c.in;
}

TEST_F(GcodeTest, ReadersLeaveTheCursorOnTheLastCharacterTaken) {
  struct Case { const char* text; int32_t pos; bool isFloat; bool ok; double value; int32_t posAfter; };
  const Case cases[] = {
      {"X12.5Y", 1, true, true, 12.5, 5},
      {"G01X", 1, false, true, 1, 3},
      {"F150.5", 1, false, true, 150, 4},  // integer words stop at the point
      {"X", 1, true, false, 0, 1},         // nothing taken: stays on the letter
      {"X+5", 1, true, false, 0, 1},
      {"X-", 1, true, false, 0, 2},
      {"X1.2.3", 1, true, false, 0, 6},
      {"X5-", 1, true, false, 0, 3},
      {"X--5", 1, true, false, 0, 4},
      {"X.5", 1, true, true, 0.5, 3},
      {"X5.", 1, true, true, 5, 3},
      {"X-.5", 1, true, true, -0.5, 4},
      {"X007.250", 1, true, true, 7.25, 8},
      {"X.", 1, true, false, 0, 2},
      {"S2147483647", 1, false, true, 2147483647, 11},
      {"S-2147483648", 1, false, true, -2147483648.0, 12},
      {"S2147483648", 1, false, false, 0, 11},
      {"S-2147483649", 1, false, false, 0, 12},
      {"S99999999999", 1, false, false, 0, 12},
      {"S0000000000002147483647", 1, false, true, 2147483647, 23},
      {"S-0", 1, false, true, 0, 3},
      {"S1-", 1, false, false, 0, 3},
      {"G1X2", 3, true, true, 2, 4},
  };
  for (const auto& c : cases) {
    int32_t pos = c.pos;
    if (c.isFloat) {
      const auto v = ReadFloatAt(c.text, pos);
      ASSERT_EQ(v.has_value(), c.ok) << c.text;
      if (c.ok) {
        EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
      }
    } else {
      const auto v = ReadIntAt(c.text, pos);
      ASSERT_EQ(v.has_value(), c.ok) << c.text;
      if (c.ok) {
        EXPECT_EQ(*v, static_cast<int32_t>(c.value)) << c.text;
      }
    }
    EXPECT_EQ(pos, c.posAfter) << c.text;
  }
  EXPECT_TRUE(IsNumberChar('-'));
  EXPECT_FALSE(IsNumberChar('+'));
  EXPECT_FALSE(IsNumberChar('.'));
  EXPECT_TRUE(IsDecimalPoint('.'));
  EXPECT_FALSE(IsDecimalPoint(','));
}

// A decimal word is the double the standard conversion gives, to the last
// bit and the sign of zero, however many digits it has and wherever its
// point stands.
TEST_F(GcodeTest, DecimalsReadBitForBitAsTheStandardConversion) {
  std::vector<std::string> texts = {
      "0.1", "0.3", "2.675", "4.35", "-0", "-0.000", "0.", ".0", "-.0", "123.456000",
      "9007199254740992", "9007199254740993", "900719925474099.35", "1234567890123456789",
      "12345678901234567890", "0.0000000000000000000001", "1.0000000000000000000001",
      "0.00000000000000000000001", "999999999999999999.9", "00000000000000000000000.5",
      "1234567890123456789012345"};
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 24);
    const int point = static_cast<int>(rng() % (digits + 1));
    std::string t = rng() % 3 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += static_cast<char>('0' + rng() % 10);
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    double want = 0.0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), want, std::chars_format::fixed);
    ASSERT_EQ(ec, std::errc()) << t;
    ASSERT_EQ(ptr, t.data() + t.size()) << t;
    const std::string word = "X" + t;
    int32_t pos = 1;
    const auto got = ReadFloatAt(word, pos);
    ASSERT_TRUE(got.has_value()) << t;
    EXPECT_EQ(std::bit_cast<uint64_t>(*got), std::bit_cast<uint64_t>(want)) << t;
    EXPECT_EQ(pos, static_cast<int32_t>(word.size())) << t;
  }
}

// Single lines from a fresh state: what is counted, what is read, what fails.
TEST_F(GcodeTest, SingleLines) {
  struct Case {
    const char* line;
    int32_t result;
    double x, y;          // expected Target X and Y
    uint8_t motion;
  };
  const Case cases[] = {
      {"", 0, 0, 0, kNoMotion},
      {"     ", 0, 0, 0, kNoMotion},
      {"(comment)", 0, 0, 0, kNoMotion},
      {"; note", 0, 0, 0, kNoMotion},
      {"%", 0, 0, 0, kNoMotion},
      {"G01X10Y-5.5", 3, 10, -5.5, 1},      // blanks optional, leading zeros read
      {"N10 G1 X5", 2, 5, 0, 1},            // N read, not counted
      {"G1 H2 X5", 2, 5, 0, 1},             // H read, not counted
      {"(a;b) X5", 1, 5, 0, 0},             // ';' inside a comment does not end the line
      {"X1 ;Y5", 1, 1, 0, 0},
      {"X1E-5", 1, 1, 0, 0},                // E and -5 skipped as stray characters
      {"G1 X10 (to (a) point) Y5", 3, 10, 5, 1},
      {"g1 x10", 0, 0, 0, kNoMotion},       // lower case is not G-code here
      {"X1 0", 1, 10, 0, 0},                // blanks go before numbers are read
      {"X1\t2", 1, 1, 0, 0},                // a tab is a stray character
      {"G1.1 X2", 2, 2, 0, 1},              // G1.1 is G1, ".1" skipped
      {"O100 P5 Q1.5 R2 X3", 1, 3, 0, 0},   // unknown words skipped digit by digit
      {"G17 G64 G49 G-1 X1", 5, 1, 0, 0},   // unknown G numbers accepted, counted
      {"X1 Y2 X3", 3, 3, 2, 0},             // each occurrence counts
      {"X", -1, 0, 0, 0},
      {"X-", -1, 0, 0, 0},
      {"X+5", -1, 0, 0, 0},
      {"X1.2.3", -1, 0, 0, 0},
      {"N", -1, 0, 0, 0},
      {"F", -1, 0, 0, 0},
      {"H", -1, 0, 0, 0},
      {"G", -1, 0, 0, 0},
      {"G99999999999", -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ResetCoreGlobals();
    cmd = TGCommand{};
    EXPECT_EQ(ParseGcodeLine(cmd, c.line), c.result) << c.line;
    EXPECT_DOUBLE_EQ(cmd.Target.X, c.x) << c.line;
    EXPECT_DOUBLE_EQ(cmd.Target.Y, c.y) << c.line;
    EXPECT_EQ(cmd.Motion, c.motion) << c.line;
  }
}

TEST_F(GcodeTest, WordsAndFlags) {
  struct Case {
    const char* line;
    int32_t result;
    uint8_t wordFlags;
    uint8_t axisFlags;
  };
  const Case cases[] = {
      {"M3 S6000", 2, Bit(kWordSpindle) | Bit(kWordS), 0},
      {"T5 M6", 2, Bit(kWordToolChange), 0},  // T sets no flag
      {"D3", 1, Bit(kWordD), 0},
      {"F100", 1, Bit(kWordF), 0},
      {"M8", 1, Bit(kWordCoolant), 0},
      {"M0", 1, Bit(kWordProgramStop), 0},
      {"M1", 1, Bit(kWordProgramStop), 0},
      {"M2", 1, Bit(kWordProgramStop), 0},
      {"M30", 1, Bit(kWordProgramStop), 0},
      {"M7 M17 M-3", 3, 0, 0},
      {"G2 X1 Y2 Z3 I4 J5", 6, 0, 0x1F},
      {"G2 K1", 2, 0, Bit(kAxisIK)},
  };
  for (const auto& c : cases) {
    ResetCoreGlobals();
    cmd = TGCommand{};
    EXPECT_EQ(ParseGcodeLine(cmd, c.line), c.result) << c.line;
    EXPECT_EQ(cmd.WordFlags, c.wordFlags) << c.line;
    EXPECT_EQ(cmd.AxisFlags, c.axisFlags) << c.line;
  }
}

TEST_F(GcodeTest, MWordsSetTheirFieldsAndClearMotion) {
  EXPECT_EQ(ParseGcodeLine(cmd, "M3 S6000"), 2);
  EXPECT_EQ(cmd.SpindleM, 3);
  EXPECT_EQ(cmd.S, 6000);
  EXPECT_EQ(cmd.Motion, kNoMotion);
  EXPECT_EQ(ParseGcodeLine(cmd, "M9 M5"), 2);
  EXPECT_EQ(cmd.CoolantM, 9);
  EXPECT_EQ(cmd.SpindleM, 5);
  // D is read and dropped: nothing but its flag changes.
  cmd.Target = MakePos(1, 2, 3);
  const TGCommand before = cmd;
  EXPECT_EQ(ParseGcodeLine(cmd, "D3"), 1);
  TGCommand expected = before;
  expected.WordFlags = Bit(kWordD);
  expected.AxisFlags = 0;
  expected.Motion = kNoMotion;
  EXPECT_EQ(cmd, expected);
}

TEST_F(GcodeTest, FlagsDescribeOneLineAndTheRestIsModal) {
  Run({"G21 G91 G42 G43 T3 F500 S9000 M3 M8", "G1 X1"});
  EXPECT_EQ(cmd.WordFlags, 0);
  EXPECT_EQ(cmd.AxisFlags, Bit(kAxisX));
  EXPECT_EQ(cmd.Units, 21);
  EXPECT_EQ(cmd.DistMode, 91);
  EXPECT_EQ(cmd.Comp, 42);
  EXPECT_EQ(cmd.LenComp, 43);
  EXPECT_EQ(cmd.T, 3);
  EXPECT_EQ(cmd.F, 500);
  EXPECT_EQ(cmd.S, 9000);
  EXPECT_EQ(cmd.SpindleM, 3);
  EXPECT_EQ(cmd.CoolantM, 8);
}

TEST_F(GcodeTest, InchWordsApplyFromTheNextWordOn) {
  EXPECT_EQ(ParseGcodeLine(cmd, "G20 G1 X1 F10"), 4);
  EXPECT_DOUBLE_EQ(cmd.Target.X, 25.4);
  EXPECT_EQ(cmd.F, 254);
  EXPECT_EQ(ParseGcodeLine(cmd, "Y1 G21 Z1 I1"), 4);  // Y still in inches
  EXPECT_DOUBLE_EQ(cmd.Target.Y, 25.4);
  EXPECT_DOUBLE_EQ(cmd.Target.Z, 1.0);
  EXPECT_DOUBLE_EQ(cmd.IJK.X, 1.0);
  EXPECT_EQ(ParseGcodeLine(cmd, "X1 G20 J2 F3"), 4);  // X in mm, J and F in inches
  EXPECT_DOUBLE_EQ(cmd.Target.X, 1.0);
  EXPECT_DOUBLE_EQ(cmd.IJK.Y, 50.8);
  EXPECT_EQ(cmd.F, 76);  // 76.2 rounded
  // The factor is applied before the value becomes a double.
  EXPECT_EQ(ParseGcodeLine(cmd, "X0.1"), 1);
  EXPECT_EQ(cmd.Target.X, static_cast<double>(static_cast<long double>(0.1) * 25.4L));
}

TEST_F(GcodeTest, RelativeWordsAddToStartPerAxis) {
  cmd.Start = MakePos(2, 3, 4);
  cmd.Target = MakePos(100, 200, 300);
  EXPECT_EQ(ParseGcodeLine(cmd, "G91 X5 I1"), 3);
  EXPECT_DOUBLE_EQ(cmd.Target.X, 7);
  EXPECT_DOUBLE_EQ(cmd.Target.Y, 200);  // not Start + 0
  EXPECT_DOUBLE_EQ(cmd.Target.Z, 300);
  EXPECT_DOUBLE_EQ(cmd.IJK.X, 1);        // never relative
  // X5 G91: the X word is still absolute.
  cmd = TGCommand{};
  cmd.Start = MakePos(2, 0, 0);
  EXPECT_EQ(ParseGcodeLine(cmd, "X5 G91 Y5"), 3);
  EXPECT_DOUBLE_EQ(cmd.Target.X, 5);
  EXPECT_DOUBLE_EQ(cmd.Target.Y, 5);
  EXPECT_EQ(Run({"G1 X1", "G90 X4"}), 2);
  EXPECT_DOUBLE_EQ(cmd.Target.X, 4);
}

TEST_F(GcodeTest, ArcCentreIsResetPerLineOnlyForTheController) {
  struct Case { TCoreProfile profile; double iAfter; };
  for (const auto& c : {Case{cpController, 0.0}, Case{cpCamEditor, 5.0}}) {
    ResetCoreGlobals();
    cmd = TGCommand{};
    CoreProfile = c.profile;
    Run({"G2 X10 Y0 I5"});
    EXPECT_EQ(cmd.IJK, MakePos(5, 0, 0));
    Run({"G2 X20 Y0"});
    EXPECT_EQ(cmd.IJK, MakePos(c.iAfter, 0, 0));
    EXPECT_EQ(cmd.Motion, 2);
  }
}

TEST_F(GcodeTest, DeltaIsComputedForFeedMovesOnly) {
  cmd.Delta = MakePos(9, 9, 9);
  Run({"G0 X5"});
  EXPECT_EQ(cmd.Delta, MakePos(9, 9, 9));
  Run({"G1 X8 Y-2"});
  EXPECT_EQ(cmd.Delta, MakePos(3, -2, 0));
  Run({"G3 X10 Y0 I1"});
  EXPECT_EQ(cmd.Delta, MakePos(2, 2, 0));
}

// Motion is modal through lines that carry no axis word and through M words:
// a line with axis words and no motion word moves with the last G0..G3.
// (Lines without axis words still do not move.)
TEST_F(GcodeTest, AxisLinesKeepTheModalMotion) {
  struct Case { std::vector<std::string> lines; uint8_t motion; double deltaX; };
  const Case cases[] = {
      {{"X5"}, 0, 0},                              // a fresh state means G0
      {{"G1 F300", "X10 Y10"}, 1, 10},             // used to be 255: move lost
      {{"G1 X1", "(comment)", "X10"}, 1, 9},
      {{"G1 X1", "S1000", "X10"}, 1, 9},
      {{"G1 X1", "M8", "X10"}, 1, 9},
      {{"G1 X5 M9"}, 1, 5},                        // used to be 255
      {{"G1 X10 M8"}, 1, 10},                      // used to be 255
      {{"M8 G1 X10"}, 1, 10},
      {{"G2 X1 I1", "M5", "X2 I1"}, 2, 1},
      {{"G1", "X3"}, 1, 3},                        // a lone G1 line sets the mode
      {{"G1 X1", "G0", "X4"}, 0, 1},               // G0 keeps the previous Delta
      {{"G1 X1", "M8"}, kNoMotion, 1},             // no axis word: no move
      {{"G1 X1", "G1 F200"}, kNoMotion, 0},        // Delta of a G1 line without axes
  };
  for (const auto& c : cases) {
    ResetCoreGlobals();
    cmd = TGCommand{};
    Run(c.lines);
    const std::string where = c.lines.back();
    EXPECT_EQ(cmd.Motion, c.motion) << where;
    EXPECT_DOUBLE_EQ(cmd.Delta.X, c.deltaX) << where;
  }
}

// The arc plane is modal: it holds through every later line until another
// G17/G18/G19, and an arc that moves in it is recognised as outside XY.
TEST_F(GcodeTest, ThePlaneIsModalAndMarksArcsOutsideXY) {
  struct Case { std::vector<std::string> lines; uint8_t plane; bool outside; };
  const Case cases[] = {
      {{"G2 X6 Y0 I3"}, 0, false},                      // a fresh state is XY
      {{"G18", "G2 X6 Z0 I3 K4"}, 18, true},
      {{"G19", "G3 Y6 Z0 J3 K4"}, 19, true},
      {{"G18 G2 X6 Z0 I3 K4"}, 18, true},               // on the arc's own line
      {{"G18", "G1 X1 F300", "M8", "G2 X6 I3"}, 18, true},
      {{"G18", "G17", "G2 X6 Y0 I3"}, 17, false},
      {{"G19", "G1 Y5 F300"}, 19, false},               // a line in any plane cuts
      {{"G18", "G2 I3 K4"}, 18, false},                 // centre words alone: no move
  };
  for (const auto& c : cases) {
    ResetCoreGlobals();
    cmd = TGCommand{};
    Run(c.lines);
    const std::string where = c.lines.back();
    EXPECT_EQ(cmd.Plane, c.plane) << where;
    EXPECT_EQ(IsArcOutsideXYPlane(cmd), c.outside) << where;
  }
  interp.Reset(TPosition{});
  EXPECT_EQ(cmd.Plane, 0);  // no pass inherits another's plane
}

// G10, G52, G53 and G92 mark their own line only (the last of them on it);
// with an axis word, a centre word too, the line is one the controller must
// refuse. Other unknown codes mark nothing. M2 and M30 end the program; M0
// and M1 only stop it.
TEST_F(GcodeTest, CoordinateSystemCodesAndProgramEndsMarkTheirLineOnly) {
  struct Case { std::vector<std::string> lines; uint8_t code; bool axisWords; bool end; };
  const Case cases[] = {
      {{"G53 G0 Z0"}, 53, true, false},
      {{"G0 G53 Z-10.0 M5"}, 53, true, false},
      {{"X0 G92"}, 92, true, false},
      {{"G1 F100", "G92 I1"}, 92, true, false},
      {{"G10 L20 P1 X0"}, 10, true, false},
      {{"G52 X1 G53 Y2"}, 53, true, false},
      {{"G52"}, 52, false, false},
      {{"G92.1"}, 92, false, false},  // G92 with a skipped fraction, no axis word
      {{"G53 Z0", "G1 Z1"}, 0, false, false},
      {{"G28 X0 G30 Y0 G43 H1 Z5 G54 G64"}, 0, false, false},
      {{"M30"}, 0, false, true},
      {{"M2"}, 0, false, true},
      {{"M0"}, 0, false, false},
      {{"M1 M30"}, 0, false, true},
      {{"M30", "M1"}, 0, false, false},
  };
  for (const auto& c : cases) {
    cmd = TGCommand{};
    EXPECT_GE(Run(c.lines), 0);
    const std::string where = c.lines.back();
    EXPECT_EQ(cmd.CoordSystemG, c.code) << where;
    EXPECT_EQ(HasCoordSystemAxisWords(cmd), c.axisWords) << where;
    EXPECT_EQ(cmd.ProgramEnd, c.end) << where;
  }
}

// A value that does not fit its field fails the line instead of wrapping,
// and a failing word leaves what the words before it wrote.
TEST_F(GcodeTest, FailuresStopAtTheWordAndKeepEarlierWords) {
  struct Case { std::vector<std::string> lines; };
  const Case cases[] = {
      {{"F2147483648"}},
      {{"S-2147483649"}},
      {{"T99999999999"}},
      {{"G20", "F84546601"}},  // 25.4 x F beyond 32 bits
      {{"G20", "X" + std::string(308, '9')}},  // finite read, infinite in mm
      {{"X" + std::string(309, '9')}},         // beyond double
      {{"G91", "X" + std::string(308, '9'), "X" + std::string(308, '9')}},
  };
  for (const auto& c : cases) {
    ResetCoreGlobals();
    cmd = TGCommand{};
    EXPECT_EQ(Run(c.lines), -1) << c.lines.back().substr(0, 12) << " after " << c.lines.size() - 1;
    EXPECT_TRUE(std::isfinite(cmd.Target.X));
  }
  // The largest inch feed that fits still reads.
  cmd = TGCommand{};
  EXPECT_EQ(Run({"G20", "F84546600"}), 1);
  EXPECT_EQ(cmd.F, 2147483640);

  cmd = TGCommand{};
  Run({"G1 X1"});
  cmd.Delta = MakePos(7, 7, 7);
  cmd.Start = cmd.Target;
  EXPECT_EQ(ParseGcodeLine(cmd, "F100 M8 X2 Y+5 Z9"), -1);
  EXPECT_EQ(cmd.F, 100);
  EXPECT_EQ(cmd.CoolantM, 8);
  EXPECT_DOUBLE_EQ(cmd.Target.X, 2);
  EXPECT_DOUBLE_EQ(cmd.Target.Z, 0);
  // Neither Motion nor Delta is settled for a failed line.
  EXPECT_EQ(cmd.Motion, kNoMotion);
  EXPECT_EQ(cmd.Delta, MakePos(7, 7, 7));
}

TEST_F(GcodeTest, HundredsOfZerosAfterThePointReadAsZero) {
  EXPECT_EQ(ParseGcodeLine(cmd, "X0." + std::string(400, '0') + "1"), 1);
  EXPECT_EQ(cmd.Target.X, 0.0);
}

TEST_F(GcodeTest, NumbersIgnoreTheProcessLocale) {
  const char* saved = std::setlocale(LC_ALL, nullptr);
  const std::string savedLocale = saved ? saved : "C";
  if (!std::setlocale(LC_ALL, "ru_RU.UTF-8")) GTEST_SKIP() << "no Russian locale";
  const int32_t r = ParseGcodeLine(cmd, "X1.5 Y2,5");
  const double x = cmd.Target.X;
  const double y = cmd.Target.Y;
  std::setlocale(LC_ALL, savedLocale.c_str());
  EXPECT_EQ(r, 2);
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_DOUBLE_EQ(y, 2.0);  // the comma is a stray character
}

// Each pass owns its record: a pass run in between (a redraw in a load's
// event loop) leaves the outer pass's record, and the global one the
// displays read, as they were, and the outer pass goes on as if alone.
TEST_F(GcodeTest, APassReadsAndWritesOnlyItsOwnRecord) {
  TInterpreter outer(MakePos(1, 2, 3));
  outer.NextLine("G20 G91 G1 X1 F10");
  const TGCommand outerBefore = outer.Record();
  CurrentCmd.Target = MakePos(7, 8, 9);
  const TGCommand globalBefore = CurrentCmd;
  TInterpreter nested(TPosition{});
  nested.NextLine("G21 G90 G0 X5 Y5");
  nested.NextLine("G41 T3 G1 X6 M8");
  EXPECT_EQ(outer.Record(), outerBefore);
  EXPECT_EQ(CurrentCmd, globalBefore);
  outer.NextLine("X1");
  EXPECT_DOUBLE_EQ(outer.Record().Target.X, 1.0 + 2 * 25.4);
  EXPECT_EQ(outer.Record().F, 254);
  EXPECT_EQ(outer.Carried().Start, outer.Record().Target);
}

}  // namespace
}  // namespace cnc
