/*
 * Checks the preview routines against the core globals they read and write. SetUp and TearDown
 * reset those globals, and SetUp routes the panel-height hook to the fixture's `panelHeight`. Each
 * test sets a profile and view, then calls WorldToScreen, DepthColor, DrawSegment, a fit routine
 * or ClearCanvas. Drawing is checked through RecordingCanvas's text record of canvas calls. The
 * hook reads `panelHeight` on every call, so a test can change the height between calls without
 * reinstalling it.
 */
#include "preview.h"

#include "recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cnc {
namespace {

using testing::OpKind;
using testing::RecordingCanvas;

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreGlobals();
    // Installed after the reset and capturing `this`, so every later TScreenMap::Current reads
    // whatever `panelHeight` holds at that moment.
    Hooks.PreviewPanelHeight = [this] { return panelHeight; };
  }
  void TearDown() override {
    // Resetting again keeps profile, views and floors set by one test from reaching the next.
    ResetCoreGlobals();
  }

  // The controller's view: 1 pixel per mm, no pan, a 500-pixel panel, so
  // world (x, y) lands on screen (x, 500 - y).
  void UnitView() {
    // A Z scale of 0 makes every mapped Z come out 0.
    PreviewScale = MakePos(1, 1, 0);
    PanX = 0;
    PanY = 0;
    panelHeight = 500;
  }

  // Every field not set here keeps TGCommand's default; an omitted `ijk` is a zero centre offset,
  // which DrawSegment draws as a chord.
  static TGCommand Block(uint8_t motion, TPosition start, TPosition target,
                         TPosition ijk = {}) {
    TGCommand b;
    b.Motion = motion;
    b.Start = start;
    b.Target = target;
    b.IJK = ijk;
    return b;
  }

  int32_t panelHeight = 500;
};

TEST_F(PreviewTest, WorldToScreenFlipsYAgainstThePanelOfEachProfile) {
  struct Case {
    TCoreProfile profile;
    int32_t height;
    TPositionI expected;
  };
  // The CAM editor rounds its panel height down to a multiple of 5 first.
  const Case cases[] = {
      {cpController, 500, {10, 460, 0}},
      {cpController, 503, {10, 463, 0}},
      {cpCamEditor, 503, {10, 460, 0}},
      {cpCamEditor, 500, {10, 460, 0}},
  };
  // Both views get the same scale and pan, so only the profile's panel height differs. Controller,
  // 500: x = 10*2 - 10 = 10, y = 500 - 20 + (-20) = 460; 503 gives 463. The CAM editor first turns
  // 503 into 500, giving 460 again.
  for (const auto& c : cases) {
    CoreProfile = c.profile;
    panelHeight = c.height;
    PreviewScale = MakePos(2, 2, 0);
    PanX = 10;
    PanY = -20;
    ViewScale = MakePos(2, 2, 0);
    ViewPan = MakePosI(10, -20, 0);
    const TPositionI q = WorldToScreen(MakePos(10, 10, 0));
    EXPECT_EQ(q.X, c.expected.X) << c.height;
    EXPECT_EQ(q.Y, c.expected.Y) << c.height;
  }
}

// Controller: 1*2 - 0 = 2. CAM editor: x = 10 - (-50) = 60, y = 100 - 10 + (-50) = 40. The other
// profile's view plays no part.
TEST_F(PreviewTest, WorldToScreenUsesTheViewOfTheProfileOnly) {
  PreviewScale = MakePos(2, 2, 0);
  PanX = 0;
  PanY = 0;
  ViewScale = MakePos(10, 10, 0);
  ViewPan = MakePosI(-50, -50, 0);
  panelHeight = 100;
  EXPECT_EQ(WorldToScreen(MakePos(1, 1, 0)).X, 2);
  CoreProfile = cpCamEditor;
  EXPECT_EQ(WorldToScreen(MakePos(1, 1, 0)).X, 60);
  EXPECT_EQ(WorldToScreen(MakePos(1, 1, 0)).Y, 40);
}

