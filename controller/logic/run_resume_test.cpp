// Where a stopped run resumes on a compensated contour: the resume point is
// the start of the resume line's own move on the tool-centre path, whichever
// move (an offset block or the link round its corner) was running.

#include <gtest/gtest.h>

#include <map>

#include "run_test_support.h"

namespace cncctl {
namespace {

class RunResumeTest : public testing::TRunFixture {};

TEST_F(RunResumeTest, TheResumePointIsTheStartOfTheResumeLinesOwnMove) {
  cnc::ToolRadius[3] = 2.0;
  // A square cut outside with arcs round its corners, then a pocket corner.
  const std::vector<std::string> program = {"G21 G90 F1200 T3", "G0 X-10 Y-10", "G41 G1 X0 Y0", "Y20",
                                            "X20",              "Y0",           "X0",           "G40 G1 X-10 Y-10"};
  for (int stopAt = 2; stopAt <= 12; ++stopAt) {
    SCOPED_TRACE(stopAt);
    StopLine = 0;
    cnc::StopFlag = false;
    cnc::CurPos = {0, 0, 0};
    // The start of the first move each line hands to the executor.
    std::map<int32_t, cnc::TPosition> lineStart;
    int shown = 0;
    TRunView v;
    v.Lines = &program;
    v.ShowBlock = [&](const cnc::TGCommand& b) {
      lineStart.emplace(b.LineNo, b.Start);
      if (++shown == stopAt) cnc::StopFlag = true;
    };
    RunProgram(v);
    Drain();
    if (StopLine <= 0) continue;
    ASSERT_TRUE(lineStart.count(StopLine));
    const cnc::TPosition want = lineStart[StopLine];
    EXPECT_NEAR(StopPoint.X, want.X, 1e-9) << "line " << StopLine;
    EXPECT_NEAR(StopPoint.Y, want.Y, 1e-9) << "line " << StopLine;
  }
}

}  // namespace
}  // namespace cncctl
