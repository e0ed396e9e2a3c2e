/*
 * Tests the block geometry and the per-line drawing against hand-worked numbers, one routine at a
 * time. The core globals are reset before and after each test, so a test sets only the profile,
 * radii, scales and CmdArray it relies on. Block builds the inputs and UseProfile gives tool 5 and
 * kTool a 2 mm radius, so each offset is 2 mm in either profile. The drawing tests keep one record
 * across the lines of a test, the way a drawing pass does.
 */
#include "garray.h"

#include "geometry.h"
#include "preview.h"
#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cnc::garray_test {
namespace {

using testing::RecordingCanvas;

constexpr uint8_t kXY = (1u << kAxisX) | (1u << kAxisY);
constexpr uint8_t kZ = 1u << kAxisZ;
constexpr uint8_t kIJ = (1u << kAxisIK) | (1u << kAxisJ);

// Offsets are worked by hand to a few decimals at most.
constexpr double kMm = 1e-9;

// A tool with a 2 mm radius in both profiles: entry 400 of the controller's
// table, and a diameter of 4 mm in hundredths for the CAM editor.
constexpr int32_t kTool = 400;

// Delta is derived from target minus start, so a hand-made block looks as if the parser had
// settled it; T is always kTool unless a test changes it.
TGCommand Block(uint8_t comp, uint8_t motion, TPosition start, TPosition target,
                TPosition ijk = {}, uint8_t axes = kXY) {
  TGCommand b;
  b.Comp = comp;
  b.Motion = motion;
  b.Start = start;
  b.Target = target;
  b.Delta = PosSub(target, start);
  b.IJK = ijk;
  b.AxisFlags = axes;
  b.T = kTool;
  return b;
}

void ExpectNear(const TPosition& got, const TPosition& want, const std::string& what) {
  EXPECT_NEAR(got.X, want.X, kMm) << what;
  EXPECT_NEAR(got.Y, want.Y, kMm) << what;
  EXPECT_NEAR(got.Z, want.Z, kMm) << what;
}

class GarrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreGlobals();
  }
  void TearDown() override {
    ResetCoreGlobals();
  }

  // A radius of 2 mm in each profile for kTool, and for tool 5 of the
  // controller's table.
  void UseProfile(TCoreProfile profile) {
    // With kTool = 400, the CAM editor's T / 200 also gives 2 mm, so one table of expected offsets
    // serves both profiles.
    CoreProfile = profile;
    ToolRadius[5] = 2.0;
    ToolRadius[kTool] = 2.0;
  }
};

// One block with the Start, Target and IJK that OffsetSegment must return for it.
struct OffsetCase {
  const char* name;
  TGCommand block;
  TPosition start, target, ijk;
};

// Each case as the controller and the CAM editor both offset it, R = 2.
const OffsetCase kOffsetCases[] = {
    {"G41 line east", Block(41, 1, {0, 0, 0}, {10, 0, 0}), {0, 2, 0}, {10, 2, 0}, {}},
    {"G42 line east", Block(42, 1, {0, 0, 0}, {10, 0, 0}), {0, -2, 0}, {10, -2, 0}, {}},
    {"G42 line north", Block(42, 1, {0, 0, 0}, {0, 10, 0}), {2, 0, 0}, {2, 10, 0}, {}},
    {"G41 line north-east", Block(41, 1, {0, 0, 0}, {6, 8, 0}), {-1.6, 1.2, 0}, {4.4, 9.2, 0}, {}},
    {"G42 rapid", Block(42, 0, {0, 0, 5}, {-10, 0, 5}), {0, 2, 5}, {-10, 2, 5}, {}},
    // A plunging line is still the full radius beside its XY path.
    {"G41 line with Z", Block(41, 1, {0, 0, 0}, {3, 0, 4}), {0, 2, 0}, {3, 2, 4}, {}},
    {"G41 G3 inside", Block(41, 3, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0}),
     {8, 0, 0}, {0, 8, 0}, {-8, 0, 0}},
    {"G42 G3 outside", Block(42, 3, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0}),
     {12, 0, 0}, {0, 12, 0}, {-12, 0, 0}},
    {"G41 G2 outside", Block(41, 2, {0, 10, 0}, {10, 0, 0}, {0, -10, 0}),
     {0, 12, 0}, {12, 0, 0}, {0, -12, 0}},
    {"G42 G2 inside", Block(42, 2, {0, 10, 0}, {10, 0, 0}, {0, -10, 0}),
     {0, 8, 0}, {8, 0, 0}, {0, -8, 0}},
    // A helix keeps its programmed depths; the K word stays too.
    {"G42 G3 helix", Block(42, 3, {10, 0, 0}, {0, 10, -5}, {-10, 0, 0}),
     {12, 0, 0}, {0, 12, -5}, {-12, 0, 0}},
    {"G41 G2 helix with K", Block(41, 2, {3, 4, -1}, {-3, 4, -3}, {-3, -4, 2}),
     {3 * 1.4, 4 * 1.4, -1}, {-3 * 1.4, 4 * 1.4, -3}, {-3 * 1.4, -4 * 1.4, 2}},
    // Nothing to offset.
    {"G40", Block(40, 1, {0, 0, 0}, {10, 0, 0}), {0, 0, 0}, {10, 0, 0}, {}},
    {"no compensation code", Block(0, 1, {0, 0, 0}, {10, 0, 0}), {0, 0, 0}, {10, 0, 0}, {}},
    {"Z only", Block(41, 1, {1, 1, 0}, {1, 1, -3}, {}, kZ), {1, 1, 0}, {1, 1, -3}, {}},
    {"no XY motion", Block(41, 1, {1, 1, 0}, {1, 1, 0}), {1, 1, 0}, {1, 1, 0}, {}},
    {"no move", Block(41, kNoMotion, {0, 0, 0}, {10, 0, 0}), {0, 0, 0}, {10, 0, 0}, {}},
    {"no axis word", Block(41, 1, {0, 0, 0}, {10, 0, 0}, {}, 0), {0, 0, 0}, {10, 0, 0}, {}},
    {"arc without centre", Block(41, 2, {0, 0, -1}, {10, 0, -1}), {0, 0, -1}, {10, 0, -1}, {}},
};