// With a zero panel height, y is just the negated scaled value. So 2.5 gives (2, -2) and 3.5 gives
// (4, -4) under round-half-to-even.
TEST_F(PreviewTest, WorldToScreenRoundsHalvesToTheEvenPixel) {
  PreviewScale = MakePos(1, 1, 1);
  panelHeight = 0;
  struct Case {
    double mm;
    int32_t x, y;
  };
  const Case cases[] = {{2.5, 2, -2},   {3.5, 4, -4},     {-2.5, -2, 2},  {-3.5, -4, 4},
                        {0.5, 0, 0},    {2.4999, 2, -2},  {2.5001, 3, -3}, {-0.5001, -1, 1},
                        {1e12, std::numeric_limits<int32_t>::max(), -std::numeric_limits<int32_t>::max()}};
  for (const auto& c : cases) {
    const TPositionI q = WorldToScreen(MakePos(c.mm, c.mm, c.mm));
    EXPECT_EQ(q.X, c.x) << c.mm;
    EXPECT_EQ(q.Y, c.y) << c.mm;
    EXPECT_EQ(q.Z, Round(c.mm)) << c.mm;
  }
  EXPECT_EQ(WorldToScreen(MakePos(std::nan(""), 0, 0)).X, 0);
}

// Pan and scaled values are combined in 64 bits before Saturate32, so both sums pass the int32
// range and clamp to its maximum instead of wrapping.
TEST_F(PreviewTest, WorldToScreenSaturatesInsteadOfOverflowing) {
  PreviewScale = MakePos(1e6, 1e6, 0);
  PanX = -2000;
  PanY = std::numeric_limits<int32_t>::max();
  const TPositionI q = WorldToScreen(MakePos(1e9, -1e9, 0));
  EXPECT_EQ(q.X, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(q.Y, std::numeric_limits<int32_t>::max());
}

// -5 against floor -10 gives ratio 0.5, so k = 128 (127.5 to even) and level 127, which is
// 0xFF7F7F. The -12 target first lowers the floor to -12, so its ratio is 1 and it is pure blue.
// At -0.01, k rounds to 0, so it stays white although below zero.
TEST_F(PreviewTest, DepthColorRampsFromWhiteToBlueAndLowersTheFloor) {
  ProgramBox.MinZ = -10;
  struct Case {
    double z;
    TColor color;
    double floorAfter;
  };
  // In order: the -12 target lowers the floor for the blocks after it.
  const Case cases[] = {
      {0.0, 0xFFFFFF, -10}, {3.0, 0xFFFFFF, -10},   {-5.0, 0xFF7F7F, -10},
      {-10.0, 0xFF0000, -10}, {-12.0, 0xFF0000, -12}, {-6.0, 0xFF7F7F, -12},
      {-0.01, 0xFFFFFF, -12},
  };
  for (const auto& c : cases) {
    TGCommand b;
    b.Target.Z = c.z;
    EXPECT_EQ(DepthColor(b), c.color) << c.z;
    EXPECT_EQ(ProgramBox.MinZ, c.floorAfter) << c.z;
  }
}

// A zero floor returns the default colour before the floor-lowering step, so MinZ never follows
// the targets.
TEST_F(PreviewTest, DepthColorWithoutAFloorIsTheDefaultAtEveryDepth) {
  // A program that never goes below zero has MinZ 0: nothing to ramp
  // against, and the floor must stay 0 rather than follow the targets.
  for (const double z : {0.0, -5.0, -1000.0, 7.0}) {
    TGCommand b;
    b.Target.Z = z;
    EXPECT_EQ(DepthColor(b), kColorWhite) << z;
    EXPECT_EQ(ProgramBox.MinZ, 0.0) << z;
  }
}

// Relative Z is target minus 5. 0 becomes -5, half of -10, giving 0xFF7F7F. 6 becomes 1, at or
// above zero, giving purple. -15 becomes -20, which first lowers DepthFloor, so the ratio is 1 and
// the colour is blue.
TEST_F(PreviewTest, DepthColorOfTheCamEditorIsRelativeToTheStartHeight) {
  CoreProfile = cpCamEditor;
  TGCommand b;
  b.Target.Z = -5;
  EXPECT_EQ(DepthColor(b), kColorPurple) << "a floor of 0 gives the default colour";
  ProgramBox.MinZ = -10;  // the controller's floor plays no part here
  EXPECT_EQ(DepthColor(b), kColorPurple);

  DepthFloor = -10;
  CamStartHeight = 5;
  b.Target.Z = 0;  // 5 below the start height
  EXPECT_EQ(DepthColor(b), 0xFF7F7Fu);
  b.Target.Z = 6;
  EXPECT_EQ(DepthColor(b), kColorPurple);
  b.Target.Z = -15;
  EXPECT_EQ(DepthColor(b), kColorBlue);
  EXPECT_EQ(DepthFloor, -20);
  EXPECT_EQ(ProgramBox.MinZ, -10);
}

// The Z-only case returns before the pen colour is set, so nothing is recorded. The kNoMotion
// block is neither straight nor an arc, so it gets a MoveTo but no drawn line.
TEST_F(PreviewTest, DrawSegmentLinesAndMovesThatDrawNothing) {
  UnitView();
  ProgramBox.MinZ = -10;
  struct Case {
    const char* name;
    TGCommand block;
    TColor color;
    const char* drawn;
  };
  const Case cases[] = {
      {"G1 in depth colour", Block(1, {0, 0, -5}, {10, 20, -5}), 0,
       "line 0xFF7F7F (0,500)-(10,480)\n"},
      {"G0 is drawn like G1 when passed", Block(0, {0, 0, 0}, {10, 0, 0}), 0,
       "line 0xFFFFFF (0,500)-(10,500)\n"},
      {"caller's colour", Block(1, {0, 0, -10}, {10, 0, -10}), kColorYellow,
       "line 0x00FFFF (0,500)-(10,500)\n"},
      {"Z-only move", Block(1, {5, 5, 0}, {5, 5, -3}), 0, ""},
      {"no move at all", Block(kNoMotion, {0, 0, 0}, {10, 10, 0}), 0, ""},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    DrawSegment(canvas, c.block, c.color);
    EXPECT_EQ(canvas.Describe(), c.drawn) << c.name;
  }
}

// The MoveTo to the start pixel (7, 500 - 8) comes before the motion check, so the pen ends there
// even though nothing is drawn.
TEST_F(PreviewTest, DrawSegmentLeavesThePenOnTheStartOfABlockThatDoesNotMove) {
  UnitView();
  RecordingCanvas canvas;
  DrawSegment(canvas, Block(kNoMotion, {7, 8, 0}, {10, 10, 0}), 0);
  EXPECT_EQ(canvas.PenPos(), MakePosI(7, 492, 0));
}

// G2 full circle: equal X and Y make a circle despite the Z change. Its centre is (10 - 6, 500 -
// (0 - 8)) = (4, 508) and its radius is sqrt(36 + 64) = 10. The tiny arcs map start and target to
// the same pixel, so the world sweep picks chord or circle. A radius of 0.2 px rounds to 0, giving
// a chord. With no centre and a full circle, nothing is drawn.
TEST_F(PreviewTest, DrawSegmentArcsRunCounterClockwiseOnTheScreen) {
  UnitView();
  struct Case {
    const char* name;
    TGCommand block;
    const char* drawn;
  };
  // Centre (0, 0) lands on (0, 500); both quarter arcs are the same on
  // screen: G3 from its start to its target, G2 from its target to its start.
  const Case cases[] = {
      {"G3 quarter", Block(3, {10, 0, 0}, {0, 10, 0}, {-10, 0, 0}),
       "arc 0xFFFFFF box (-10,490)-(10,510) from (10,500) to (0,490)\n"},
      {"G2 quarter", Block(2, {0, 10, 0}, {10, 0, 0}, {0, -10, 0}),
       "arc 0xFFFFFF box (-10,490)-(10,510) from (10,500) to (0,490)\n"},
      {"G2 full circle", Block(2, {10, 0, 0}, {10, 0, -1}, {-6, -8, 0}),
       "circle 0xFFFFFF (4,508) r10\n"},
      {"G3 full circle", Block(3, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}),
       "circle 0xFFFFFF (20,500) r10\n"},
      // Start and target share one screen direction: a sliver is its chord,
      // never a whole circle...
      {"tiny G3", Block(3, {100, 0, 0}, {99.9999, 0.004, 0}, {-100, 0, 0}),
       "line 0xFFFFFF (100,500)-(100,500)\n"},
      {"tiny G2", Block(2, {99.9999, 0.004, 0}, {100, 0, 0}, {-99.9999, -0.004, 0}),
       "line 0xFFFFFF (100,500)-(100,500)\n"},
      // ...while an arc just short of a full turn is a circle.
      {"almost full G3", Block(3, {100, 0, 0}, {99.9999, -0.004, 0}, {-100, 0, 0}),
       "circle 0xFFFFFF (0,500) r100\n"},
      // No centre: nothing to draw an arc around, the move shows as its chord.
      {"no centre", Block(2, {0, 0, 0}, {10, 0, 0}), "line 0xFFFFFF (0,500)-(10,500)\n"},
      {"no centre, full", Block(2, {0, 0, 0}, {0, 0, 0}), ""},
      {"radius under half a pixel", Block(3, {0, 0, 0}, {0.4, 0, 0}, {0.2, 0, 0}),
       "line 0xFFFFFF (0,500)-(0,500)\n"},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    DrawSegment(canvas, c.block, 0);
    EXPECT_EQ(canvas.Describe(), c.drawn) << c.name;
  }
}

