#include "comppath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "garray.h"
#include "gcode.h"
#include "geometry.h"

namespace cnc {
namespace {

// Corners are worked by hand; the crossings come out of square roots.
constexpr double kMm = 1e-9;

// The program interpreted as the run's parse pass does it: from the origin,
// each block with its delta, angles and line number.
std::vector<TGCommand> Parse(const std::vector<std::string>& lines) {
  TInterpreter interp(TPosition{});
  TGCommand& cmd = interp.Record();
  std::vector<TGCommand> out;
  for (const std::string& line : lines) {
    EXPECT_GE(interp.NextLine(line), 0) << line;
    SegmentAngles(cmd);
    cmd.LineNo = static_cast<int32_t>(out.size());
    out.push_back(cmd);
  }
  return out;
}

class CompPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreGlobals();
    ToolRadius[3] = 2.0;
  }
  void TearDown() override { ResetCoreGlobals(); }

  // The corner between lines a and b of a program, with a's offset placed
  // at its own offset start.
  TCorner Corner(const std::vector<std::string>& program, size_t a, size_t b, TGCommand* segOut = nullptr) {
    const std::vector<TGCommand> blocks = Parse(program);
    TGCommand seg = PlaceOffsetSegment(blocks[a], OffsetSegment(blocks[a]).Start);
    const TCorner c = JoinCorner(blocks[a], seg, blocks[b]);
    if (segOut) *segOut = seg;
    return c;
  }
};

