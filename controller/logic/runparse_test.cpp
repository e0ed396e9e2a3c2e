// Start on a long program: the parse pass before the first move lets the
// window's events run at least every 200 ms, shows how far it is, and a stop
// pressed meanwhile ends the run before anything moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <time.h>

#include "run_test_support.h"

namespace cncctl::runparse_test {
namespace {

using testing::TRunFixture;

// The processor time this thread has used: what the run itself spends
// between two event passes, whatever else the machine runs meanwhile.
std::chrono::nanoseconds ThreadCpuTime() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

class RunParseTest : public TRunFixture {
 protected:
  // Half a million lines that all end at the same point: one move, then
  // blocks that move nothing, so the run pass is short.
  std::vector<std::string> LongProgram() const {
    std::vector<std::string> lines = {"G21 G90 F600", "G1 X2 Y1"};
    lines.resize(500000, "G1 X2 Y1 Z0 F600 (pass)");
    return lines;
  }
};

TEST_F(RunParseTest, ALongProgramsPreparationKeepsTheWindowAlive) {
  const std::vector<std::string> program = LongProgram();
  std::vector<std::chrono::nanoseconds> events;
  std::vector<int32_t> percents;
  cnc::Hooks.ProcessMessages = [&] {
    events.push_back(ThreadCpuTime());
    cnc::WorkerPass();
  };
  TRunView v;
  v.Lines = &program;
  v.ShowProgress = [&](int32_t p) { percents.push_back(p); };
  int ended = 0;
  v.EndRun = [&] { ++ended; };
  // The parse pass is over when the first block reaches the executor.
  std::size_t parseEvents = 0;
  v.ShowBlock = [&](const cnc::TGCommand&) {
    if (parseEvents == 0) {
      parseEvents = events.size();
      events.push_back(ThreadCpuTime());
    }
  };
  RunProgram(v);
  Drain();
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
