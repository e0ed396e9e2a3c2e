// Start on a long program: the parse pass before the first move lets the
// window's events run at least every 200 ms, shows how far it is, and a stop
// pressed meanwhile ends the run before anything moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "pacing_test_support.h"
#include "run_test_support.h"

namespace cncctl::runparse_test {
namespace {

using testing::ThreadCpuTime;
using testing::TRunFixture;

class RunParseTest : public TRunFixture {
 protected:
  // Lines that all end at the same point: one move, then blocks that move
  // nothing, so the run pass is short.
  std::vector<std::string> LongProgram(std::size_t lines = 500000) const {
    std::vector<std::string> program = {"G21 G90 F600", "G1 X2 Y1"};
    program.resize(lines, "G1 X2 Y1 Z0 F600 (pass)");
    return program;
  }
};

TEST_F(RunParseTest, ALongProgramsPreparationKeepsTheWindowAlive) {
  std::vector<std::chrono::nanoseconds> events;
  std::vector<int32_t> percents;
  int ended = 0;
  std::size_t parseEvents = 0;
  cnc::Hooks.ProcessMessages = [&] {
    events.push_back(ThreadCpuTime());
    cnc::WorkerPass();
  };
  // Two event passes before the first move, whatever the machine's speed.
  // Each attempt is a Start of its own, as the operator would press it again.
  const std::size_t grown = testing::GrowUntilTheEventsRan(100000, 1600000, [&](std::size_t lines) {
    const std::vector<std::string> program = LongProgram(lines);
    events.clear();
    percents.clear();
    ended = 0;
    parseEvents = 0;
    TRunView v;
    v.Lines = &program;
    v.ShowProgress = [&](int32_t p) { percents.push_back(p); };
    v.EndRun = [&] { ++ended; };
    // The parse pass is over when the first block reaches the executor.
    v.ShowBlock = [&](const cnc::TGCommand&) {
      if (parseEvents == 0) {
        parseEvents = events.size();
        events.push_back(ThreadCpuTime());
      }
    };
    RunProgram(v);
    Drain();
    return ended != 1 || parseEvents >= 2;
  });
  ASSERT_NE(grown, 0u) << "the preparation never let the window's events run twice";
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_LE(percents.back(), 100);
  // From Start to the first move the events ran at least every 200 ms of work.
  ASSERT_GE(parseEvents, 2u);
  for (std::size_t k = 1; k <= parseEvents; ++k) {
    EXPECT_LT(events[k] - events[k - 1], std::chrono::milliseconds(200)) << "gap " << k;
  }
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(sim_.Counters(), StepsAt({2, 1, 0}));
}

TEST_F(RunParseTest, AStopDuringThePreparationEndsTheRunBeforeAnyMove) {
  const std::vector<std::string> program = LongProgram();
  TRunView v;
  v.Lines = &program;
  int shown = 0;
  v.ShowProgress = [&](int32_t) { ++shown; };
  int ended = 0;
  v.EndRun = [&] { ++ended; };
  // The operator closes the window once the progress shows.
  cnc::Hooks.ProcessMessages = [&] {
    if (shown > 0) {
      cnc::StopFlag = true;
      ProgramEnding = true;
    }
    cnc::WorkerPass();
  };
  RunProgram(v);
  Drain();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ended, 0);  // a run stopped on the way out has no end processing
  EXPECT_EQ(sim_.Counters(), (cnc::TPositionI{0, 0, 0}));
  EXPECT_EQ(sim_.MotionPackets(), 0);
}

}  // namespace
}  // namespace cncctl::runparse_test
