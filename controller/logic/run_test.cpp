// The Go button's logic on the simulated board: whole programs end exactly
// at their end point, every move reaches the board before the spindle or
// stop command that follows it, compensated contours keep the tool radius
// from every wall, and the run state names the resume point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "comppath.h"
#include "corpus_files.h"
#include "gcode.h"
#include "geometry.h"
#include "motion_run_support.h"
#include "previewview.h"
#include "recording_canvas.h"
#include "run_test_support.h"
#include "step_stream.h"

namespace cncctl {
namespace {

using testing::TRunFixture;

// One step of the test machine (400 steps/mm).
constexpr double kStepMm = 1.0 / 400.0;

class RunTest : public TRunFixture {
 protected:
  // The window as the run sees it: counts the start and end of the run.
  TRunView View(const std::vector<std::string>& lines) {
    lines_ = lines;
    TRunView v;
    v.Lines = &lines_;
    v.BeginRun = [this] { ++begun_; };
    v.EndRun = [this] { ++ended_; };
    v.MoveRefused = [this](int32_t line) { refusedLine_ = line; };
    v.NowMs = [this] { return nowMs_; };
    return v;
  }

  // The board's counters (and the run's count of them) set to zero.
  void ZeroPosition() {
    ASSERT_TRUE(cnc::SendSetPosition({}));
    Drain();
    cnc::CountedSteps = {};
    ASSERT_EQ(sim_.Counters(), cnc::TPositionI{});
  }

  void Run(const std::vector<std::string>& lines) {
    RunProgram(View(lines));
    Drain();
  }

