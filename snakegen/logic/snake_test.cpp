/*
 * Tests for the snake logic: PlanSnake turns a TSnakeInput into a TSnakePlan or an error message,
 * WriteSnakeProgram renders a plan and a stamp as G-code text, ReadSnakeFields parses the text
 * fields, and PatternOf classifies a plan by its steps. Golden-file tests compare whole programs
 * line by line. Table-driven tests pin the step and level counts, the feeds, the refusals and the
 * parse messages. Later tests generate programs and pick out plunge and stroke lines by prefix.
 * The fixed kStamp makes the first line the same on every run, so whole files can be compared.
 */
#include "snake.h"
#include "snaketexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace snakegen {
namespace {

// Fixed time for every generated program here; TheFirstLineCarriesTheStamp expects it as 13-12-26
// 21:05:09 on the first line.
const TStamp kStamp{2026, 12, 13, 21, 5, 9};

// Binary mode keeps line ends byte for byte. An unopenable file yields an empty string, which
// MatchesGoldenFiles rejects before comparing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// getline drops each '\n', so a final line feed leaves no empty last entry; a '\r' would stay
// inside its line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A refused input comes back as readable text, so a golden comparison shows the planner's reason
// instead of dereferencing an empty plan.
std::string Generate(const TSnakeInput& in) {
  const TPlanResult r = PlanSnake(in);
  if (!r.Plan) return "refused: " + r.Error;
  return WriteSnakeProgram(*r.Plan, kStamp);
}

// Whole programs against files worked out by hand from the pass rules.
TEST(SnakeProgram, MatchesGoldenFiles) {
  TSnakeInput xPasses;
  xPasses.StepX = 10, xPasses.StepY = 0, xPasses.Far = 50, xPasses.StepZ = 0.5;
  TSnakeInput crossed;  // off the origin, surface above Z0, three levels
  crossed.Left = 10, crossed.Right = 60, crossed.Near = 5, crossed.Far = 45;
  crossed.StepX = 25, crossed.StepY = 20, crossed.Top = 2, crossed.Bottom = 1.1, crossed.StepZ = 0.3;
  TSnakeInput raised;  // 1 / 0.3 gives 3 levels of 0.333: raised to 4 of 0.25
  // A negative StepX means no X stepping, so this plan has Y passes only.
  raised.Right = 30, raised.Far = 20, raised.StepX = -5, raised.StepY = 10, raised.StepZ = 0.3;
  struct Case { const char* file; TSnakeInput in; };
  const Case cases[] = {
      {"defaults.nc", TSnakeInput{}}, {"x_passes.nc", xPasses}, {"crossed.nc", crossed},
      {"levels_raised.nc", raised},
  };
  for (const auto& c : cases) {
    // CNC_SOURCE_DIR is a build definition naming the source tree; the golden programs live under
    // snakegen/testdata.
    const std::string expected = ReadFile(std::string(CNC_SOURCE_DIR) + "/snakegen/testdata/" + c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    const std::string actual = Generate(c.in);
    const auto want = SplitLines(expected);
    const auto got = SplitLines(actual);
    // Comparing line by line first reports the first differing line with its number. The
    // whole-string check after it still catches extra or missing lines.
    for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
      ASSERT_EQ(got[i], want[i]) << c.file << " line " << i + 1;
    }
    EXPECT_EQ(actual, expected) << c.file;  // also line count and final line feed
  }
}

// Step count rule as these cases show it: k whole steps fit the span, and k + 1 is raised to the
// next even number. For example, 100 / 3 gives k = 33, so 34 steps of 100/34. Levels are the depth
// divided by |StepZ|, rounded up, with the step then shrunk to fit. For example, 1 / 0.3 gives
// 3.33, so 4 levels of 0.25.
TEST(SnakePlan, StepsShortenedToAnEvenCountAndLevelsNeverDeeperThanAsked) {
  struct Case {
    const char* what;
    TSnakeInput in;
    int32_t nX, nY, nZ;
    double stepX, stepY, stepZ;
  };
  // Starts from the default input and applies one change, so each case names only the fields it
  // alters.
  auto with = [](auto change) {
    TSnakeInput in;
    change(in);
    return in;
  };
  const Case cases[] = {
      {"defaults: 33 whole steps of 3 become 34", TSnakeInput{}, 0, 34, 1, 0.0, 100.0 / 34, 1.0},
      {"k + 1 = 11 is odd, so 12 steps",
       with([](TSnakeInput& i) { i.StepX = 10, i.StepY = 0; }), 12, 0, 1, 100.0 / 12, 0.0, 1.0},
      {"an exact fit still counts one more step",
       with([](TSnakeInput& i) { i.StepY = 25; }), 0, 6, 1, 0.0, 100.0 / 6, 1.0},
      {"a span shorter than a step gives 2 steps",
       with([](TSnakeInput& i) { i.Far = 2; }), 0, 2, 1, 0.0, 1.0, 1.0},
      {"3 levels of 0.333 are too deep: 4 of 0.25",
       with([](TSnakeInput& i) { i.StepZ = 0.3; }), 0, 34, 4, 0.0, 100.0 / 34, 0.25},
      {"depth below one step: one level of all of it",
       with([](TSnakeInput& i) { i.Bottom = -0.5, i.StepZ = 1; }), 0, 34, 1, 0.0, 100.0 / 34, 0.5},
      {"exact levels stay", with([](TSnakeInput& i) { i.StepZ = 0.25; }), 0, 34, 4, 0.0, 100.0 / 34, 0.25},
      {"crossed ranges collapse: Right to Left, Far to Near",
       with([](TSnakeInput& i) { i.Left = 50, i.Right = 10, i.Near = 30, i.Far = 20, i.StepX = 5; }),
       2, 2, 1, 0.0, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    const TPlanResult r = PlanSnake(c.in);
    ASSERT_TRUE(r.Plan) << c.what << ": " << r.Error;
    const TSnakePlan& p = *r.Plan;
    // nX and nY are checked only for a positive step; the step values are checked always and are 0
    // when there is no pass in that direction.
    if (c.in.StepX > 0) {
      EXPECT_EQ(p.nX, c.nX) << c.what;
    }
    if (c.in.StepY > 0) {
      EXPECT_EQ(p.nY, c.nY) << c.what;
    }
    EXPECT_EQ(p.nZ, c.nZ) << c.what;
    EXPECT_DOUBLE_EQ(p.StepX, c.stepX) << c.what;
    EXPECT_DOUBLE_EQ(p.StepY, c.stepY) << c.what;
    if (p.nZ > 0) {
      EXPECT_DOUBLE_EQ(p.StepZ, c.stepZ) << c.what;
    }
  }
  // The last case is the crossed one: Left 50, Right 10, Near 30, Far 20. Its plan must carry
  // Right 50 and Far 30, the Left and Near values. Both spans become 0, so both steps become 0.0
  // with 2 counted steps each.
  const TSnakePlan collapsed = *PlanSnake(std::end(cases)[-1].in).Plan;
  EXPECT_EQ(collapsed.Right, 50);
  EXPECT_EQ(collapsed.Far, 30);
}

// Feed is raised to at least 10, and the plunge is a third truncated. For example, 5 becomes 10
// with a plunge of 3, and 11 gives 3. The last case shows that INT32_MAX passes through:
// 2147483647 / 3 gives 715827882.
TEST(SnakePlan, FeedIsAtLeastTenAndPlungesAtAThird) {
  struct Case { int32_t typed, feed, plunge; };
  const Case cases[] = {{1000, 1000, 333}, {5, 10, 3}, {-200, 10, 3}, {11, 11, 3}, {2147483647, 2147483647, 715827882}};
  for (const auto& c : cases) {
    TSnakeInput in;
    in.Feed = c.typed;
    const TSnakePlan p = *PlanSnake(in).Plan;
    EXPECT_EQ(p.Feed, c.feed) << c.typed;
    EXPECT_EQ(p.PlungeFeed, c.plunge) << c.typed;
  }
  TSnakeInput slow;
  slow.Feed = 5;
  const auto lines = SplitLines(Generate(slow));
  EXPECT_EQ(lines[10], "F3");
  EXPECT_EQ(lines[12], "F10");
}

TEST(SnakePlan, RefusesWhatWouldBeMeaninglessOrDangerous) {
  struct Case { const char* what; TSnakeInput in; const char* message; };
  auto with = [](auto change) {
    TSnakeInput in;
    change(in);
    return in;
  };
  // The mixed cases fix the order of the checks. No step is reported before no depth. No depth is
  // reported before a zero StepZ and before a surface at or above the rapid height Z10, which is
  // why Bottom 12 reports no depth.
  const Case cases[] = {
      {"zero depth step", with([](TSnakeInput& i) { i.StepZ = 0; }), texts::kMsgStepZZero},
      // Negative steps mean no stepping; with neither step the program
      // would only go down and up.
      {"negative steps", with([](TSnakeInput& i) { i.StepX = -4, i.StepY = -3; }), texts::kMsgNoStep},
      {"both steps 0", with([](TSnakeInput& i) { i.StepX = 0, i.StepY = 0; }), texts::kMsgNoStep},
      {"StepY -3 alone", with([](TSnakeInput& i) { i.StepY = -3; }), texts::kMsgNoStep},
      {"no step and no depth", with([](TSnakeInput& i) { i.StepY = 0, i.Bottom = 0; }), texts::kMsgNoStep},
      {"surface at the rapid height", with([](TSnakeInput& i) { i.Top = 10; }), texts::kMsgTopAboveSafeZ},
      {"surface above it, face below", with([](TSnakeInput& i) { i.Top = 12, i.Bottom = 9; }),
       texts::kMsgTopAboveSafeZ},
      // The face not below the surface: no level, the program would only go
      // down and up. Checked before the rapid height, which a Bottom above
      // Top used to raise the surface to.
      {"Top equal to Bottom at 0", with([](TSnakeInput& i) { i.Top = 0, i.Bottom = 0; }), texts::kMsgNoDepth},
      {"Bottom above Top", with([](TSnakeInput& i) { i.Top = 0, i.Bottom = 2; }), texts::kMsgNoDepth},
      {"Top equal to Bottom below 0", with([](TSnakeInput& i) { i.Top = -1, i.Bottom = -1; }), texts::kMsgNoDepth},
      {"Bottom above the rapid height", with([](TSnakeInput& i) { i.Bottom = 12; }), texts::kMsgNoDepth},
      {"no depth and a zero depth step", with([](TSnakeInput& i) { i.StepZ = 0, i.Bottom = 0; }),
       texts::kMsgNoDepth},
      {"steps beyond counting", with([](TSnakeInput& i) { i.StepY = 1e-300; }), texts::kMsgTooLong},
      {"span beyond a double", with([](TSnakeInput& i) { i.Left = -1e308, i.Right = 1e308, i.StepX = 1; }),
       texts::kMsgTooLong},
      {"levels beyond counting", with([](TSnakeInput& i) { i.Bottom = -1e12, i.StepZ = 1e-3; }),
       texts::kMsgTooLong},
      // 499999 steps of 1 give 500000 steps: 14 + 1000004 lines
      {"just over the line limit", with([](TSnakeInput& i) { i.Far = 499999, i.StepY = 1; }),
       texts::kMsgTooLong},
  };
  // Each refusal must leave Plan empty and carry exactly the named message.
  for (const auto& c : cases) {
    const TPlanResult r = PlanSnake(c.in);
    EXPECT_FALSE(r.Plan) << c.what;
    EXPECT_EQ(r.Error, c.message) << c.what;
  }
  struct Ok { const char* what; TSnakeInput in; };
  const Ok fine[] = {
      {"surface just below the rapid height", with([](TSnakeInput& i) { i.Top = 9.999, i.Bottom = 9; })},
      // 499990 steps: 14 + 999984 lines
      {"just under the line limit", with([](TSnakeInput& i) { i.Far = 499989, i.StepY = 1; })},
  };
  // PlanSnake runs a second time only to print its error if the plan is unexpectedly refused.
  for (const auto& c : fine) EXPECT_TRUE(PlanSnake(c.in).Plan) << c.what << ": " << PlanSnake(c.in).Error;
  // The refusal message spells the limit out, so this ties its digits to kMaxProgramLines;
  // changing one without the other fails here.
  EXPECT_NE(std::string(texts::kMsgTooLong).find(std::to_string(static_cast<int64_t>(kMaxProgramLines))),
            std::string::npos);
}

TEST(SnakeFields, ReadsDotNumbersAndNamesTheFirstBadField) {
  // Aggregate order is Left, Right, StepX, Near, Far, StepY, Top, Bottom, StepZ, F1000. Padding
  // spaces and a leading plus are accepted.
  TSnakeFields good{"10", " 60 ", "+25", "5", "45", "20", "2", "1.1", "-0.3", "800"};
  const TReadResult r = ReadSnakeFields(good);
  ASSERT_TRUE(r.Input) << r.Error;
  EXPECT_EQ(r.Input->Right, 60);
  EXPECT_EQ(r.Input->StepX, 25);
  EXPECT_EQ(r.Input->Bottom, 1.1);
  EXPECT_EQ(r.Input->StepZ, -0.3);
  EXPECT_EQ(r.Input->Feed, 800);

  // A pointer to member lets each case overwrite one field of a copy of the good fields.
  struct Case { std::string TSnakeFields::*field; const char* text; const char* message; };
  // Messages name the field by its window label, so Bottom reads as Botton and StepZ as Step Z. A
  // comma, an empty text and inf are not numbers. A fraction or a value beyond int32 is not a
  // whole number for F1000.
  const Case cases[] = {
      {&TSnakeFields::Left, "abc", "Left: \"abc\" — не число."},
      {&TSnakeFields::Far, "1,5", "Far: \"1,5\" — не число."},
      {&TSnakeFields::Bottom, "", "Botton: \"\" — не число."},
      {&TSnakeFields::StepZ, "inf", "Step Z: \"inf\" — не число."},
      {&TSnakeFields::F1000, "12.5", "F1000: \"12.5\" — не целое число."},
      {&TSnakeFields::F1000, "99999999999", "F1000: \"99999999999\" — не целое число."},
  };
  for (const auto& c : cases) {
    TSnakeFields f = good;
    f.*c.field = c.text;
    f.StepY = c.field == &TSnakeFields::Left ? "x" : f.StepY;  // a later bad field is not the one named
    const TReadResult bad = ReadSnakeFields(f);
    EXPECT_FALSE(bad.Input) << c.text;
    EXPECT_EQ(bad.Error, c.message);
  }
}

// The stamp's own form is numtext's (FormatStamp's cases there); here, that
// the program's first line carries it.
TEST(SnakeProgram, TheFirstLineCarriesTheStamp) {
  // An empty brace list is the default input.
  EXPECT_EQ(SplitLines(Generate({})).front(), "(* Snake Morvik 13-12-26 21:05:09)");
}

// The plunge lines of the levels, in order: each level one step lower, the
// last one on the face even where the running depth picks up binary noise
// (ten steps of 0.1 end at -0.9999999999999999).
TEST(SnakeProgram, LevelsPlungeOneStepAtATimeDownToTheFace) {
  struct Case { const char* what; double bottom, stepZ; std::vector<std::string> plunges; };
  const Case cases[] = {
      {"depth below one step: one level of all of it", -0.5, 1, {"G1 Z-0.500"}},
      {"sign of the step ignored", -1, 0.5, {"G1 Z-0.500", "G1 Z-1.000"}},
      {"ten levels summed",
       -1,
       0.1,
       {"G1 Z-0.100", "G1 Z-0.200", "G1 Z-0.300", "G1 Z-0.400", "G1 Z-0.500", "G1 Z-0.600",
        "G1 Z-0.700", "G1 Z-0.800", "G1 Z-0.900", "G1 Z-1.000"}},
  };
  // Skips the header, whose surface line G1 Z0 also starts with the prefix searched for.
  constexpr size_t kHeaderLines = 10;
  for (const auto& c : cases) {
    TSnakeInput in;
    in.Bottom = c.bottom, in.StepZ = c.stepZ;
    const auto lines = SplitLines(Generate(in));
    std::vector<std::string> plunges;
    for (size_t i = kHeaderLines; i < lines.size(); ++i) {
      // rfind with position 0 is a starts-with test.
      if (lines[i].rfind("G1 Z", 0) == 0) plunges.push_back(lines[i]);
    }
    EXPECT_EQ(plunges, c.plunges) << c.what;
  }
}

// Left above Right collapses X to the single value 20. With the default 34 Y steps there are 35
// strokes along X, all ending at X 20.
TEST(SnakeProgram, CollapsedXRangeMillsOneLineAtLeft) {
  TSnakeInput in;
  in.Left = 20, in.Right = 5;
  int strokes = 0;
  for (const auto& line : SplitLines(Generate(in))) {
    if (line.rfind("G1 X ", 0) == 0) {
      EXPECT_EQ(line, "G1 X 20.000");
      ++strokes;
    }
  }
  EXPECT_EQ(strokes, 35);
}

// XY needs both steps positive, Y and X need only their own positive step, and neither gives None.
// A zero or negative step counts as no step.
TEST(SnakeProgram, PatternFollowsThePasses) {
  struct Case { double stepX, stepY; TPattern pattern; };
  const Case cases[] = {{5, 3, TPattern::XY}, {0, 3, TPattern::Y}, {-2, 3, TPattern::Y},
                        {5, 0, TPattern::X}, {5, -1, TPattern::X}, {0, 0, TPattern::None}};
  for (const auto& c : cases) {
    TSnakeInput in;
    in.StepX = c.stepX, in.StepY = c.stepY;
    // Without a step there is no plan; the pattern of such a plan is none.
    TSnakePlan noStep;
    // PlanSnake refuses the no-step cases, so a hand-built plan with just those steps stands in
    // for PatternOf.
    noStep.StepX = c.stepX, noStep.StepY = c.stepY;
    const TPlanResult planned = PlanSnake(in);
    EXPECT_EQ(PatternOf(planned.Plan ? *planned.Plan : noStep), c.pattern) << c.stepX << " " << c.stepY;
  }
  // A Y span of zero leaves no Y step to make.
  TSnakeInput line;
  // Far 0 leaves the default StepY of 3 in the input, but the plan's Y step becomes 0 over the
  // empty span, so the pattern is X.
  line.Far = 0, line.StepX = 5;
  EXPECT_EQ(PatternOf(*PlanSnake(line).Plan), TPattern::X);
}

}  // namespace
}  // namespace snakegen
