// Reads generated facing programs back through the controller's interpreter
// and checks what the machine would do, for many random parameter sets.
#include "snake.h"

#include "cncglobals.h"
#include "gcode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace snakegen {
namespace {

// Coordinates are written with three decimals: a value read back may differ
// from the planned one by half of the last digit.
constexpr double kWrittenTolMm = 0.0005 + 1e-9;

struct TMove {
  cnc::TPosition from, to;
  int motion;
  int32_t feed;
};

// Every move of the program as the controller would see it.
std::vector<TMove> ReadBack(const std::string& program) {
  cnc::ResetCoreGlobals();
  cnc::TInterpreter interp({0.0, 0.0, kSafeZMm});
  const cnc::TGCommand& cmd = interp.Record();
  std::vector<TMove> moves;
  std::istringstream in(program);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    const int32_t words = interp.NextLine(line);
    EXPECT_GE(words, 0) << "line " << lineNo << ": " << line;
    if (cmd.Motion == cnc::kNoMotion) continue;
    moves.push_back({cmd.Start, cmd.Target, cmd.Motion, cmd.F});
  }
  return moves;
}

bool SameXY(const cnc::TPosition& a, const cnc::TPosition& b) { return a.X == b.X && a.Y == b.Y; }

// Largest gap between the values visited, or infinity when they do not
// reach from lo to hi.
double CoverageGap(const std::set<double>& values, double lo, double hi) {
  constexpr double kUncovered = std::numeric_limits<double>::infinity();
  if (values.empty()) return kUncovered;
  if (std::fabs(*values.begin() - lo) > kWrittenTolMm || std::fabs(*values.rbegin() - hi) > kWrittenTolMm) {
    return kUncovered;
  }
  double gap = 0.0;
  for (auto it = std::next(values.begin()); it != values.end(); ++it) gap = std::max(gap, *it - *std::prev(it));
  return gap;
}

TSnakeInput RandomInput(std::mt19937& rng) {
  auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
  // Typed values have a few decimals, as an operator types them.
  auto typed = [](double v) { return std::round(v * 1000.0) / 1000.0; };
  TSnakeInput in;
  in.Left = typed(uniform(-50, 50));
  in.Right = chance(0.1) ? in.Left : typed(in.Left + uniform(0.5, 120));
  in.Near = typed(uniform(-50, 50));
  in.Far = chance(0.1) ? in.Near : typed(in.Near + uniform(0.5, 120));
  in.Top = typed(uniform(-5, 9.9));
  // The face always lies below the surface: anything else is refused.
  in.Bottom = typed(in.Top - uniform(0.01, 3));
  const int kind = std::uniform_int_distribution<int>(0, 3)(rng);  // Y, X, crossed, negative X
  in.StepY = kind == 1 ? (chance(0.5) ? 0.0 : -typed(uniform(0.5, 5))) : typed(uniform(0.5, 40));
  in.StepX = kind == 0 ? 0.0 : kind == 3 ? -typed(uniform(0.5, 5)) : typed(uniform(0.5, 40));
  in.StepZ = typed(uniform(0.05, 2)) * (chance(0.5) ? -1 : 1);
  in.Feed = std::uniform_int_distribution<int32_t>(1, 3000)(rng);
  return in;
}

TEST(SnakeReadBack, StaysInsideReachesTheFaceAndNeverCutsTooDeep) {
  std::mt19937 rng(20261213);
  for (int iteration = 0; iteration < 300; ++iteration) {
    const TSnakeInput in = RandomInput(rng);
    const TPlanResult planned = PlanSnake(in);
    ASSERT_TRUE(planned.Plan) << planned.Error;
    const TSnakePlan& p = *planned.Plan;
    const std::string program = WriteSnakeProgram(p, {});
    const std::vector<TMove> moves = ReadBack(program);
    SCOPED_TRACE(::testing::Message() << "iteration " << iteration << ": L " << in.Left << " R " << in.Right
                                      << " N " << in.Near << " F " << in.Far << " T " << in.Top << " B "
                                      << in.Bottom << " sx " << in.StepX << " sy " << in.StepY << " sz "
                                      << in.StepZ);
    const double stepZMm = std::fabs(in.StepZ);
    double lowestZ = kSafeZMm;
    double levelZ = p.Top;  // the deepest level reached so far
    int levels = 0;
    std::map<double, std::set<double>> xsAtLevel, ysAtLevel;
    for (const TMove& m : moves) {
      const bool underSurface = std::min(m.from.Z, m.to.Z) < p.Top + kWrittenTolMm &&
                                std::max(m.from.Z, m.to.Z) < kSafeZMm;
      if (m.motion == 0) {
        // Rapids never run sideways anywhere but at the safe height.
        if (!SameXY(m.from, m.to)) {
          EXPECT_EQ(m.from.Z, kSafeZMm);
          EXPECT_EQ(m.to.Z, kSafeZMm);
        }
        continue;
      }
      ASSERT_EQ(m.motion, 1);
      if (underSurface) {
        for (const cnc::TPosition& q : {m.from, m.to}) {
          EXPECT_GE(q.X, p.Left - kWrittenTolMm);
          EXPECT_LE(q.X, p.Right + kWrittenTolMm);
          EXPECT_GE(q.Y, p.Near - kWrittenTolMm);
          EXPECT_LE(q.Y, p.Far + kWrittenTolMm);
        }
      }
      if (!SameXY(m.from, m.to)) {
        // Cutting sideways only at a level, never digging in on a slant.
        EXPECT_EQ(m.from.Z, m.to.Z);
        EXPECT_EQ(m.feed, p.Feed);
      } else if (m.to.Z < m.from.Z && m.to.Z < p.Top - kWrittenTolMm) {
        // A plunge into the next level: no deeper than one requested step.
        EXPECT_LE(levelZ - m.to.Z, stepZMm + 2 * kWrittenTolMm);
        EXPECT_EQ(m.feed, p.PlungeFeed);
        levelZ = m.to.Z;
        ++levels;
      }
      lowestZ = std::min(lowestZ, m.to.Z);
      xsAtLevel[m.to.Z].insert(m.to.X);
      ysAtLevel[m.to.Z].insert(m.to.Y);
    }
    // A span of zero on the only stepping axis leaves no step: no level.
    const bool passes = p.StepX > 0 || p.StepY > 0;
    if (passes) {
      EXPECT_EQ(levels, p.nZ);
      EXPECT_NEAR(lowestZ, p.Bottom, kWrittenTolMm);
      // Every level is milled with strokes no farther apart than asked.
      for (const auto& [z, xs] : xsAtLevel) {
        if (z >= p.Top - kWrittenTolMm) continue;
        const bool yCovered = in.StepY > 0 && CoverageGap(ysAtLevel[z], p.Near, p.Far) <= in.StepY + 2 * kWrittenTolMm;
        const bool xCovered = in.StepX > 0 && CoverageGap(xs, p.Left, p.Right) <= in.StepX + 2 * kWrittenTolMm;
        EXPECT_TRUE(yCovered || xCovered) << "level " << z;
      }
    } else {
      EXPECT_EQ(levels, 0);
      EXPECT_GE(lowestZ, p.Top - kWrittenTolMm);
    }
  }
}

}  // namespace
}  // namespace snakegen
