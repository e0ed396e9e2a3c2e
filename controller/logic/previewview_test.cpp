// The preview's drawing, its hover read-out, the wheel zoom and the
// animation's steps, on a recording canvas and the core's globals.
#include "previewview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "preview.h"
#include "recording_canvas.h"
#include "run.h"

namespace cncctl {
namespace {

using cnc::testing::CanvasOp;
using cnc::testing::OpKind;
using cnc::testing::RecordingCanvas;

class PreviewViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cnc::ResetCoreGlobals();
    cnc::Hooks.PreviewPanelHeight = [] { return 500; };
    cnc::PreviewScale = {2.0, 2.0, 0.0};
    cnc::PanX = 0;
    cnc::PanY = 0;
    cnc::Ust.TableMin = {-10.0, -5.0, 0.0};
    cnc::Ust.TableMax = {290.0, 195.0, 50.0};
    StopLine = 0;
    StartPoint = {};
    WheelCount = 0;
  }
  void TearDown() override {
    StopLine = 0;
    StartPoint = {};
    WheelCount = 0;
    cnc::ResetCoreGlobals();
  }
};

TEST_F(PreviewViewTest, TableOutlineIsAnAquaRectangleThroughTheLimits) {
  RecordingCanvas canvas;
  DrawTableOutline(canvas);
  // (-10, -5) -> (-20, 510); (290, 195) -> (580, 110).
  const std::vector<CanvasOp> drawn = canvas.Drawn();
  ASSERT_EQ(drawn.size(), 4u) << canvas.Describe();
  const int32_t expected[4][2] = {{-20, 110}, {580, 110}, {580, 510}, {-20, 510}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(drawn[i].Kind, OpKind::Line);
    EXPECT_EQ(drawn[i].Color, kTableColor);
    EXPECT_EQ(drawn[i].To.X, expected[i][0]) << i;
    EXPECT_EQ(drawn[i].To.Y, expected[i][1]) << i;
  }
  EXPECT_EQ(drawn[0].From.X, -20);
  EXPECT_EQ(drawn[0].From.Y, 510);
}

TEST_F(PreviewViewTest, MarksWorkZeroCurrentPositionAndOnlyFixPointsAwayFromTheAxes) {
  cnc::CurPos = {50.0, 20.0, 3.0};
  cnc::FixPoints[0] = {10.0, 0.0, 0.0};  // on the X axis: not marked
  cnc::FixPoints[1] = {10.0, 10.0, 0.0};
  cnc::FixPoints[3] = {0.0, 7.0, 0.0};  // on the Y axis: not marked
  const std::vector<TPreviewMark> marks = PreviewMarks();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].Text, "W");
  EXPECT_EQ(marks[0].Color, kMarkWColor);
  EXPECT_EQ(marks[0].At.X, 0);
  EXPECT_EQ(marks[0].At.Y, 500);
  EXPECT_EQ(marks[0].TextAt.Y, 502);
  EXPECT_EQ(marks[1].Text, "C");
  EXPECT_EQ(marks[1].Color, kMarkCColor);
  EXPECT_EQ(marks[1].At.X, 100);
  EXPECT_EQ(marks[1].TextAt.Y, 460 - 15);
  // The second FIX point is labelled 2 and sits at its own place.
  EXPECT_EQ(marks[2].Text, "2");
  EXPECT_EQ(marks[2].Color, kMarkFixColor);
  EXPECT_EQ(marks[2].At.X, 20);
  EXPECT_EQ(marks[2].At.Y, 480);
  EXPECT_EQ(marks[2].TextAt.X, 22);
}

TEST_F(PreviewViewTest, LinesBeforeAPendingStopAreYellowAndTheDrawingStartsAtStartPoint) {
  StopLine = 5;
  StartPoint = {5.0, 5.0, 0.0};
  cnc::CurPos = {100.0, 100.0, 0.0};
  const std::vector<std::string> lines = {"G1 X10 F600", "Y10", "X20", "Y20", "X30", "Y30", "X40", "M30"};
  RecordingCanvas canvas;
  DrawPreviewProgram(canvas, lines);
  const std::vector<CanvasOp> drawn = canvas.Drawn();
  ASSERT_EQ(drawn.size(), 7u) << canvas.Describe();
  EXPECT_EQ(drawn[0].From.X, 10);  // StartPoint, not CurPos
  EXPECT_EQ(drawn[0].From.Y, 490);
  for (std::size_t i = 0; i < drawn.size(); ++i)
    EXPECT_EQ(drawn[i].Color, i < 5 ? kDoneColor : cnc::kColorWhite) << i;
  EXPECT_EQ(cnc::CurrentCmd.Target.X, 40.0);

  // Without a pending job the same program starts at the current position,
  // all in its depth colour.
  StopLine = -1;
  canvas.Clear();
  DrawPreviewProgram(canvas, lines);
  ASSERT_EQ(canvas.Drawn().size(), 7u);
  EXPECT_EQ(canvas.Drawn()[0].From.X, 200);
  for (const CanvasOp& op : canvas.Drawn()) EXPECT_EQ(op.Color, cnc::kColorWhite);
}