// 103 becomes 100, so centre (0,0) lands on (0,100) and the radius is 2*5 = 10. DepthFloor is
// still 0, so the colour is the CAM editor's purple.
TEST_F(PreviewTest, DrawSegmentScalesTheArcRadiusByTheViewOfTheProfile) {
  CoreProfile = cpCamEditor;
  ViewScale = MakePos(5, 5, 0);
  ViewPan = MakePosI(0, 0, 0);
  panelHeight = 103;  // counts as 100
  RecordingCanvas canvas;
  DrawSegment(canvas, Block(3, {2, 0, 0}, {2, 0, 0}, {-2, 0, 0}), 0);
  EXPECT_EQ(canvas.Describe(), "circle 0x800080 (0,100) r10\n");
}

// First case: min(660/110, 400/60) = 6. Second: pan = MinX*6 = -120 and MinY*6 = 60. Empty:
// min(200/10, 100/10) = 10.
TEST_F(PreviewTest, FitProgramViewPutsTheProgramInTheLowerLeftCorner) {
  struct Case {
    TProgramBox box;
    int32_t width, height;
    double scale;
    int32_t panX, panY;
  };
  const Case cases[] = {
      {{0, 100, 0, 50, -5, 0}, 660, 400, 6.0, 0, 0},
      {{-20, 80, 10, 60, 0, 0}, 660, 400, 6.0, -120, 60},
      // Height limits: 300 / 60 = 5 against 660 / 110 = 6.
      {{0, 100, 0, 50, 0, 0}, 660, 300, 5.0, 0, 0},
      // An empty program still gets the 10 mm margin.
      {{0, 0, 0, 0, 0, 0}, 200, 100, 10.0, 0, 0},
  };
  for (const auto& c : cases) {
    ProgramBox = c.box;
    FitProgramView(c.width, c.height);
    EXPECT_DOUBLE_EQ(PreviewScale.X, c.scale);
    EXPECT_DOUBLE_EQ(PreviewScale.Y, c.scale);
    EXPECT_EQ(PanX, c.panX);
    EXPECT_EQ(PanY, c.panY);
  }
}

