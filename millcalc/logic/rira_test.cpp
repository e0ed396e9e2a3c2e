#include "rira.h"

#include "calctexts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace millcalc {
namespace {

TCutterCells Cutter(const char* d, const char* nz, const char* v, const char* fz) {
  return {"Фторопласт", d, nz, v, fz, "1"};
}

const TFeedCells kDesigned = {"3", "4", "300", "0.15"};

TEST(RiraFeeds, WorkedExamplesRoundToWholeAndOneDecimal) {
  struct Case {
    TCutterCells in;
    TFeedCells out;
  };
  const Case cases[] = {
      // n 3978.87, ns 66.31, F 238.73, Fv 79.58
      {Cutter("2", "2", "25", "0.03"), {"3979", "66.3", "239", "80"}},
      // n 5305.16, ns 88.42, F 795.77, Fv 265.26
      {Cutter("6", "3", "100", "0.05"), {"5305", "88.4", "796", "265"}},
      // n 6366.20, ns 106.10, F 63.66, Fv 21.22
      {Cutter("0.5", "1", "10", "0.01"), {"6366", "106.1", "64", "21"}},
      // n 7957.75, ns 132.63, F 3183.10, Fv 1061.03
      {Cutter("12", "4", "300", "0.1"), {"7958", "132.6", "3183", "1061"}},
  };
  for (const auto& c : cases) {
    TFeedCells sg2 = kDesigned;
    TWork w;
    TLine l1;
    RiraFeeds(c.in, sg2, w, l1);
    EXPECT_EQ(sg2, c.out) << c.in[1] << " " << c.in[2] << " " << c.in[3] << " " << c.in[4];
    EXPECT_FALSE(l1.has_value());
  }
  // The working values keep full precision, not the shown rounding.
  TFeedCells sg2 = kDesigned;
  TWork w;
  TLine l1;
  RiraFeeds(Cutter("2", "2", "25", "0.03"), sg2, w, l1);
  EXPECT_NEAR(w.SpeedMms, 416.6667, 1e-4);
  EXPECT_NEAR(w.RevPerSec, 66.31456, 1e-5);
  EXPECT_NEAR(w.Rpm, 3978.8736, 1e-4);
  EXPECT_NEAR(w.HorizFeed, 238.7324, 1e-4);
  EXPECT_NEAR(w.VertFeed, 79.5775, 1e-4);
}

// A text that is no number stops the reading there: the values before it
// take their new contents, the rest keep the old ones.
TEST(ReadInputs, StopAtTheFirstBadTextWithItsMessage) {
  struct Case {
    TCutterCells in;
    const char* message;
    TWork expected;  // Diameter, ToothFeed, -, CutSpeed, Flutes
  };
  const TWork old{1, 0.5, 0, 7, 9};
  const Case cases[] = {
      {Cutter("x", "2", "25", "0.03"), texts::kBadDiameter, {1, 0.5, 0, 7, 9}},
      {Cutter("3", "два", "25", "0.03"), texts::kBadFlutes, {3, 0.5, 0, 7, 9}},
      {Cutter("3", "2", "25,5", "0.03"), texts::kBadSpeed, {3, 0.5, 0, 7, 2}},
      {Cutter("3", "2", "25", ""), texts::kBadToothFeed, {3, 0.5, 0, 25, 2}},
  };
  for (const auto& c : cases) {
    TWork w = old;
    TLine l1;
    EXPECT_FALSE(ReadCutterInputs(c.in, w, l1));
    EXPECT_EQ(l1, c.message);
    EXPECT_EQ(w.Diameter, c.expected.Diameter) << c.message;
    EXPECT_EQ(w.Flutes, c.expected.Flutes) << c.message;
    EXPECT_EQ(w.CutSpeed, c.expected.CutSpeed) << c.message;
    EXPECT_EQ(w.ToothFeed, c.expected.ToothFeed) << c.message;
  }

  struct FeedCase {
    TFeedCells in;
    const char* message;
  };
  const FeedCase feedCases[] = {
      {{"a", "1", "1", "1"}, texts::kBadRpm},
      {{"1", "a", "1", "1"}, texts::kBadRevPerSec},
      {{"1", "1", "a", "1"}, texts::kBadHorizFeed},
      {{"1", "1", "1", "a"}, texts::kBadVertFeed},
  };
  for (const auto& c : feedCases) {
    TWork w;
    TLine l1 = "earlier";
    EXPECT_FALSE(ReadFeedInputs(c.in, w, l1));
    EXPECT_EQ(l1, c.message);
  }
  // The vertical feed's message keeps its trailing blank.
  EXPECT_EQ(std::string(texts::kBadVertFeed).back(), ' ');

  // A good reading leaves the label as it was.
  TWork w;
  TLine l1 = "earlier";
  EXPECT_TRUE(ReadFeedInputs({"3979", "66.3", "239", "80"}, w, l1));
  EXPECT_EQ(l1, "earlier");
  EXPECT_EQ(w.RevPerSec, 66.3);
}

// A bad text stops the reading, but the forward calculation still runs on
// the values it has.
TEST(RiraFeeds, BadTextRecomputesWithTheOldValues) {
  TWork w;
  TLine l1;
  TFeedCells sg2 = kDesigned;
  RiraFeeds(Cutter("2", "2", "25", "0.03"), sg2, w, l1);
  RiraFeeds(Cutter("4", "2", "oops", "0.1"), sg2, w, l1);
  EXPECT_EQ(l1, texts::kBadSpeed);
  // D = 4 and Nz = 2 were read, V = 25 and Fz = 0.03 stand: n = 1989.4.
  EXPECT_EQ(sg2, (TFeedCells{"1989", "33.2", "119", "40"}));
}

// Inputs the formulas cannot divide by, or that overflow a double, never
// put inf or NaN into the grid: the label names the input, the results stay.
TEST(RiraFeeds, UnusableInputsLeaveTheResultsAndSaySo) {
  struct Case {
    TCutterCells in;
    const char* message;
  };
  const Case cases[] = {
      {Cutter("0", "2", "25", "0.03"), texts::kBadDiameter},
      {Cutter("-0", "2", "25", "0.03"), texts::kBadDiameter},
      {Cutter("1e-320", "2", "25", "0.03"), texts::kBadDiameter},
      {Cutter("2", "2", "1e307", "0.03"), texts::kBadSpeed},
      {Cutter("0.5", "2", "1e306", "0.03"), texts::kBadSpeed},
      {Cutter("2", "1e308", "25e300", "0.03"), texts::kBadFlutes},
      {Cutter("2", "2", "25", "1e308"), texts::kBadToothFeed},
  };
  for (const auto& c : cases) {
    TWork w;
    TLine l1;
    TFeedCells sg2 = kDesigned;
    RiraFeeds(c.in, sg2, w, l1);
    EXPECT_EQ(l1, c.message) << c.in[1] << " " << c.in[2] << " " << c.in[3] << " " << c.in[4];
    EXPECT_EQ(sg2, kDesigned) << c.message;
    for (double x : {w.SpeedMms, w.RevPerSec, w.Rpm, w.HorizFeed, w.VertFeed})
      EXPECT_TRUE(std::isfinite(x)) << c.message;
  }
  // Zero flutes is a valid (if useless) forward input: no feed.
  TWork w;
  TLine l1;
  TFeedCells sg2 = kDesigned;
  RiraFeeds(Cutter("2", "0", "25", "0.03"), sg2, w, l1);
  EXPECT_FALSE(l1.has_value());
  EXPECT_EQ(sg2, (TFeedCells{"3979", "66.3", "0", "0"}));
}

TEST(ShowCutterInputs, GeneralFormForDAndNzFixedForVAndFz) {
  TCutterCells sg1 = Cutter("", "", "", "");
  ShowCutterInputs(TWork{2.5, 0.0377, 0, 62.8318, 3}, sg1);
  EXPECT_EQ(sg1, Cutter("2.5", "3", "62.83", "0.038"));
}

// Backwards from a typed speed or feed: the worked example and the others.
TEST(ReverseFromFeeds, SpeedOrFeedAdjustsTheInputsThenRecomputes) {
  struct Case {
    int row;
    TFeedCells typed;  // the result grid after the dialog
    std::optional<double> entered;
    TCutterCells sg1;
    TFeedCells sg2;
  };
  const Case cases[] = {
      // 10000 rev/min: V 62.8319 shown as 62.83, recomputed n 9999.7
      {rowRpm, {"10000", "66.3", "239", "80"}, 10000, Cutter("2", "2", "62.83", "0.030"),
       {"10000", "166.7", "600", "200"}},
      // 100 rev/s: V 37.699 shown as 37.70, recomputed n 6000.14
      {rowRevPerSec, {"3979", "100", "239", "80"}, 100, Cutter("2", "2", "37.70", "0.030"),
       {"6000", "100.0", "360", "120"}},
      // F 300 with ns as shown (66.3): Fz 0.0377; as 0.038 it would give
      // F 302.4, so it keeps a fourth decimal and F comes back as typed
      {rowHorizFeed, {"3979", "66.3", "300", "80"}, 300, Cutter("2", "2", "25.00", "0.0377"),
       {"3979", "66.3", "300", "100"}},
      // the vertical feed only stands in its cell
      {rowVertFeed, {"3979", "66.3", "239", "55"}, 55, Cutter("2", "2", "25", "0.03"),
       {"3979", "66.3", "239", "55"}},
  };
  for (const auto& c : cases) {
    TWork w;
    TLine l1;
    TCutterCells sg1 = Cutter("2", "2", "25", "0.03");
    TFeedCells sg2 = kDesigned;
    RiraFeeds(sg1, sg2, w, l1);
    sg2 = c.typed;
    ReverseFromFeeds(c.row, c.entered, sg1, sg2, w, l1);
    EXPECT_EQ(sg1, c.sg1) << "row " << c.row;
    EXPECT_EQ(sg2, c.sg2) << "row " << c.row;
    EXPECT_FALSE(l1.has_value()) << "row " << c.row;
  }
}

// The backward feed divides by Nz * ns: a flute count or a speed of 0 is
// reported and changes no input.
TEST(ReverseFromFeeds, FeedWithoutTeethOrSpeedIsRefused) {
  struct Case {
    TCutterCells sg1;
    TFeedCells sg2;
    const char* message;
  };
  const Case cases[] = {
      {Cutter("2", "0", "25", "0.03"), {"3979", "66.3", "300", "80"}, texts::kBadFlutes},
      {Cutter("2", "2", "25", "0.03"), {"0", "0", "300", "80"}, texts::kBadRevPerSec},
      {Cutter("2", "2", "25", "0.03"), {"3979", "1e-320", "1e308", "80"}, texts::kBadRevPerSec},
  };
  for (const auto& c : cases) {
    TWork w;
    TLine l1;
    TCutterCells sg1 = c.sg1;
    TFeedCells sg2 = c.sg2;
    ReadCutterInputs(sg1, w, l1);
    ReverseFromFeeds(rowHorizFeed, 300, sg1, sg2, w, l1);
    EXPECT_EQ(l1, c.message);
    EXPECT_EQ(sg1, c.sg1) << c.message;
    EXPECT_TRUE(std::isfinite(w.ToothFeed));
  }
  // A speed typed with D = 0 gives V = 0, which the forward step reports.
  TWork w;
  TLine l1;
  TCutterCells sg1 = Cutter("0", "2", "25", "0.03");
  TFeedCells sg2 = {"10000", "1", "1", "1"};
  ReadCutterInputs(sg1, w, l1);
  ReverseFromFeeds(rowRpm, 10000, sg1, sg2, w, l1);
  EXPECT_EQ(l1, texts::kBadDiameter);
  EXPECT_EQ(sg1[rowCutSpeed], "0.00");
  EXPECT_EQ(sg2, (TFeedCells{"10000", "1", "1", "1"}));
}

}  // namespace
}  // namespace millcalc