TEST_F(PreviewViewTest, HoverShowsOneWarningInTheirOrderAndTheCurrentZ) {
  cnc::CurPos = {1.0, 2.0, -3.5};
  struct Case {
    double x, y;
    const char* warning;
  } cases[] = {{-11, -6, "X < MIN !"}, {-11, 300, "X < MIN !"}, {0, -6, "Y < MIN !"},
               {291, 300, "X > MAX !"}, {100, 196, "Y > MAX !"}, {100, 100, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(HoverWarning({c.x, c.y, 0.0}), c.warning) << c.x << "," << c.y;
  cnc::PanX = 10;
  cnc::PanY = -20;
  const cnc::TPosition p = HoverPoint(30, 460, 500);
  EXPECT_DOUBLE_EQ(p.X, 20.0);
  EXPECT_DOUBLE_EQ(p.Y, 10.0);
  EXPECT_EQ(p.Z, -3.5);
}

TEST_F(PreviewViewTest, ZoomKeepsThePointUnderTheMouse) {
  cnc::PreviewScale = {10.0, 10.0, 0.0};
  EXPECT_TRUE(ZoomStep(120, 100, 199, 500));
  EXPECT_DOUBLE_EQ(cnc::PreviewScale.X, 11.0);
  EXPECT_DOUBLE_EQ(cnc::PreviewScale.Y, 11.0);
  // y' = 300; world (10, 30) at scale 11 is (110, 330).
  EXPECT_EQ(cnc::PanX, 10);
  EXPECT_EQ(cnc::PanY, 30);
  EXPECT_EQ(WheelCount, 0);
}

TEST_F(PreviewViewTest, RefusedNotchesAtTheLimitsAreCountedAndUndoneFirst) {
  cnc::PreviewScale = {30.0, 30.0, 0.0};
  EXPECT_TRUE(ZoomStep(120, 0, 0, 500));
  EXPECT_NEAR(cnc::PreviewScale.X, 33.0, 1e-9);
  EXPECT_FALSE(ZoomStep(120, 0, 0, 500));  // beyond 30: refused, counted
  EXPECT_EQ(WheelCount, 1);
  EXPECT_NEAR(cnc::PreviewScale.X, 33.0, 1e-9);
  EXPECT_FALSE(ZoomStep(-120, 0, 0, 500));  // cancels the count only
  EXPECT_EQ(WheelCount, 0);
  EXPECT_NEAR(cnc::PreviewScale.X, 33.0, 1e-9);
  EXPECT_TRUE(ZoomStep(-120, 0, 0, 500));
  EXPECT_NEAR(cnc::PreviewScale.X, 30.0, 1e-9);

  cnc::PreviewScale = {0.1, 0.1, 0.0};
  EXPECT_TRUE(ZoomStep(-120, 0, 0, 500));
  EXPECT_NEAR(cnc::PreviewScale.X, 0.1 / 1.1, 1e-12);
  EXPECT_FALSE(ZoomStep(-120, 0, 0, 500));
  EXPECT_EQ(WheelCount, -1);
}

TEST_F(PreviewViewTest, ZoomRefusesAViewBeyond32BitScreenCoordinates) {
  // A program a hundred kilometres wide at 25 px/mm: one more notch would put
  // its far end past 2^31 pixels.
  cnc::ProgramBox.MaxX = 1.0e8;
  cnc::PreviewScale = {25.0, 25.0, 0.0};
  EXPECT_FALSE(ZoomStep(120, 50, 50, 500));
  EXPECT_FALSE(ZoomStep(120, 50, 50, 500));
  EXPECT_EQ(WheelCount, 2);
  EXPECT_EQ(cnc::PreviewScale.X, 25.0);
  // A pan far out at the mouse point is refused the same way.
  cnc::ProgramBox.MaxX = 0.0;
  WheelCount = 0;
  cnc::PanX = 2'000'000'000;
  EXPECT_FALSE(ZoomStep(120, 50, 50, 500));
  EXPECT_EQ(cnc::PanX, 2'000'000'000);
  // A zero scale (no view yet) never yields NaN pans.
  cnc::PanX = 0;
  WheelCount = 0;
  cnc::PreviewScale = {0.0, 0.0, 0.0};
  EXPECT_FALSE(ZoomStep(-120, 50, 50, 500));
  EXPECT_EQ(cnc::PanX, 0);
  EXPECT_EQ(cnc::PreviewScale.X, 0.0);
}

TEST(PreviewAnimeTest, StepsThroughTheListingAndEndsAfterTheLastLine) {
  EXPECT_EQ(AnimeNextLine(-1, 0), -1);  // an empty listing ends on the first tick
  EXPECT_EQ(AnimeNextLine(-1, 2), 0);
  EXPECT_EQ(AnimeNextLine(0, 2), 1);
  EXPECT_EQ(AnimeNextLine(1, 2), -1);
  const TStepTimes t = StepTimes(2.6 / 60.0, 1.6, 10.0);
  EXPECT_EQ(t.Block, "3 s");
  EXPECT_EQ(t.Elapsed, "2 min");
  EXPECT_EQ(t.Left, "8 min");
  EXPECT_EQ(ToggledDigits(3), 2);
  EXPECT_EQ(ToggledDigits(2), 3);
}

}  // namespace
}  // namespace cncctl