// Each case runs under both profiles because the expected values are the same once both radii are
// 2 mm.
TEST_F(GarrayTest, OffsetSegmentTablesInBothProfiles) {
  for (const auto profile : {cpController, cpCamEditor}) {
    UseProfile(profile);
    for (const auto& c : kOffsetCases) {
      const std::string what =
          std::string(c.name) + (profile == cpCamEditor ? " (CAM)" : " (controller)");
      // For example "G41 line north-east": the direction (6,8)/10 is (0.6,0.8), its left normal is
      // (-0.8,0.6), and times 2 that gives the (-1.6,1.2) shift. In "G41 G2 helix with K" the
      // centre is (3,4)+(-3,-4) = (0,0) with radius 5, and left of clockwise travel is outside, so
      // everything scales by 7/5 = 1.4 while Z and K stay.
      const TGCommand out = OffsetSegment(c.block);
      ExpectNear(out.Start, c.start, what + " start");
      ExpectNear(out.Target, c.target, what + " target");
      ExpectNear(out.IJK, c.ijk, what + " IJK");
      // Everything else travels unchanged.
      TGCommand rest = out;
      rest.Start = c.block.Start;
      rest.Target = c.block.Target;
      rest.IJK = c.block.IJK;
      EXPECT_EQ(rest, c.block) << what;
    }
  }
}

TEST_F(GarrayTest, OffsetSegmentRadiusComesFromTheProfile) {
  // Controller: the block's T in the radius table; CAM editor: the same T
  // in hundredths of a diameter.
  TGCommand b = Block(41, 1, {0, 0, 0}, {10, 0, 0});
  // Table entry 300 gives 0.5 mm for the controller; the CAM editor reads the same T as 300 / 200
  // = 1.5 mm.
  b.T = 300;
  ToolRadius[300] = 0.5;
  EXPECT_NEAR(OffsetSegment(b).Start.Y, 0.5, kMm);
  CoreProfile = cpCamEditor;
  EXPECT_NEAR(OffsetSegment(b).Start.Y, 1.5, kMm);
}

TEST_F(GarrayTest, OffsetSegmentOfAnArcWithoutXYWordsOnlyInTheCamEditor) {
  // A full circle given by its centre alone.
  const TGCommand b = Block(41, 3, {10, 0, 0}, {10, 0, 0}, {-10, 0, 0}, 1u << kAxisIK);
  // With no X or Y word the controller returns the block as it came; the CAM editor offsets the
  // circle around its centre (0,0), and left of G3 travel is inside, so radius 10 becomes 8.
  UseProfile(cpController);
  EXPECT_EQ(OffsetSegment(b), b);
  UseProfile(cpCamEditor);
  const TGCommand out = OffsetSegment(b);
  ExpectNear(out.Start, {8, 0, 0}, "start");
  ExpectNear(out.Target, {8, 0, 0}, "target");
  ExpectNear(out.IJK, {-8, 0, 0}, "IJK");
}

