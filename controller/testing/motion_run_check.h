// A program of the random-program generator (motion_chain.h) through the
// controller's own run, checked as the core chain checks its programs: the
// machine put in force through the settings apply, the program run by
// RunProgram as the Go button runs it, into the simulated board, then again
// in demonstration mode.
//   - after every move the steps counted from the port bytes are the move's
//     target in whole steps (halves either way), take-ups of play aside, and
//     the board counted the same at the end;
//   - the board saw no protocol error;
//   - per axis, every step interval, the speed over sliding windows and its
//     change within the axis's limits (CheckChainSpeeds), where each join
//     the run made at a small turn (JoinsWith) may make an axis's speed
//     jump by the join speed times the change of that axis's share of the
//     direction, and nowhere else;
//   - demonstration mode counts the same, move by move, and ends where the
//     board did.
// The random-run test and the machining-time benchmark use it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "boardsim.h"
#include "motion_chain.h"
#include "motion_run_support.h"
#include "planner.h"
#include "portring.h"
#include "pulses.h"

namespace cnc::motion_run_check_detail {

using cncctl::testing::TMotionMachine;
using cncctl::testing::TMoveDone;
using cncctl::testing::TProgramRun;
using testing::TChainJoin;
using testing::TChainProgram;

inline TMotionMachine MachineOf(const TChainProgram& p) {
  TMotionMachine m;
  m.StepsPerMm = p.Machine.StepsPerMm;
  m.MaxFeedMmMin = p.Machine.MaxFeedMmMin;
  m.AccelMmS2 = p.Machine.AccelMmS2;
  m.BacklashSteps = p.Machine.BacklashSteps;
  return m;
}

inline double AxisOf(const TPosition& p, int i) { return i == 1 ? p.X : i == 2 ? p.Y : p.Z; }
inline int32_t AxisOf(const TPositionI& p, int i) { return i == 1 ? p.X : i == 2 ? p.Y : p.Z; }

// The unit direction of a move's XY path at an angle (joined moves never
// change Z).
inline TPosition Heading(double angle) { return TPosition{std::cos(angle), std::sin(angle), 0.0}; }

struct TRunRecord {
  std::vector<TPositionI> Counts;  // after every move
  std::vector<TChainJoin> Joins;
  std::vector<std::pair<int64_t, int32_t>> Starts;  // tick, line
  std::string Failure;
};

// Runs the program through RunProgram; with a board, records the tick each
// move ends at and every join the run made. Checks the steps after every
// move.
inline TRunRecord RunOnce(const TChainProgram& p, testing::TBoardSimulator* sim) {
  TRunRecord rec;
  const int32_t takeUp0[3] = {TakeUpMade(1), TakeUpMade(2), TakeUpMade(3)};
  TProgramRun run;
  run.FeedOverridePercent = static_cast<int32_t>(std::lround(p.FeedOverride * 100));
  run.OnMoveRun = [&](const TMoveDone& done) {
    rec.Counts.push_back(CountedSteps);
    if (sim != nullptr) {
      const int64_t tick = testing::ChainTickNow(*sim);
      rec.Starts.push_back({tick, done.LineNo});
      // PendingMove is the move after this one: joined if the run joined it.
      const TArcTrackParam& before = done.Move;
      const TArcTrackParam& next = PendingMove;
      if (cncctl::JoinsWith(before, next)) {
        const TPosition a = Heading(before.EndAngle);
        const TPosition b = Heading(next.StartAngle);
        const double v = std::min(std::fabs(before.PathSpeed), std::fabs(next.PathSpeed));
        TChainJoin j;
        j.Tick = tick;
        // A hair over: the speed is measured from whole steps.
        j.JumpMmS = TPosition{v * std::fabs(b.X - a.X) * 1.01, v * std::fabs(b.Y - a.Y) * 1.01, 0.0};
        rec.Joins.push_back(j);
      }
    }
    if (!rec.Failure.empty()) return;
    for (int i = 1; i <= 3; ++i) {
      const int32_t made = AxisOf(CountedSteps, i) - (TakeUpMade(i) - takeUp0[i - 1]);
      if (!testing::ChainStepsMatch(made, AxisOf(done.EndMm, i), AxisStepsPerMm[i])) {
        rec.Failure = "line " + std::to_string(done.LineNo) + " (" + p.Lines[static_cast<size_t>(done.LineNo)] +
                      "): axis " + std::to_string(i) + " made " + std::to_string(made) + " steps for " +
                      std::to_string(AxisOf(done.EndMm, i) * AxisStepsPerMm[i]);
      }
    }
  };
  run.Run(p.Lines);
  if (rec.Failure.empty() && run.RefusedLine >= 0) rec.Failure = "line " + std::to_string(run.RefusedLine) + " refused";
  return rec;
}

// The first broken invariant of a program's run, or empty.
inline std::string CheckProgram(const TChainProgram& p, int64_t& ticks) {
  if (cncctl::testing::FirstBadLine(p.Lines) >= 0) return "a line does not interpret";
  TRunRecord connected;
  TPositionI board;
  {
    testing::TSimulatedBoardScope scope;
    testing::TBoardSimulator& sim = scope.Board();
    testing::UseTestMachineSettings();  // mixed step and direction polarities
    if (!cncctl::testing::ApplyMotionMachine(MachineOf(p))) return "the settings apply refused the machine";
    if (!USBOpen()) return "the simulated board does not open";
    SendSettings();
    sim.RecordPortBytes(true);
    Hooks.ProcessMessages = [] { WorkerPass(); };
    connected = RunOnce(p, &sim);
    for (int guard = 0; guard < 1000000 && !RingIsEmpty(); ++guard) WorkerPass();
    sim.RunUntilIdle();
    Hooks.ProcessMessages = nullptr;
    ticks += sim.TicksReplayed();
    board = sim.Counters();
    if (!connected.Failure.empty()) return connected.Failure;
    const std::vector<std::string> errors = sim.ProtocolErrors();
    if (!errors.empty()) return "board: " + errors.front() + " (" + std::to_string(errors.size()) + " errors)";
    if (!(board == CountedSteps)) return "the board counted other steps than the port bytes";
    const auto where = [&](int64_t tick) {
      int32_t line = -1;
      for (const auto& [t, l] : connected.Starts) {
        if (t <= tick) line = l;
      }
      return line < 0 ? std::string("in the first move") : "after line " + std::to_string(line);
    };
    const std::string speeds = testing::CheckChainSpeeds(sim.ReplayedBytes(), connected.Joins, where);
    if (!speeds.empty()) return speeds;
    USBClose();
  }
  {
    testing::TSimulatedBoardScope scope;  // not opened: demonstration mode
    testing::UseTestMachineSettings();
    if (!cncctl::testing::ApplyMotionMachine(MachineOf(p))) return "the settings apply refused the machine";
    const TRunRecord demo = RunOnce(p, nullptr);
    if (!demo.Failure.empty()) return "demonstration mode: " + demo.Failure;
    if (demo.Counts != connected.Counts) return "demonstration mode counted other steps than the board run";
    if (!(PosSteps == board)) return "demonstration mode ended elsewhere than the board";
  }
  return {};
}

}  // namespace cnc::motion_run_check_detail

namespace cncctl::testing {

// The first broken invariant of the program's run, or empty; adds the ticks
// the board replayed.
inline std::string CheckRunProgram(const cnc::testing::TChainProgram& p, int64_t& ticks) {
  return cnc::motion_run_check_detail::CheckProgram(p, ticks);
}

// The machine of a generated program, as the settings apply takes it.
inline TMotionMachine MotionMachineOf(const cnc::testing::TChainProgram& p) {
  return cnc::motion_run_check_detail::MachineOf(p);
}

}  // namespace cncctl::testing