// X counts as max(50, 100) + 30 = 130 mm, so 650/130 = 5; Y counts 130, so 520/130 = 4; the
// smaller, 4, wins. Pans are left untouched.
TEST_F(PreviewTest, FitTableViewShowsASmallTableAsAtLeast100MmButKeepsItsLimits) {
  Ust.TableMin = MakePos(0, 0, -50);
  Ust.TableMax = MakePos(50, 40, 0);
  PanX = -20;
  PanY = -20;
  const TUst before = Ust;
  FitTableView(650, 520);
  // min(650 / 130, 520 / 130) = 4.
  EXPECT_DOUBLE_EQ(PreviewScale.X, 4.0);
  EXPECT_DOUBLE_EQ(PreviewScale.Y, 4.0);
  EXPECT_EQ(Ust, before) << "the table limits are saved back into the setup tables";
  EXPECT_EQ(PanX, -20);
  EXPECT_EQ(PanY, -20);

  Ust.TableMin = MakePos(-10, 0, 0);
  Ust.TableMax = MakePos(300, 170, 0);
  // X span 30 + 300 + 10 = 340 gives 3; Y span 200 gives 5; X limits.
  FitTableView(1020, 1000);
  EXPECT_DOUBLE_EQ(PreviewScale.X, 1020.0 / 340.0);
}

TEST_F(PreviewTest, ClearCanvasPaintsTheViewRectangleOfTheProfileBlack) {
  PreviewRect = TRect{0, 0, 2000, 1500};
  ViewRect = TRect{0, 0, 800, 600};
  RecordingCanvas canvas;
  // A white brush beforehand shows that ClearCanvas sets black itself.
  canvas.SetBrushColor(kColorWhite);
  ClearCanvas(canvas);
  CoreProfile = cpCamEditor;
  ClearCanvas(canvas);
  EXPECT_EQ(canvas.Describe(),
            "fill 0x000000 (0,0)-(2000,1500)\n"
            "fill 0x000000 (0,0)-(800,600)\n");
}

}  // namespace
}  // namespace cnc
