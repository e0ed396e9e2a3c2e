// Real programs that no one here wrote, whole, as the operator runs them:
// through the loader and, when it accepts one, through RunProgram on the
// simulated board. A program the loader accepts must run to its end point
// with no move refused and no axis over its acceleration; a program the run
// could not cut must be refused at load, with its line and reason, before
// anything moves.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "board.h"
#include "corpus_files.h"
#include "ctltexts.h"
#include "loader.h"
#include "run_test_support.h"
#include "step_stream.h"

namespace cncctl {
namespace {

using testing::TRunFixture;

constexpr const char* kNoArcCentre = texts::kReasonNoArcCentre;
constexpr const char* kArcOutsideXY = texts::kArcOutsideXY;

// G10, G52, G53 or G92 with axis words at a 1-based line.
std::string CoordSystemRefusal(int code, int line) {
  return QString::fromUtf8(texts::kCoordSystemAxisWords).arg(code).arg(line).toStdString();
}

// What the loader says of the programs it refuses, by file name.
const std::map<std::string, std::string>& ExpectedRefusals() {
  static const std::map<std::string, std::string> refusals = {
      // G18 G2 with I and K.
      {"cncjs-arc-xz-plane.gcode", std::string(kArcOutsideXY) + "3"},
      // A G2 line's modal axis words after full circles given by J alone.
      {"cncjs-full-circle-without-xyz.gcode", std::string(kNoArcCentre) + "11"},
      // R arcs.
      {"cncjs-helical-thread-milling.gcode", std::string(kNoArcCentre) + "7"},
      // Arcs in the G18 and G19 planes (an R arc in G18 among them).
      {"lcnc-tp-stellabee1.ngc", std::string(kArcOutsideXY) + "13"},
      {"lcnc-ncfiles-tort.ngc", std::string(kArcOutsideXY) + "20"},
      {"lcnc-tp-LHchips4.ngc", std::string(kArcOutsideXY) + "28"},
      // "Retract quill" in machine coordinates (G53 with Z), which would
      // rapid to the work's Z instead.
      {"lcnc-tp-Cereal.ngc", CoordSystemRefusal(53, 17)},
      {"lcnc-tp-130207LZW.ngc", CoordSystemRefusal(53, 3)},
      // Words the interpreter cannot read: O-word subroutines, parameters
      // (mmount's G53 lines come after the first of them).
      {"lcnc-ncfiles-mmount.ngc", "Uncnown file format : line 67"},
      {"lcnc-ncfiles-3D_Chips.ngc", "Uncnown file format : line 18"},
  };
  return refusals;
}

class RealProgramTest : public TRunFixture {
 protected:
  // A quick machine, so that whole programs take seconds of machine time.
  cncctl::testing::TMotionMachine Machine() const {
    return {{200, 200, 200}, {6000, 6000, 3000}, {3000, 3000, 1500}, {0, 0, 0}};
  }
};

TEST_F(RealProgramTest, WholeProgramsAreRefusedAtLoadOrRunToTheirEnd) {
  cncctl::testing::ApplyMotionMachine(Machine());
  cnc::Ust.SpinUpTime = cnc::TLimits{0, 0};  // the spindle left to the operator
  cnc::Ust.TableMin.Z = -1000.0;
  cnc::Ust.TableMax.Z = 1000.0;
  std::vector<std::filesystem::path> files = cnc::testing::ProgramsIn(cnc::testing::CheckedInCorpusDir());
  if (auto shared = cnc::testing::SharedCorpusDir()) {
    for (const auto& f : cnc::testing::ProgramsIn(*shared)) files.push_back(f);
  }
  std::set<std::string> seen;
  int ran = 0;
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    if (!seen.insert(name).second) continue;
    SCOPED_TRACE(name);
    QStringList notices;
    TLoadHost host;
    host.ShowNotice = [&](const QString& t) { notices << t; };
    const int32_t loaded = LoadGcodeFile(QString::fromStdString(file.string()), host);
    const auto refusal = ExpectedRefusals().find(name);
    if (loaded != kLoadOk) {
      if (refusal == ExpectedRefusals().end()) {
        ADD_FAILURE() << "refused: " << notices.join("|").toStdString();
      } else {
        EXPECT_EQ(notices, QStringList{QString::fromStdString(refusal->second)});
      }
      continue;
    }
    EXPECT_EQ(refusal, ExpectedRefusals().end());

    // Run from the origin, as a fresh job: the board's zero set first, as
    // the origin buttons do.
    cnc::RingClear();
    cnc::StopFlag = false;
    ASSERT_TRUE(cnc::SendSetPosition({}));
    StopLine = 0;
    const cnc::TPositionI before = sim_.Counters();
    const cnc::TPositionI countedBefore = cnc::CountedSteps;
    sim_.RecordPortBytes(true);
    const size_t bytesBefore = sim_.ReplayedBytes().size();
    int32_t refusedLine = -1;
    TRunView v;
    v.MoveRefused = [&](int32_t line) { refusedLine = line; };
    v.MCodes.FeedOverridePercent = [] { return 400; };
    RunProgram(v);
    Drain();
    ++ran;
    EXPECT_EQ(refusedLine, -1);
    EXPECT_EQ(StopLine, -1);
    const cnc::TPositionI moved{sim_.Counters().X - before.X, sim_.Counters().Y - before.Y,
                                sim_.Counters().Z - before.Z};
    const cnc::TPositionI counted{cnc::CountedSteps.X - countedBefore.X, cnc::CountedSteps.Y - countedBefore.Y,
                                  cnc::CountedSteps.Z - countedBefore.Z};
    EXPECT_EQ(moved, counted);
    EXPECT_TRUE(cnc::testing::StepsMatchTarget(moved, cnc::CurrentCmd.Target, cnc::AxisStepsPerMm))
        << moved.X << "," << moved.Y << "," << moved.Z;
    EXPECT_TRUE(sim_.ProtocolErrors().empty());
    // No axis changes speed faster than its acceleration, from the first
    // move's standstill on.
    const std::vector<uint8_t> all = sim_.ReplayedBytes();
    const uint8_t portBefore = bytesBefore > 0 ? all[bytesBefore - 1] : 0;
    const std::vector<uint8_t> bytes(all.begin() + static_cast<std::ptrdiff_t>(bytesBefore), all.end());
    constexpr int64_t kWindowTicks = 256;
    constexpr double kTickS = 32e-6;
    for (int axis = 1; axis <= 3; ++axis) {
      const cnc::testing::TAxisStream stream = cnc::testing::ReadAxis(bytes, axis, cnc::Ust.OutActive, portBefore);
      const std::vector<double> speeds =
          cnc::testing::WindowSpeedsMmS(stream, cnc::AxisStepsPerMm[axis], kWindowTicks, kTickS);
      const double quantMmS = 1.0 / (cnc::AxisStepsPerMm[axis] * kWindowTicks * kTickS);
      // A window's count is off by less than a step, and by one more when
      // a step leaves a tick late (a step line idles a tick between two
      // pulses): the difference of two windows by up to three.
      const double allowedMmS = cnc::AxisAccel[axis] * kWindowTicks * kTickS + 3 * quantMmS;
      double worst = speeds.empty() ? 0.0 : std::fabs(speeds[0]);
      for (size_t k = 1; k < speeds.size(); ++k) worst = std::max(worst, std::fabs(speeds[k] - speeds[k - 1]));
      EXPECT_LE(worst, allowedMmS) << "axis " << axis;
    }
  }
  EXPECT_GT(ran, 0);
}

}  // namespace
}  // namespace cncctl
