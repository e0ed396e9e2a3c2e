// The loader refuses what the run would stop in, before anything moves: each
// tiny program below is refused at load with its line and the planner's
// reason, on a machine whose settings allow motion.
#include "loadcheck.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loader.h"
#include "boardsim.h"
#include "motion_run_support.h"

namespace cncctl {
namespace {

namespace fs = std::filesystem;

class LoadCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cnc::ResetCoreGlobals();
    cnc::testing::UseTestMachineSettings();
    cncctl::testing::ApplyMotionMachine({});
    cnc::Ust.TableMin.Z = -50.0;
    cnc::Ust.TableMax.Z = 50.0;
    dir_ = fs::temp_directory_path() / ("loadcheck_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    cnc::ResetCoreGlobals();
  }

  // Loads `content`; the notices shown go to `notices`.
  int32_t Load(const std::string& content, QStringList& notices) {
    const fs::path p = dir_ / "p.nc";
    std::ofstream(p, std::ios::binary) << content;
    TLoadHost host;
    host.ShowNotice = [&](const QString& t) { notices << t; };
    return LoadGcodeFile(QString::fromStdString(p.string()), host);
  }

  fs::path dir_;
};

TEST_F(LoadCheckTest, MovesTheRunWouldRefuseAreRefusedAtLoadWithLineAndReason) {
  struct Case {
    const char* what;
    std::string program;
    int32_t line;  // 0-based
    const char* notice;
  } cases[] = {
      {"an R arc has no centre", "G21 G90 F600\nG1 X10\nG2 X20 Y0 R5\nG1 X0\n", 2,
       "Дуга без центра в плоскости XY (нет I и J, слово R не читается) : строка 3"},
      {"an arc in the XZ plane without an X centre", "G18\nG1 X0Z20 F200\nG2 X20Z0 I0 K-20.0\n", 2,
       "Дуга вне плоскости XY (G18/G19), станок режет дуги только в G17 : строка 3"},
      // Both would swing in XY: Y by 3 mm and X by 3 mm, Z never moving.
      {"an XZ arc with I and K", "G21 G90 F300\nG18\nG2 X6 Z0 I3 K4\n", 2,
       "Дуга вне плоскости XY (G18/G19), станок режет дуги только в G17 : строка 3"},
      {"a YZ arc with J and K", "G21 G90 F300\nG19\nG3 Y6 Z0 J3 K4\n", 2,
       "Дуга вне плоскости XY (G18/G19), станок режет дуги только в G17 : строка 3"},
      {"an arc continuing modally in XZ", "G21 G90 F300\nG18 G1 X1\nG2 X6 I3\nX9 I1\n", 2,
       "Дуга вне плоскости XY (G18/G19), станок режет дуги только в G17 : строка 3"},
      {"a feed move without a feed", "G21 G90\nG0 X5\nG1 X10\n", 2,
       "Рабочий ход без подачи (F) : строка 3"},
      {"a Z move beyond the step counters", "G1 F100 Z-9000000\n", 0,
       "Перемещение больше, чем вмещают счётчики шагов : строка 1"},
      {"an exponent", "G1 F600 X1\nG1 X1E-5 Y2\n", 1, "Число с показателем степени (E или e) : строка 2"},
      {"an exponent with a plus sign", "G1 F600 X1.5E+2\n", 0, "Число с показателем степени (E или e) : строка 1"},
      // What C's %g and Python write: read as X1.5 Y1 before.
      {"lower-case exponents", "G21 G90 F300\nG1 X1.5e+02 Y1e-05\n", 1,
       "Число с показателем степени (E или e) : строка 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList notices;
    EXPECT_EQ(Load(c.program, notices), c.line);
    EXPECT_EQ(notices, QStringList{QString::fromUtf8(c.notice)});
  }
}

// A program that feeds before its first F is refused on every load, also
// after a program that set a feed was loaded (or refused) in between: no
// load reads a feed that an earlier pass left behind.
TEST_F(LoadCheckTest, AFeedMoveBeforeTheFirstFIsRefusedOnEveryLoad) {
  const std::string noFeed = "G21 G90\nG0 X5\nG1 X10\nF300\nG1 X0\n";
  const QStringList refused{QString::fromUtf8("Рабочий ход без подачи (F) : строка 3")};
  for (const std::string& between : {std::string("G1 X1 F600\n"), std::string("G1 X1 F600\nG1 X1.2.3\n")}) {
    SCOPED_TRACE(between);
    QStringList first, other, second;
    EXPECT_EQ(Load(noFeed, first), 2);
    EXPECT_EQ(first, refused);
    Load(between, other);
    EXPECT_EQ(Load(noFeed, second), 2);
    EXPECT_EQ(second, refused);
  }
}

// What the run carries out as no move at all is no reason to refuse.
TEST_F(LoadCheckTest, LinesTheRunDoesNotMoveAreAccepted) {
  const char* programs[] = {
      "G1 X0.001 Y0.001\n",        // shorter than a step: carried, not run
      "G2 J-1.1 F100\n",           // I, J or K alone: drawn, not moved
      "G0 X10\nM3\nX20\n",         // after an M line the axis line is no move
      "G1 X1 (1E5 in a comment) F100\n; 2E-3\n",
      "G1 X1 E5 F100\n",           // a word of its own after a blank
      "G18\nG1 X5 Z-1 F100\nG17\nG2 X10 Y0 I2.5\n",  // lines in XZ, the arc back in XY
      "G1 X1 F100 (feed e-5)\n",    // an e in a comment
  };
  for (const char* p : programs) {
    SCOPED_TRACE(p);
    QStringList notices;
    EXPECT_EQ(Load(p, notices), kLoadOk);
    EXPECT_TRUE(notices.isEmpty()) << notices.join("|").toStdString();
  }
}

TEST_F(LoadCheckTest, TheCheckLeavesThePlannerAsItFoundIt) {
  cnc::StepResidual = cnc::f3g{{0.001, 0.0, -0.001}};
  int shown = 0;
  cnc::Hooks.ShowStepResidue = [&](int, const std::string&) { ++shown; };
  QStringList notices;
  EXPECT_EQ(Load("G1 F600 X10.0001\nG1 X20 Y5.0003\n", notices), kLoadOk);
  EXPECT_EQ(cnc::StepResidual, (cnc::f3g{{0.001, 0.0, -0.001}}));
  EXPECT_EQ(shown, 0);
  cnc::Hooks.ShowStepResidue(1, "x");
  EXPECT_EQ(shown, 1);  // bound again
  cnc::Hooks.ShowStepResidue.Unbind();
}

}  // namespace
}  // namespace cncctl