TEST_F(GarrayTest, OffsetSegmentWithoutARadiusLeavesTheBlockAsItIs) {
  UseProfile(cpController);
  ToolRadius.fill(3.0);
  // T values on both sides of the table, including INT32_MIN, whose negation does not fit an
  // int32_t.
  for (const int32_t t : {-1, 1024, 1 << 30, -2147483647 - 1}) {
    TGCommand b = Block(42, 1, {0, 0, 0}, {10, 0, 0});
    b.T = t;
    EXPECT_EQ(OffsetSegment(b), b) << t;
  }
  // 1023 is still inside the radius table, so a G42 line east moves 3 mm to -Y.
  TGCommand edge = Block(42, 1, {0, 0, 0}, {10, 0, 0});
  edge.T = 1023;
  EXPECT_NEAR(OffsetSegment(edge).Start.Y, -3.0, kMm);
  // An arc with I = J = 0 has no radius to scale: no NaN, no move.
  const TGCommand arc = Block(42, 3, {0, 0, 0}, {5, 5, 0}, {0, 0, 4}, kXY | (1u << kAxisIK));
  const TGCommand out = OffsetSegment(arc);
  EXPECT_EQ(out, arc);
}

TEST_F(GarrayTest, SegmentAnglesOfLinesAndArcs) {
  struct Case {
    const char* name;
    TGCommand block;
    double startAngle, endAngle;
  };
  const Case cases[] = {
      {"line east", Block(40, 1, {0, 0, 0}, {10, 0, 0}), 0, 0},
      {"line north", Block(40, 1, {1, 1, 0}, {1, 5, 0}), kPi / 2, kPi / 2},
      {"line south-west", Block(40, 0, {0, 0, 0}, {-3, -3, 0}), 5 * kPi / 4, 5 * kPi / 4},
      {"G3 quarter", Block(40, 3, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0}), kPi / 2, kPi},
      {"G2 quarter", Block(40, 2, {0, 10, 0}, {10, 0, 0}, {0, -10, 0}), 0, 3 * kPi / 2},
  };
  // Delta is cleared first, so the check shows that SegmentAngles fills it in itself. The angles
  // are tangent directions in [0, 2π): a G3 from (10,0) about (0,0) leaves heading north (π/2) and
  // arrives at (0,10) heading west (π).
  for (const auto& c : cases) {
    TGCommand b = c.block;
    b.Delta = {};
    SegmentAngles(b);
    ExpectNear(b.Delta, PosSub(b.Target, b.Start), c.name);
    EXPECT_NEAR(b.StartAngle, c.startAngle, 1e-9) << c.name;
    EXPECT_NEAR(b.EndAngle, c.endAngle, 1e-9) << c.name;
  }
}

// A Z-only block keeps the angles it had but still gets its Delta; a block with no axis word has
// not even Delta touched.
TEST_F(GarrayTest, SegmentAnglesKeepsTheAnglesOfBlocksWithoutXYWords) {
  TGCommand z = Block(40, 1, {1, 1, 0}, {1, 1, -2}, {}, kZ);
  z.StartAngle = 1.0;
  z.EndAngle = 2.0;
  SegmentAngles(z);
  ExpectNear(z.Delta, {0, 0, -2}, "Z delta");
  EXPECT_EQ(z.StartAngle, 1.0);
  EXPECT_EQ(z.EndAngle, 2.0);

  TGCommand none = Block(40, kNoMotion, {0, 0, 0}, {5, 0, 0}, {}, 0);
  none.Delta = MakePos(7, 7, 7);
  SegmentAngles(none);
  EXPECT_EQ(none.Delta, MakePos(7, 7, 7)) << "no axis word: nothing is computed";
}

// sin(-0.0005) is also below 0.001 in magnitude, so a near-full turn counts as no turn as well.
TEST_F(GarrayTest, SinAngleDiffSignsTheTurnAndFlattensTinyOnes) {
  EXPECT_EQ(SinAngleDiff(0.0005, 0), 0.0);
  EXPECT_EQ(SinAngleDiff(kTwoPi - 0.0005, 0), 0.0);
  EXPECT_DOUBLE_EQ(SinAngleDiff(kPi / 2, 0), 1.0);
  EXPECT_LT(SinAngleDiff(3 * kPi / 2, 0), 0) << "east to south turns right";
  EXPECT_GT(SinAngleDiff(kPi / 4, 0), 0) << "east to north-east turns left";
  EXPECT_NEAR(SinAngleDiff(0.1, 6.2), std::sin(0.1 - 6.2), 1e-15) << "across the wrap";
}