  std::vector<std::string> lines_;
  int begun_ = 0;
  int ended_ = 0;
  int32_t refusedLine_ = -1;
  int64_t nowMs_ = 0;
};

TEST_F(RunTest, WorkedProgramsEndExactlyAtTheirEndPoint) {
  cnc::ToolRadius[3] = 2.0;
  struct Case {
    const char* name;
    std::vector<std::string> program;
    cnc::TPosition end;
  } cases[] = {
      {"lines, rapids and a last line that moves",
       {"G21 G90", "G0 X10 Y5 Z3", "G1 Z-1 F300", "G1 X30 F900", "X50", "X50.001", "Y20", "X20 Y35.0007"},
       {20, 35.0007, -1}},
      {"arcs, a full circle and a helix",
       {"G21 G90 F1200 G0 X10 Y0", "G1 X20", "G3 X30 Y10 I0 J10", "G3 X20 Y20 I-10 J0", "G2 X20 Y20 I0 J-5",
        "G2 X20 Y20 Z-2 I0 J-5", "G0 Z0"},
       {20, 20, 0}},
      {"relative moves and inch words",
       {"G21 G91 F600", "G1 X1.25 Y-2", "X3", "G20 G1 Y0.5", "G90 G21 G0 X2 Y2", "G91 G1 Z-0.3"},
       {2, 2, -0.3}},
      // Slight outside turns under G41 leave links of a few micrometres
      // that are not moved; the tool must stay where it really is.
      {"tiny links of a compensated chain",
       {"G21 G90 F1200 T3", "G41 G1 X10 Y0", "X20 Y-0.04", "X30 Y-0.08", "X40 Y-0.12", "G40 G1 X50 Y0"},
       {50, 0, 0}},
      {"spindle words, a tool change and a program end",
       {"G21 G90 F900 T3", "M6 T3", "M3 S3000", "G1 X5 Y5", "M8", "X10 M9", "M5 G0 Z10", "M30"}, {10, 5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_.RecordPortBytes(false);
    // Each program starts at its own zero: the operator sets the machine's
    // position there first.
    ZeroPosition();
    const cnc::TPositionI before = sim_.Counters();
    StopLine = 0;
    Run(c.program);
    EXPECT_EQ(refusedLine_, -1);
    const cnc::TPositionI moved{sim_.Counters().X - before.X, sim_.Counters().Y - before.Y,
                                sim_.Counters().Z - before.Z};
    EXPECT_EQ(moved, StepsAt(c.end));
    EXPECT_EQ(sim_.Counters(), cnc::CountedSteps);
    EXPECT_EQ(StopLine, -1);
    EXPECT_TRUE(cnc::CmdArray.empty());
    EXPECT_TRUE(sim_.ProtocolErrors().empty());
  }
  EXPECT_EQ(begun_, 5);
  EXPECT_EQ(ended_, 5);
}

// The operator starts the same program again without touching the
// position: every run starts where the board's counters stand, so each
// ends at the program's own end point, not one program length further.
TEST_F(RunTest, AProgramStartedAgainEndsWhereItSaysEveryTime) {
  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    Run({"G1 X10 F600", "M30"});
    EXPECT_EQ(refusedLine_, -1);
    EXPECT_EQ(StopLine, -1);
    EXPECT_EQ(sim_.Counters(), StepsAt(cnc::MakePos(10, 0, 0)));
  }
}

// Leading axis-only lines move with the motion code of a fresh interpreter
// (G0, absolute, mm), whatever the program run before left.
TEST_F(RunTest, EveryRunStartsFromTheSameInterpreterState) {
  Run({"G20 G91 F600", "G1 X0.2", "G2 X0.2 Y0.2 I0 J0.2"});
  ASSERT_EQ(refusedLine_, -1);
  std::vector<int> motions;
  TRunView v = View({"X20", "Y10"});
  v.ShowBlock = [&](const cnc::TGCommand& b) { motions.push_back(b.Motion); };
  RunProgram(v);
  Drain();
  EXPECT_EQ(refusedLine_, -1);
  ASSERT_GE(motions.size(), 2u);
  EXPECT_EQ(motions[0], 0);
  EXPECT_EQ(motions[1], 0);
  EXPECT_EQ(sim_.Counters(), StepsAt(cnc::MakePos(20, 10, 0)));
}

// A compensated approach at rapid before the program's first F, as the CAM
// editor writes it, and an end in relative feed moves: previewed, run,
// previewed and run again from the same zero, every pass reads the same
// moves. The link from the rapid to the contour moves at the contour's feed.
TEST_F(RunTest, ThePreviewAndEveryRunReadTheSameMoves) {
  cnc::ToolRadius[3] = 1.5;
  cnc::PreviewScale = {2.0, 2.0, 0.0};
  cnc::Hooks.PreviewPanelHeight = [] { return 500; };
  const std::vector<std::string> program = {"X2 Y1",  "G21 T3", "G41",    "G0 X10 Y10",   "G0 Z3",
                                            "F60",    "G1 Z-1", "F300",   "G1 X30",       "G1 Y20",
                                            "G1 X10", "G1 Y10", "G0 Z15", "G40 G0 X0 Y0", "G91 G1 X5 F600",
                                            "X5"};
  struct TMove {
    int32_t line;
    int motion, feed;
    cnc::TPosition delta;
    bool operator==(const TMove&) const = default;
  };
  const auto preview = [&] {
    ZeroPosition();
    ReadIdlePosition();
    cnc::testing::RecordingCanvas canvas;
    DrawPreviewProgram(canvas, program);
    return canvas.Describe();
  };
  const auto run = [&] {
    ZeroPosition();
    std::vector<TMove> moves;
    TRunView v = View(program);
    v.ShowBlock = [&](const cnc::TGCommand& b) { moves.push_back({b.LineNo, b.Motion, b.F, b.Delta}); };
    refusedLine_ = -1;
    RunProgram(v);
    Drain();
    EXPECT_EQ(refusedLine_, -1);
    EXPECT_EQ(sim_.Counters(), StepsAt(cnc::MakePos(10, 0, 15)));
    return moves;
  };
  const std::string firstPreview = preview();
  const std::vector<TMove> firstRun = run();
  EXPECT_EQ(preview(), firstPreview);
  EXPECT_EQ(run(), firstRun);
  // The rapid's link into the contour (line 3) moves at the contour's feed.
  const auto link = std::find_if(firstRun.begin(), firstRun.end(),
                                 [](const TMove& m) { return m.line == 3 && m.motion != 0; });
  ASSERT_NE(link, firstRun.end());
  EXPECT_EQ(link->feed, 300);
  // Read as a fresh program: its leading axis-only lines are absolute.
  EXPECT_NE(firstPreview.find("(0,500)-(4,498)"), std::string::npos) << firstPreview;
  EXPECT_NE(firstPreview.find("(4,498)-(20,480)"), std::string::npos) << firstPreview;
  cnc::Hooks.PreviewPanelHeight.Unbind();
}

// A tool change in a program that left the spindle turning: the spindle is
// stopped and run down before the clamp prompt, and turned on again as it
// was before the next move.
TEST_F(RunTest, ATurningSpindleStopsForTheToolChangeAndStartsAgainAfterIt) {
  Run({"G21 G90 F1200", "M3 S6000", "G1 X5", "T1 M6", "G1 X10", "M5"});
  std::vector<std::string> got;
  for (const std::string& e : events_) {
    if (e.rfind("cmd 05", 0) == 0 || e.rfind("window", 0) == 0) got.push_back(e);
  }
  const std::vector<std::string> expected = {
      "cmd 05 m=3 pwm=255 up=8 at 0,0,0",
      "cmd 05 m=5 pwm=85 up=8 at 2000,0,0",
      "window Закрепите фрезу № 1 at 2000,0,0",
      "cmd 05 m=3 pwm=255 up=8 at 2000,0,0",
      "cmd 05 m=5 pwm=85 up=8 at 4000,0,0",
  };
  EXPECT_EQ(got, expected);
}

// A spindle or stop word is a synchronisation point also when its block
// moves: the move before it is run, flushed and finished first.
TEST_F(RunTest, MovesReachTheBoardBeforeTheSpindleOrStopCommandThatFollows) {
  Run({"G21 G90 F1200", "G0 X5 Y5", "M3 S3000", "G1 Z-1", "X15 Y5", "M5 G0 Z10", "M30"});
  const std::vector<std::string> expected = {
      "cmd 05 m=3 pwm=201 up=5 at 2000,2000,0",
      "cmd 05 m=5 pwm=85 up=5 at 6000,2000,-400",
      "window Программа завершена at 6000,2000,4000",
  };
  std::vector<std::string> got = EventsStartingWith("cmd 05");
  for (const std::string& w : EventsStartingWith("window")) got.push_back(w);
  EXPECT_EQ(got, expected);
}

TEST_F(RunTest, ToolChangeIsConfirmedWithTheMachineStandingBeforeTheSpindleStarts) {
  Run({"G21 G90 F1200", "G1 X5", "M6 T3 M3 S6000", "G1 X10"});
  std::vector<std::string> got;
  for (const std::string& e : events_) {
    if (e.rfind("cmd 05", 0) == 0 || e.rfind("window", 0) == 0) got.push_back(e);
  }
  const std::vector<std::string> expected = {
      "window Закрепите фрезу № 3 at 2000,0,0",
      "cmd 05 m=3 pwm=255 up=8 at 2000,0,0",
  };
  EXPECT_EQ(got, expected);
}

// ---- Compensation -------------------------------------------------------------

// One wall of the programmed contour: a straight piece or an arc.
struct TWall {
  bool Arc = false;
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // straight piece
  double Cx = 0, Cy = 0, R = 0, From = 0, Sweep = 0;  // arc: counter-clockwise from From (rad)
};

double DistanceToWall(const TWall& w, double x, double y) {
  if (!w.Arc) {
    const double dx = w.X1 - w.X0, dy = w.Y1 - w.Y0;
    double t = ((x - w.X0) * dx + (y - w.Y0) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (w.X0 + t * dx), y - (w.Y0 + t * dy));
  }
  double a = std::atan2(y - w.Cy, x - w.Cx) - w.From;
  a = std::fmod(a, cnc::kTwoPi);
  if (a < 0) a += cnc::kTwoPi;
  if (a <= w.Sweep) return std::fabs(std::hypot(x - w.Cx, y - w.Cy) - w.R);
  const double e = w.From + w.Sweep;
  return std::min(std::hypot(x - (w.Cx + w.R * std::cos(w.From)), y - (w.Cy + w.R * std::sin(w.From))),
                  std::hypot(x - (w.Cx + w.R * std::cos(e)), y - (w.Cy + w.R * std::sin(e))));
}

TWall Line(double x0, double y0, double x1, double y1) { return TWall{false, x0, y0, x1, y1, 0, 0, 0, 0, 0}; }

// The arc of the pockets: centre (15, 20) through (30, 30) and (0, 30).
TWall PocketArc() {
  const double from = std::atan2(10.0, 15.0);
  return TWall{true, 0, 0, 0, 0, 15, 20, std::sqrt(325.0), from, cnc::kPi - 2 * from};
}

// The tool centre, replayed tick by tick from the port bytes the board got,
// keeps the tool radius from every wall while it cuts, within a step, and
// comes that close (it follows the walls, corners included).
TEST_F(RunTest, CompensatedContoursKeepTheToolRadiusFromEveryWall) {
  constexpr double kToolRadiusMm = 2.0;
  cnc::ToolRadius[3] = kToolRadiusMm;
  const std::vector<TWall> square = {Line(0, 0, 20, 0), Line(20, 0, 20, 20), Line(20, 20, 0, 20), Line(0, 20, 0, 0)};
  const std::vector<TWall> pocket = {Line(0, 0, 30, 0), Line(30, 0, 30, 30), PocketArc(), Line(0, 30, 0, 0)};
  struct Case {
    const char* name;
    std::vector<std::string> program;
    std::vector<TWall> walls;
    cnc::TPosition end;
  } cases[] = {
      {"outside, G42 counter-clockwise: arcs round the corners",
       {"G21 G90 F1200 T3", "G0 X-10 Y-10", "G1 Z-1", "G42 G1 X0 Y0", "X20", "Y20", "X0", "Y0",
        "G40 G1 X-10 Y-10", "G0 Z5"},
       square, {-10, -10, 5}},
      {"outside, G41 clockwise",
       {"G21 G90 F1200 T3", "G0 X-10 Y-10", "G1 Z-1", "G41 G1 X0 Y0", "Y20", "X20", "Y0", "X0",
        "G40 G1 X-10 Y-10", "G0 Z5"},
       square, {-10, -10, 5}},
      {"pocket, G41 counter-clockwise: inside corners line-line, line-arc, arc-line",
       {"G21 G90 F1200 T3", "G0 X15 Y10", "G1 Z-1", "G41 G1 X15 Y0", "X30", "Y30", "G3 X0 Y30 I-15 J-10",
        "G1 X0 Y0", "X15", "G40 G1 X15 Y10", "G0 Z5"},
       pocket, {15, 10, 5}},
      {"pocket, G42 clockwise",
       {"G21 G90 F1200 T3", "G0 X15 Y10", "G1 Z-1", "G42 G1 X15 Y0", "X0", "Y30", "G2 X30 Y30 I15 J-10",
        "G1 X30 Y0", "X15", "G40 G1 X15 Y10", "G0 Z5"},
       pocket, {15, 10, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_.RecordPortBytes(true);
    const size_t firstByte = sim_.ReplayedBytes().size();
    // The machine stands where the last program left it, and the board's
    // counters and the program's coordinates agree.
    const cnc::TPositionI before = sim_.Counters();
    Run(c.program);
    EXPECT_EQ(sim_.Counters(), StepsAt(c.end));
    std::vector<uint8_t> bytes = sim_.ReplayedBytes();
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(firstByte));
    const cnc::testing::TAxisStream sx = cnc::testing::ReadAxis(bytes, 1, cnc::Ust.OutActive, cnc::PortByte);
    const cnc::testing::TAxisStream sy = cnc::testing::ReadAxis(bytes, 2, cnc::Ust.OutActive, cnc::PortByte);
    const cnc::testing::TAxisStream sz = cnc::testing::ReadAxis(bytes, 3, cnc::Ust.OutActive, cnc::PortByte);
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < bytes.size(); ++k) {
      const double z = (before.Z + sz.Position[k]) * kStepMm;
      if (z > -0.5) continue;  // not cutting
      const double x = (before.X + sx.Position[k]) * kStepMm;
      const double y = (before.Y + sy.Position[k]) * kStepMm;
      for (const TWall& w : c.walls) {
        const double d = DistanceToWall(w, x, y);
        nearest = std::min(nearest, d);
        ASSERT_GE(d, kToolRadiusMm - 1.5 * kStepMm) << "tick " << k << " at " << x << ", " << y;
      }
    }
    EXPECT_LE(nearest, kToolRadiusMm + 1.5 * kStepMm);
    cnc::CurPos = c.end;
  }
}

// The work view gets the tool-centre path in grey, outside-corner arcs in
// yellow, straight links in red (also those too short to move) and the
// programmed path in its depth colour; rapids are not drawn.
TEST_F(RunTest, TheWorkViewShowsTheOffsetPathItsLinksAndTheProgrammedPath) {
  cnc::ToolRadius[3] = 2.0;
  TRunView v = View({"G21 G90 F1200 T3", "G0 X-5 Y0", "G41 G1 X0 Y0", "X10", "Y-10", "X20", "G40 G1 X30"});
  std::vector<std::pair<int32_t, cnc::TColor>> drawn;
  v.DrawBlock = [&](const cnc::TGCommand& b, cnc::TColor color) { drawn.emplace_back(b.LineNo, color); };
  RunProgram(v);
  constexpr cnc::TColor kGrey = 0x808080, kYellow = 0x00FFFF, kRed = 0x0000FF;
  const std::vector<std::pair<int32_t, cnc::TColor>> expected = {
      {2, kGrey}, {2, kRed}, {2, 0},     // lead-in, a link of length 0 to the first wall
      {3, kGrey}, {3, kYellow}, {3, 0},  // right turn under G41: round the corner
      {4, kGrey}, {4, 0},                // left turn: inside, trimmed, no link
      {5, kGrey}, {5, 0},                // the next block ends the compensation
      {6, kGrey}, {6, 0},
  };
  EXPECT_EQ(drawn, expected);
}

// ---- Junctions ------------------------------------------------------------------

cnc::TArcTrackParam PlannedLine(double angleDeg, int32_t motion = 1, double dz = 0.0) {
  cnc::TArcTrackParam m;
  cnc::InitArcTrackParam(m);
  m.Motion = motion;
  m.Feed = 20;
  const double a = angleDeg * cnc::kPi / 180.0;
  m.Delta = cnc::f3g{{10 * std::cos(a), 10 * std::sin(a), dz}};
  cnc::StepResidual = cnc::f3g{};
  EXPECT_TRUE(cnc::PlanMove(m));
  return m;
}

TEST_F(RunTest, OnlySlightTurnsOfFeedMovesInThePlaneAreJoined) {
  struct Case {
    const char* name;
    cnc::TArcTrackParam second;
    bool joined;
  } cases[] = {
      {"straight on", PlannedLine(0), true},
      {"10 degrees (sine 0.17)", PlannedLine(10), true},
      {"12 degrees (sine 0.21)", PlannedLine(12), false},
      {"reversal (sine 0)", PlannedLine(180), false},
      {"nearly reversed", PlannedLine(175), false},
      {"a rapid", PlannedLine(0, 0), false},
      {"with Z motion", PlannedLine(0, 1, 1.0), false},
  };
  const cnc::TArcTrackParam first = PlannedLine(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JoinsWith(first, c.second), c.joined);
  }
}

// The first move of a run starts from standstill, and no axis ever changes
// speed faster than its acceleration, reversals and joined chains included.
TEST_F(RunTest, EveryMoveKeepsItsAxisAcceleration) {
  sim_.RecordPortBytes(true);
  Run({"G21 G90 F3000", "G1 X20", "X40", "X21", "Y20", "X0 Y0"});
  const std::vector<uint8_t> bytes = sim_.ReplayedBytes();
  constexpr int64_t kWindowTicks = 256;
  constexpr double kTickS = 32e-6;
  for (int axis = 1; axis <= 2; ++axis) {
    SCOPED_TRACE(axis);
    const std::vector<double> v = cnc::testing::WindowSpeedsMmS(
        cnc::testing::ReadAxis(bytes, axis, cnc::Ust.OutActive), 400, kWindowTicks, kTickS);
    const double quantMmS = 1.0 / (400 * kWindowTicks * kTickS);
    const double allowedMmS = cnc::AxisAccel[axis] * kWindowTicks * kTickS + 2 * quantMmS;
    ASSERT_FALSE(v.empty());
    EXPECT_LE(std::fabs(v[0]), allowedMmS);
    for (size_t k = 1; k < v.size(); ++k) ASSERT_LE(std::fabs(v[k] - v[k - 1]), allowedMmS) << "window " << k;
  }
}

// ---- Run state ------------------------------------------------------------------

TEST_F(RunTest, AResumedRunKeepsItsResumeLineUntilALaterBlockReplacesIt) {
  const std::vector<std::string> program = {"G21 G90 F1200", "G1 X5", "X10", "Y5", "X0", "Y0"};
  StopLine = 3;
  StopPoint = {10, 0, 0};
  StartPoint = {0, 0, 0};
  // A postpone while the first executed block is pending: the machine
  // stopped and the program on its way out.
  int blocksShown = 0;
  TRunView v = View(program);
  v.ShowBlock = [&](const cnc::TGCommand&) {
    if (++blocksShown == 1) {
      cnc::StopFlag = true;
      ProgramEnding = true;
    }
  };
  RunProgram(v);
  Drain();
  EXPECT_EQ(StopLine, 3);
  EXPECT_EQ(StopPoint, (cnc::TPosition{10, 0, 0}));
  EXPECT_EQ(ended_, 0);  // a run stopped on the way out has no end processing
  EXPECT_FALSE(cnc::CmdArray.empty());
  ProgramEnding = false;  // the next start

  // Resumed again, it moves only from line 3 on, and the stop line follows
  // the executed blocks.
  cnc::StopFlag = false;
  std::vector<int32_t> stopLines;
  v.ShowBlock = [&](const cnc::TGCommand&) { stopLines.push_back(StopLine); };
  const cnc::TPositionI before = sim_.Counters();
  RunProgram(v);
  Drain();
  EXPECT_EQ(stopLines, (std::vector<int32_t>{3, 3, 4, -1}));
  EXPECT_EQ(StopLine, -1);
  // From (10, 0) over (10, 5) and (0, 5) to (0, 0).
  EXPECT_EQ(sim_.Counters().X - before.X, -4000);
  EXPECT_EQ(sim_.Counters().Y - before.Y, 0);
}

TEST_F(RunTest, ElapsedAndRemainingTime) {
  struct Case {
    int64_t seconds;
    double totalMin;
    const char* remaining;
    const char* estimate;
    const char* elapsed;
  } cases[] = {
      {0, 3.4, "3 min", "3 min", "0:00"},
      {65, 3.5, "2 min", "4 min", "1:05"},
      {300, 3.0, "-2 min", "3 min", "5:00"},
      {3609, 61.0, "1 min", "61 min", "60:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const TTimeTexts t = TimeTexts(c.seconds, c.totalMin);
    EXPECT_EQ(t.Remaining, QString::fromUtf8(c.remaining));
    EXPECT_EQ(t.Estimate, QString::fromUtf8(c.estimate));
    EXPECT_EQ(t.Elapsed, QString::fromUtf8(c.elapsed));
  }
  // The run shows them after its lines.
  TotalMin = 3.0;
  TRunView v = View({"G21 G90 F600", "G1 X1", "G1 X2"});
  QStringList shown;
  v.ShowTimes = [&](const QString& r, const QString& e, const QString& el) { shown << r + "|" + e + "|" + el; };
  v.NowMs = [this] { return nowMs_ += 40000; };
  RunProgram(v);
  EXPECT_EQ(shown, (QStringList{"3 min|3 min|0:40", "2 min|3 min|1:20", "1 min|3 min|2:00"}));
}

// The job is left unfinished: spindle and coolant go off once the machine
// stands, as M9 and M5 would switch them.
TEST_F(RunTest, ARefusedMoveEndsTheRunWhereTheMachineStands) {
  Run({"G21 G90 F600", "M3 S3000 M8", "G1 X5", "G0 X6", "G1 F0 X10", "X20"});
  EXPECT_EQ(refusedLine_, 4);
  EXPECT_EQ(ended_, 1);
  EXPECT_EQ(sim_.Counters(), StepsAt({6, 0, 0}));
  EXPECT_NE(StopLine, -1);
  std::vector<uint8_t> switched;
  for (const auto& m : sim_.MCodes()) switched.push_back(m.M);
  EXPECT_EQ(switched, (std::vector<uint8_t>{8, 3, 9, 5}));
  EXPECT_EQ(sim_.CommandCodes().back(), cnc::kCmdMCode);
}

// An arc in the XZ or YZ plane reaching the run (the loader refuses it) is
// refused like a move the planner refuses: nothing of it is cut in XY.
TEST_F(RunTest, AnArcOutsideTheXYPlaneEndsTheRunBeforeItMoves) {
  struct Case {
    std::vector<std::string> program;
    int32_t line;
  } cases[] = {
      {{"G21 G90 F300", "G1 X5", "G18", "G2 X11 Z0 I3 K4", "G1 X20"}, 3},
      {{"G21 G90 F300", "G1 X5", "G19 G3 Y6 Z0 J3 K4", "G1 X20"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ZeroPosition();
    refusedLine_ = -1;
    ended_ = 0;
    StopLine = 0;
    Run(c.program);
    EXPECT_EQ(refusedLine_, c.line);
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(sim_.Counters(), StepsAt({5, 0, 0}));
  }
}

// ---- Real programs ---------------------------------------------------------------

// Programs no one here wrote, as the loader accepts them (every line
// interprets), each cut to its first lines to keep the test short: the run
// ends at the program's end point, or where a move was refused.
TEST_F(RunTest, RealProgramsRunToTheirEndPoint) {
  ASSERT_TRUE(cncctl::testing::ApplyMotionMachine({{200, 200, 200}, {6000, 6000, 3000}, {3000, 3000, 1500}, {0, 0, 0}}));
  cnc::Ust.SpinUpTime = cnc::TLimits{0, 0};  // the spindle left to the operator
  std::vector<std::filesystem::path> files = cnc::testing::ProgramsIn(cnc::testing::CheckedInCorpusDir());
  if (auto shared = cnc::testing::SharedCorpusDir()) {
    for (const auto& f : cnc::testing::ProgramsIn(*shared)) files.push_back(f);
  }
  constexpr size_t kMaxLines = 150;
  std::set<std::string> seen;
  int ran = 0;
  for (const auto& file : files) {
    if (!seen.insert(file.filename().string()).second) continue;
    SCOPED_TRACE(file.filename().string());
    std::vector<std::string> lines = cnc::testing::ReadLines(file);
    if (lines.size() > kMaxLines) lines.resize(kMaxLines);
    if (cncctl::testing::FirstBadLine(lines) >= 0) continue;  // the loader refuses it
    cnc::RingClear();
    cnc::StopFlag = false;
    ZeroPosition();
    const cnc::TPositionI before = sim_.Counters();
    const cnc::TPositionI countedBefore = cnc::CountedSteps;
    StopLine = 0;
    refusedLine_ = -1;
    TRunView v = View(lines);
    v.MCodes.FeedOverridePercent = [] { return 400; };
    RunProgram(v);
    Drain();
    ++ran;
    const cnc::TPositionI moved{sim_.Counters().X - before.X, sim_.Counters().Y - before.Y,
                                sim_.Counters().Z - before.Z};
    const cnc::TPositionI counted{cnc::CountedSteps.X - countedBefore.X, cnc::CountedSteps.Y - countedBefore.Y,
                                  cnc::CountedSteps.Z - countedBefore.Z};
    EXPECT_EQ(moved, counted);
    if (refusedLine_ < 0) {
      EXPECT_EQ(StopLine, -1);
      EXPECT_TRUE(cnc::testing::StepsMatchTarget(moved, cnc::CurrentCmd.Target, cnc::AxisStepsPerMm));
    }
    EXPECT_TRUE(sim_.ProtocolErrors().empty());
  }
  EXPECT_GT(ran, 3);
}

}  // namespace
}  // namespace cncctl