// Inside corners end the first offset path where the next one starts; the
// crossing lies at the tool radius from both programmed walls.
TEST_F(CompPathTest, InsideCornersAreTrimmedAtTheCrossing) {
  struct Case {
    const char* name;
    std::vector<std::string> program;
    TPosition meet;
  } cases[] = {
      // Left turn with the tool on the left: walls y = 0 and x = 10.
      {"line-line G41", {"G41 T3 G1 X0 Y0 F600", "X10", "Y10"}, {8, 2, 0}},
      // Right turn with the tool on the right.
      {"line-line G42", {"G42 T3 G1 X0 Y0 F600", "X10", "Y-10"}, {8, -2, 0}},
      // A line along y = 0 into a G3 arc around the origin: the offset line
      // y = 2 meets the offset circle of radius 8 (inside of a G3 under G41).
      {"line-arc", {"G41 T3 G1 X0 Y0 F600", "X10", "G3 X0 Y10 I-10 J0"}, {std::sqrt(60.0), 2, 0}},
      // A G3 arc around the origin from (10, 0) to (0, 10), then down the Y
      // axis: the offset line x = 2 meets the offset circle of radius 8.
      {"arc-line", {"G41 T3 G1 X10 Y0 F600", "G3 X0 Y10 I-10 J0", "G1 X0 Y0"}, {2, std::sqrt(60.0), 0}},
      // Two G3 arcs meeting at (0, 10) with a left turn: offset circles of
      // radius 8 around (0, 0) and (10, 10) cross at 5 -+ sqrt(7).
      {"arc-arc", {"G41 T3 G1 X10 Y0 F600", "G3 X0 Y10 I-10 J0", "G3 X10 Y0 I10 J0"},
       {5 - std::sqrt(7.0), 5 + std::sqrt(7.0), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGCommand seg;
    const TCorner corner = Corner(c.program, 1, 2, &seg);
    ASSERT_EQ(corner.Kind, TCornerKind::Trimmed);
    EXPECT_NEAR(seg.Target.X, c.meet.X, kMm);
    EXPECT_NEAR(seg.Target.Y, c.meet.Y, kMm);
    EXPECT_NEAR(seg.Delta.X, seg.Target.X - seg.Start.X, kMm);
    // The next block, placed at the crossing, starts there on its own path.
    const std::vector<TGCommand> blocks = Parse(c.program);
    const TGCommand next = PlaceOffsetSegment(blocks[2], seg.Target);
    EXPECT_NEAR(next.Start.X, c.meet.X, kMm);
    if (next.Motion >= 2) {
      const TGCommand plain = OffsetSegment(blocks[2]);
      // Same centre as the untrimmed offset arc.
      EXPECT_NEAR(next.Start.X + next.IJK.X, plain.Start.X + plain.IJK.X, kMm);
      EXPECT_NEAR(next.Start.Y + next.IJK.Y, plain.Start.Y + plain.IJK.Y, kMm);
    }
  }
}

TEST_F(CompPathTest, OutsideCornersAndReversalsGoAroundTheCorner) {
  struct Case {
    const char* name;
    std::vector<std::string> program;
    int motion;
  } cases[] = {
      {"right turn under G41", {"G41 T3 G1 X0 Y0 F600", "X10", "Y-10"}, 2},
      {"left turn under G42", {"G42 T3 G1 X0 Y0 F600", "X10", "Y10"}, 3},
      {"reversal under G41", {"G41 T3 G1 X0 Y0 F600", "X10", "X0"}, 2},
      {"reversal under G42", {"G42 T3 G1 X0 Y0 F600", "X10", "X0"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCorner corner = Corner(c.program, 1, 2);
    ASSERT_EQ(corner.Kind, TCornerKind::Arc);
    EXPECT_EQ(corner.Link.Motion, c.motion);
    // Centred on the programmed corner (10, 0), radius 2 at both ends.
    const TPosition centre = PosAdd(corner.Link.Start, corner.Link.IJK);
    EXPECT_NEAR(centre.X, 10, kMm);
    EXPECT_NEAR(centre.Y, 0, kMm);
    EXPECT_NEAR(std::hypot(corner.Link.Target.X - 10, corner.Link.Target.Y), 2, kMm);
  }
}

TEST_F(CompPathTest, TangentBlocksGetAStraightLinkAndUncompensatedOnesNone) {
  EXPECT_EQ(Corner({"G41 T3 G1 X0 Y0 F600", "X10", "X20"}, 1, 2).Kind, TCornerKind::Line);
  EXPECT_NEAR(PosLength(Corner({"G41 T3 G1 X0 Y0 F600", "X10", "G3 X20 Y10 I0 J10"}, 1, 2).Link.Delta), 0, kMm);
  EXPECT_EQ(Corner({"G41 T3 G1 X0 Y0 F600", "X10", "G40 Y10"}, 1, 2).Kind, TCornerKind::None);
  EXPECT_EQ(Corner({"G41 T3 G1 X0 Y0 F600", "X10", "G0 Y10"}, 1, 2).Kind, TCornerKind::None);
}

// How far the planner would carry the tool along a placed or trimmed
// block: its chord for a line; for an arc the sweep the planner takes from
// its start and end (an end on the start, or a hair before it, is a whole
// turn) times its radius.
double TravelMm(const TGCommand& seg) {
  if (seg.Motion != 2 && seg.Motion != 3) return std::hypot(seg.Delta.X, seg.Delta.Y);
  const double r = std::hypot(seg.IJK.X, seg.IJK.Y);
  const double a0 = std::atan2(-seg.IJK.Y, -seg.IJK.X);
  const double a1 = std::atan2(seg.Delta.Y - seg.IJK.Y, seg.Delta.X - seg.IJK.X);
  double sweep = seg.Motion == 2 ? a0 - a1 : a1 - a0;
  while (sweep <= 0.0) sweep += kTwoPi;
  while (sweep > kTwoPi) sweep -= kTwoPi;
  return r * sweep;
}

// A point on the circle of radius 8 around the origin (the offset circle of
// "G3 X0 Y10 I-10 J0" from (10, 0) under G41 with radius 2).
TPosition OnCircle8(double angle) { return {8.0 * std::cos(angle), 8.0 * std::sin(angle), 0.0}; }

// An offset arc trimmed, or started, at a crossing that rounding puts on or
// a hair beyond its own end must shrink to nothing, not run as a whole turn
// of the circle through the wall.
TEST_F(CompPathTest, ArcsTrimmedToAHairNeverBecomeAWholeTurn) {
  const std::vector<std::string> program = {"G41 T3 G1 X10 Y0 F600", "G3 X0 Y10 I-10 J0", "G1 X0 Y0"};
  const std::vector<TGCommand> blocks = Parse(program);
  // Arc then line: the crossing is at (2, sqrt 60); the arc is placed to
  // start right there, so nothing of it is left after the corner.
  const double meet = std::atan2(std::sqrt(60.0), 2.0);
  for (const double hair : {-1e-7, -1e-10, 0.0, 1e-10, 1e-7}) {
    SCOPED_TRACE(hair);
    TGCommand seg = PlaceOffsetSegment(blocks[1], OnCircle8(meet + hair));
    const TCorner corner = JoinCorner(blocks[1], seg, blocks[2]);
    ASSERT_EQ(corner.Kind, TCornerKind::Trimmed);
    EXPECT_LT(TravelMm(seg), 1e-3);
    EXPECT_NEAR(seg.Target.X, 2.0, 1e-6);
  }
  // The arc joined at (or a hair past) its own end: the next block after a
  // crossing that lies on that end.
  for (const double hair : {-1e-10, 0.0, 1e-10, 1e-7}) {
    SCOPED_TRACE(hair);
    const TGCommand seg = PlaceOffsetSegment(blocks[1], OnCircle8(kPi / 2.0 + hair));
    EXPECT_LT(TravelMm(seg), 1e-3);
  }
  // Still a quarter when joined at its start, and a programmed whole circle
  // stays whole when the tool joins it a hair off its start.
  EXPECT_NEAR(TravelMm(PlaceOffsetSegment(blocks[1], OnCircle8(0.0))), 8.0 * kPi / 2.0, 1e-9);
  const std::vector<TGCommand> circle = Parse({"G41 T3 G1 X10 Y0 F600", "G3 X10 Y0 I-10 J0"});
  for (const double hair : {-1e-12, 0.0, 1e-12, 1e-4}) {
    SCOPED_TRACE(hair);
    EXPECT_NEAR(TravelMm(PlaceOffsetSegment(circle[1], OnCircle8(hair))), 16.0 * kPi, 1e-6);
  }
}

// A turn back that is not quite straight back is an inside or an outside
// corner by its side, however small the angle: with the tool inside so
// narrow a corner it cannot go around the tip and come back along the wall
// without cutting into the first one.
TEST_F(CompPathTest, NearReversalsAreInsideOrOutsideCornersBySide) {
  struct Case {
    const char* name;
    std::vector<std::string> program;
    TCornerKind kind;
  } cases[] = {
      {"straight back G41", {"G41 T3 G1 X0 Y0 F600", "X10", "X0"}, TCornerKind::Arc},
      {"back to the left under G41", {"G41 T3 G1 X0 Y0 F600", "X10", "X0 Y0.005"}, TCornerKind::ToolTooLarge},
      {"back to the right under G41", {"G41 T3 G1 X0 Y0 F600", "X10", "X0 Y-0.005"}, TCornerKind::Arc},
      {"back to the right under G42", {"G42 T3 G1 X0 Y0 F600", "X10", "X0 Y-0.005"}, TCornerKind::ToolTooLarge},
      {"back to the left under G42", {"G42 T3 G1 X0 Y0 F600", "X10", "X0 Y0.005"}, TCornerKind::Arc},
      {"diagonal straight back", {"G41 T3 G1 X0 Y0 F600", "X3 Y4", "X0 Y0"}, TCornerKind::Arc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Corner(c.program, 1, 2).Kind, c.kind);
  }
}

// The corner and arc checks the loader runs: the line reported is the block
// the tool cannot start, or the arc it cannot follow.
TEST_F(CompPathTest, ToolTooLargeForACornerOrAnArcIsFound) {
  struct Case {
    const char* name;
    std::vector<std::string> program;
    int32_t badLine;
  } cases[] = {
      {"fits", {"G41 T3 G1 X0 Y0 F600", "X10", "Y10", "X0", "Y0"}, -1},
      // A wall of 1 mm between two inside corners is shorter than the radius.
      {"short wall", {"G41 T3 G1 X0 Y0 F600", "X10", "Y1", "X0"}, 2},
      {"tight inside arc", {"G41 T3 G1 X10 Y0 F600", "G3 X8 Y2 I-2 J0"}, 1},
      {"tight arc on the outside side is fine", {"G41 T3 G1 X10 Y0 F600", "G2 X8 Y-2 I-2 J0"}, -1},
      {"uncompensated", {"G1 X0 Y0 F600", "X10", "Y1", "X0"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TToolFitCheck check;
    int32_t found = -1;
    for (const TGCommand& b : Parse(c.program)) {
      const int32_t bad = check.Add(b);
      if (found < 0) found = bad;
    }
    EXPECT_EQ(found, c.badLine);
  }
}

}  // namespace
}  // namespace cnc
