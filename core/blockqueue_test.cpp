#include "blockqueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardsim.h"
#include "motionsettings.h"
#include "planner.h"
#include "portring.h"
#include "pulses.h"

namespace cnc::blockqueue_test {
namespace {

bool AlwaysJoin(const TArcTrackParam& a, const TArcTrackParam& b) { return a.Planned && b.Planned; }
bool NeverJoin(const TArcTrackParam&, const TArcTrackParam&) { return false; }

// Runs in demonstration mode: the steps a move made show in CountedSteps.
class BlockQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreGlobals();
    testing::UseTestMachineSettings();
    Ust.StepsPerMm = TPosition{100, 100, 100};
    Ust.MaxFeed = TPosition{3000, 3000, 1500};
    Ust.Accel = TPosition{1000, 1000, 500};
    Ust.Backlash = TPosition{};
    PutMotionInForce(Ust);
  }

  // The planned move of a G1 block from `from` to `to` (mm) at 1200 mm/min.
  static TArcTrackParam Move(TPosition from, TPosition to, int32_t motion = 1) {
    TGCommand block;
    block.Motion = motion;
    block.F = 1200;
    block.Start = from;
    block.Target = to;
    block.Delta = PosSub(to, from);
    TArcTrackParam m;
    EXPECT_TRUE(PlanBlockMove(block, 100, m));
    return m;
  }

  testing::TSimulatedBoardScope scope_;  // not opened: demonstration mode
  TArcTrackParam pending_;
};

// A move turns into steps only once the next one is known, or at a flush
// of everything; a reset drops what waits without moving it.
TEST_F(BlockQueueTest, AMoveRunsOnceItsSuccessorIsKnown) {
  TBlockQueue q(pending_, NeverJoin);
  q.Reset();
  q.Add(Move({0, 0, 0}, {10, 0, 0}));
  q.FlushSettled();
  EXPECT_EQ(CountedSteps, MakePosI(0, 0, 0)) << "the first move waits for the second";
  q.Add(Move({10, 0, 0}, {10, 5, 0}));
  EXPECT_EQ(CountedSteps, MakePosI(0, 0, 0)) << "adding runs nothing";
  EXPECT_DOUBLE_EQ(q.Pending().Delta[1], 10.0) << "the settled move is still the pending one";
  q.FlushSettled();
  EXPECT_EQ(CountedSteps, MakePosI(1000, 0, 0));
  EXPECT_DOUBLE_EQ(q.Pending().Delta[2], 5.0);
  q.FlushAll();
  EXPECT_EQ(CountedSteps, MakePosI(1000, 500, 0));
  EXPECT_FALSE(q.Pending().Planned);
  q.FlushAll();
  EXPECT_EQ(CountedSteps, MakePosI(1000, 500, 0)) << "nothing runs twice";

  // Added without a flush between: each addition runs the settled move
  // first, so one move waits at most.
  q.Add(Move({10, 5, 0}, {0, 5, 0}));
  q.Add(Move({0, 5, 0}, {0, 0, 0}));
  EXPECT_EQ(CountedSteps, MakePosI(1000, 500, 0));
  q.Add(Move({0, 0, 0}, {5, 0, 0}));
  EXPECT_EQ(CountedSteps, MakePosI(0, 500, 0));
  q.Reset();
  q.FlushAll();
  EXPECT_EQ(CountedSteps, MakePosI(0, 500, 0)) << "a reset drops what waits";
}

// The join rule decides: a joined pair passes its common point at the
// second move's speed; otherwise the first move stops there. A block
// without motion ends the chain.
TEST_F(BlockQueueTest, TheRuleChoosesWhichMovesAreJoined) {
  struct Case {
    const char* name;
    TJoinRule rule;
    int32_t middleMotion;  // a block between the two moves: -1 none
    bool joined;
  } cases[] = {
      {"the rule joins", AlwaysJoin, -2, true},
      {"the rule does not", NeverJoin, -2, false},
      {"a block without motion between", AlwaysJoin, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBlockQueue q(pending_, c.rule);
    q.Reset();
    q.Add(Move({0, 0, 0}, {10, 0, 0}));
    q.FlushSettled();
    if (c.middleMotion != -2) {
      TArcTrackParam none;
      none.Motion = c.middleMotion;
      q.Add(none);
      q.FlushSettled();
    }
    q.Add(Move({10, 0, 0}, {20, 1, 0}));
    const TArcTrackParam& first = q.Pending();
    if (c.joined) {
      EXPECT_GT(first.EndSpeed[1], 0.0);
    } else if (first.Planned) {
      EXPECT_EQ(first.EndSpeed[1], 0.0);
    }
    q.FlushAll();
  }
}

}  // namespace
}  // namespace cnc::blockqueue_test