TEST_F(GarrayTest, FindNextXYBlockSkipsZOnlyAndWordlessEntries) {
  CmdArray = {Block(40, 1, {}, {1, 0, 0}), Block(40, 1, {}, {1, 0, -1}, {}, kZ),
              Block(40, kNoMotion, {}, {}, {}, 0), Block(40, 1, {}, {1, 1, 0}, {}, 1u << kAxisY),
              Block(40, 2, {}, {}, {1, 0, 0}, kIJ)};
  const std::vector<std::string> lines(CmdArray.size());
  EXPECT_EQ(FindNextXYBlock(-1, lines), 0);
  // From 0 the search skips the Z-only and wordless entries and stops at the Y-only one.
  EXPECT_EQ(FindNextXYBlock(0, lines), 3);
  EXPECT_EQ(FindNextXYBlock(3, lines), -1) << "an arc by its centre alone has no XY word";
  EXPECT_EQ(FindNextXYBlock(4, lines), -1);
  // The listing bounds the search, and so does the array.
  EXPECT_EQ(FindNextXYBlock(0, std::vector<std::string>(3)), -1);
  CmdArray.resize(2);
  EXPECT_EQ(FindNextXYBlock(0, lines), -1);
}

class ParseAndDrawTest : public GarrayTest {
 protected:
  void SetUp() override {
    GarrayTest::SetUp();
    // A panel height of 100 with unit scale and no pan maps program Y to screen 100 - Y, so Y10
    // lands on row 90.
    Hooks.PreviewPanelHeight = [] { return 100; };
    PreviewScale = MakePos(1, 1, 0);
    ViewScale = MakePos(1, 1, 0);
    ViewPan = MakePosI(0, 0, 0);
    cmd.Comp = 40;
    cmd.Units = 21;
  }
  // The record persists across calls and across Draw calls in one test, so each line continues
  // from the target before it.
  std::string Draw(std::initializer_list<const char*> lines, TColor color = 0) {
    RecordingCanvas canvas;
    for (const char* l : lines) ParseAndDrawLine(cmd, l, canvas, color);
    return canvas.Describe();
  }
  TGCommand cmd;  // the drawing pass's record
};

TEST_F(ParseAndDrawTest, ControllerDrawsMovesButNotRapidsAndTheOffsetInYellow) {
  UseProfile(cpController);
  // Both G0 lines and M5 draw nothing. G42 on an eastward line puts the offset 2 mm to -Y, which
  // is screen row 92. The last line runs from (40,10) up to Y20, which is rows 90 to 80.
  EXPECT_EQ(Draw({"G0 X10 Y10", "G1 X20", "G42 T5 G1 X30", "M5", "G0 X40", "G40 G1 Y20"}),
            "line 0xFFFFFF (10,90)-(20,90)\n"
            "line 0xFFFFFF (20,90)-(30,90)\n"
            "line 0x00FFFF (20,92)-(30,92)\n"
            "line 0xFFFFFF (40,90)-(40,80)\n");
  // The last line started where G0 X40 left off.
  EXPECT_EQ(cmd.Start, MakePos(40, 10, 0)) << "each line continues from the last target";
}

TEST_F(ParseAndDrawTest, ControllerDrawsArcsInTheirDepthColour) {
  UseProfile(cpController);
  ProgramBox.MinZ = -4;
  // Centre (10,0)+(-10,0) = (0,0) and radius 10 give the box (-10,90)-(10,110); G41 on a G3 is
  // inside, so the offset box shrinks to radius 8.
  EXPECT_EQ(Draw({"G0 X10 Y0 Z-2", "G41 T5 G3 X0 Y10 I-10"}),
            "arc 0xFF7F7F box (-10,90)-(10,110) from (10,100) to (0,90)\n"
            "arc 0x00FFFF box (-8,92)-(8,108) from (8,100) to (0,92)\n");
}

TEST_F(ParseAndDrawTest, CamEditorDrawsEveryLineInTheCallersColourAndTheOffsetInGreen) {
  UseProfile(cpCamEditor);
  // Unlike the controller, the CAM editor draws the opening G0 as well, from the origin at screen
  // (0,100).
  EXPECT_EQ(Draw({"G0 X10 Y10", "G41 T400 G1 X20"}, 0x00FF00),
            "line 0x00FF00 (0,100)-(10,90)\n"
            "line 0x00FF00 (10,90)-(20,90)\n"
            "line 0x008000 (10,88)-(20,88)\n");
  DepthFloor = -10;
  // With color 0 the line takes its depth colour, here Z-5 against a floor of -10. It starts at
  // X20, where the previous Draw call left the record.
  EXPECT_EQ(Draw({"G40 G1 X30 Z-5"}), "line 0xFF7F7F (20,90)-(30,90)\n");
}

TEST_F(ParseAndDrawTest, AFailedLineIsDrawnAsTheInterpreterLeftIt) {
  UseProfile(cpController);
  // X is read before the bad F word stops the line; Motion stays that of
  // the line before.
  EXPECT_EQ(Draw({"G1 X5 Y5", "X10 F"}),
            "line 0xFFFFFF (0,100)-(5,95)\n"
            "line 0xFFFFFF (5,95)-(10,95)\n");
}

}  // namespace
}  // namespace cnc::garray_test
