#include "refpoints.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cncglobals.h"
#include "ctltexts.h"
#include "numtext.h"
#include "settings.h"

namespace cncctl {
namespace {

// Table X -10..290, Y -5..195, Z -40..60; FIX1 (120, 80, 7), the other FIX
// points at 0; the position kept at (100, 50, -3).
cnc::TGridTable Table() {
  cnc::TGridTable g(4, 12);
  const std::vector<std::vector<std::string>> rows = {
      {"", "X", "Y", "Z"},       {"", "290", "195", "60"}, {"", "-10", "-5", "-40"}, {"", "400", "400", "400"},
      {"", "3000", "3000", "1000"}, {"", "100", "100", "50"}, {"", "0", "0", "0"},     {"", "120", "80", "7"},
      {"", "0", "0", "0"},       {"", "0", "0", "0"},      {"", "", "", ""},        {"", "100.000", "50.000", "-3.000"}};
  for (int r = 0; r < 12; ++r) {
    for (int c = 1; c < 4; ++c) g.SetCell(c, r, rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
  }
  return g;
}

struct TCellChange {
  int col, row;
  std::string text;
};

// Every cell of `after` equals `before` except the changes listed.
void ExpectChanges(const cnc::TGridTable& before, const cnc::TGridTable& after, const std::vector<TCellChange>& changes) {
  cnc::TGridTable expected = before;
  for (const TCellChange& c : changes) expected.SetCell(c.col, c.row, c.text);
  for (int r = 0; r < 12; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(after.Cell(c, r), expected.Cell(c, r)) << "cell " << c << "," << r;
  }
}

class RefPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cnc::ResetCoreGlobals();
    cnc::Hooks.ShowMessage = [this](const std::string& text) { messages_.push_back(text); };
  }
  void TearDown() override { cnc::ResetCoreGlobals(); }

  static std::string OrderMessage(char axis) {
    return std::string(texts::kLimitOrderHead) + axis + texts::kLimitOrderMid + axis + texts::kLimitOrderTail;
  }

  std::vector<std::string> messages_;
};

// Both zeros shift what the table stores, the FIX points in X and Y only;
// an empty cell counts as 0 and a cell that is no number keeps its text.
TEST_F(RefPointsTest, WorkZeroShiftsTheTablesOwnCells) {
  const cnc::TGridTable before = Table();
  cnc::TGridTable g = before;
  SetWorkZeroXY(g, cnc::MakePos(100, 50, -3));
  ExpectChanges(before, g,
                {{1, 1, "190.000"}, {2, 1, "145.000"}, {1, 2, "-110.000"}, {2, 2, "-55.000"},
                 {1, 7, "20.000"},  {2, 7, "30.000"},  {1, 8, "-100.000"}, {2, 8, "-50.000"},
                 {1, 9, "-100.000"}, {2, 9, "-50.000"}, {1, 10, "-100.000"}, {2, 10, "-50.000"},
                 {1, 11, "0"},      {2, 11, "0"},      {3, 11, "-3.000"}});

  g = before;
  SetWorkZeroZ(g, cnc::MakePos(100, 50, -3));
  ExpectChanges(before, g, {{3, 1, "63.000"}, {3, 2, "-37.000"}, {1, 11, "100.000"}, {2, 11, "50.000"}, {3, 11, "0"}});

  cnc::TGridTable odd = before;
  odd.SetCell(1, 1, "2,5");
  odd.SetCell(2, 2, "");
  g = odd;
  SetWorkZeroXY(g, cnc::MakePos(1, 2, 0));
  EXPECT_EQ(g.Cell(1, 1), "2,5");
  EXPECT_EQ(g.Cell(2, 2), "-2.000");
  EXPECT_TRUE(messages_.empty());
}

// What one limit may be set to against the table's other side; a refusal
// gives one message and writes nothing.
TEST_F(RefPointsTest, LimitsKeepTheMaximumAtOrAboveTheMinimum) {
  struct Case {
    const char* name;
    int axis, row;
    double valueMm;
    char refusedAxis;  // 0: accepted
  } cases[] = {
      {"max X inside", 1, kRowTableMax, 150, 0},
      {"max X on the minimum", 1, kRowTableMax, -10, 0},
      {"max X below the minimum", 1, kRowTableMax, -10.001, 'X'},
      {"min Y above the maximum", 2, kRowTableMin, 196, 'Y'},
      {"max Z below the minimum", 3, kRowTableMax, -45, 'Z'},
      {"min Z on the maximum", 3, kRowTableMin, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    const cnc::TGridTable before = Table();
    cnc::TGridTable g = before;
    const bool accepted = SetTableLimitCell(g, c.axis, c.row, c.valueMm);
    EXPECT_EQ(accepted, c.refusedAxis == 0);
    if (accepted) {
      EXPECT_TRUE(messages_.empty());
      ExpectChanges(before, g, {{c.axis, c.row, g.Cell(c.axis, c.row)}});
      EXPECT_EQ(numtext::ParseFloat(g.Cell(c.axis, c.row)), std::optional<double>(c.valueMm));
    } else {
      EXPECT_EQ(messages_, std::vector<std::string>{OrderMessage(c.refusedAxis)});
      ExpectChanges(before, g, {});
    }
  }

  // The other side no number: the apply reports that cell, so it is not
  // compared here.
  messages_.clear();
  cnc::TGridTable g = Table();
  g.SetCell(1, kRowTableMin, "abc");
  EXPECT_TRUE(SetTableLimitCell(g, 1, kRowTableMax, -500));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(RefPointsTest, CornerXYIsRefusedWholeWhenOneAxisBreaksTheOrder) {
  const cnc::TGridTable before = Table();
  cnc::TGridTable g = before;
  ASSERT_TRUE(SetTableCornerXY(g, kRowTableMax, cnc::MakePos(250.5, 150, -3)));
  ExpectChanges(before, g, {{1, 1, "250.500"}, {2, 1, "150.000"}, {1, 11, "250.500"}, {2, 11, "150.000"}});

  g = before;
  EXPECT_FALSE(SetTableCornerXY(g, kRowTableMin, cnc::MakePos(0, 200, -3)));  // X fits, Y does not
  EXPECT_EQ(messages_, std::vector<std::string>{OrderMessage('Y')});
  ExpectChanges(before, g, {});
}

TEST_F(RefPointsTest, FixPointTakesThePositionButKeepsItsZCell) {
  const cnc::TGridTable before = Table();
  cnc::TGridTable g = before;
  SetFixPoint(g, 2, cnc::MakePos(12.5, -7.25, 4));
  ExpectChanges(before, g, {{1, 9, "12.500"}, {2, 9, "-7.250"}, {1, 11, "12.500"}, {2, 11, "-7.250"}, {3, 11, "4.000"}});
  EXPECT_EQ(cnc::FixPoints[2], cnc::MakePos(12.5, -7.25, 4));

  g = before;
  SetFixPoint(g, 4, cnc::MakePos(1, 1, 1));  // no such point
  ExpectChanges(before, g, {});
}

}  // namespace
}  // namespace cncctl
