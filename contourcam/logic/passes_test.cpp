#include "passes.h"

#include "camtexts.h"
#include "element.h"
#include "gcode.h"
#include "program.h"
#include "shapes.h"

#include "camtest_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace cam {
namespace {

using testing::ExpectGolden;
using testing::Texts;

using Lines = std::vector<std::string>;
using testing::kStamp;

class Passes : public testing::TCamFixture {
 protected:
  // The operator's steps: an element drawn from the current start point and
  // sent on, then the view redrawn, as the window does after each action.
  void Element(TCamDoc& doc, int32_t kind, cnc::TPosition target, cnc::TPosition ijk = {}) {
    doc.ElementKind = kind;
    doc.CamTarget = target;
    ElementToGcode(kind, doc.Element, doc.CamStart, target, ijk, doc.CompMode);
  }
  void ToContour(TCamDoc& doc, int32_t kind, cnc::TPosition target, cnc::TPosition ijk = {}) {
    Element(doc, kind, target, ijk);
    ElementToContour(doc);
    RedrawDocument(doc);
  }
  void Rapid(TCamDoc& doc, double x, double y) {
    Element(doc, kRapid, cnc::MakePos(x, y, 0));
    ASSERT_FALSE(ElementToProgram(doc, texts_));
    RedrawDocument(doc);
  }
  void Drill(TCamDoc& doc, double x, double y) {
    Element(doc, kDrillPoint, cnc::MakePos(x, y, 0));
    ASSERT_FALSE(ElementToProgram(doc, texts_));
    RedrawDocument(doc);
  }
  void Passes_(TCamDoc& doc) {
    ASSERT_FALSE(ContourToProgram(doc));
    RedrawDocument(doc);
  }
  TCamDoc NewDoc() {
    TCamDoc doc;
    StartProgram(doc, texts_, kStamp);
    RedrawDocument(doc);
    return doc;
  }
  // A closed rectangle under G41 at (10, 10), an open L under G42 from
  // (40, 10), a drill at (70, 5).
  TCamDoc ThreeShapes() {
    TCamDoc doc = NewDoc();
    Rapid(doc, 10, 10);
    ToContour(doc, kRectangle, cnc::MakePos(30, 20, 0));
    SetCompensation(doc, 41);
    RedrawDocument(doc);
    Passes_(doc);
    Rapid(doc, 40, 10);
    ToContour(doc, kLine, cnc::MakePos(60, 10, 0));
    ToContour(doc, kLine, cnc::MakePos(60, 30, 0));
    SetCompensation(doc, 42);
    RedrawDocument(doc);
    Passes_(doc);
    Drill(doc, 70, 5);
    return doc;
  }

  TParamTexts texts_ = Texts("0", "1", "-2.5");
};

// The pass rule's depths and the Z lines written for them.
TEST_F(Passes, PassRuleTable) {
  struct Case { double s, p, d; Lines z; };
  const Case cases[] = {
      {0, 1, -3, {"G1 Z-1", "G1 Z-2", "G1 Z-3"}},
      {0, 2, -3, {"G1 Z-2", "G1 Z-3"}},
      // the third loop value -0.30000000000000004 ends the loop: one pass at d
      {0, 0.1, -0.3, {"G1 Z-0.1", "G1 Z-0.2", "G1 Z-0.3"}},
      {0, 0.8, -2, {"G1 Z-0.8", "G1 Z-1.6", "G1 Z-2"}},
      {0, 1, -0.5, {"G1 Z-0.5"}},
      // a depth at the start height makes no pass: refused below
      // ten steps of 0.1 end at -0.9999999999999999, written -1, then d
      {0, 0.1, -1, {"G1 Z-0.1", "G1 Z-0.2", "G1 Z-0.3", "G1 Z-0.4", "G1 Z-0.5", "G1 Z-0.6",
                    "G1 Z-0.7", "G1 Z-0.8", "G1 Z-0.9", "G1 Z-1", "G1 Z-1"}},
      // from 0.3 the third value is -2.8E-17: written 0, never in exponent form
      {0.3, 0.1, -0.1, {"G1 Z0.2", "G1 Z0.1", "G1 Z0", "G1 Z-0.1"}},
  };
  for (const auto& c : cases) {
    TCamDoc doc;
    doc.Params.StartHeight = c.s;
    doc.Params.DepthPerPass = c.p;
    doc.Params.CutDepth = c.d;
    doc.Params.HorizontalFeed = doc.Params.VerticalFeed = 100;
    doc.Params.SlowLift = 5;
    doc.Params.RapidLift = 10;
    doc.Contour = {"G1 X1"};
    ASSERT_FALSE(ContourToProgram(doc));
    Lines z;
    for (const std::string& line : doc.Program) {
      if (line.rfind("G1 Z", 0) == 0 && line != "G1 Z5") z.push_back(line);
    }
    EXPECT_EQ(z, c.z) << c.s << " " << c.p << " " << c.d;
  }
}

TEST_F(Passes, ZeroOrNegativeDepthPerPassAndEndlessPassesAreRefused) {
  struct Case { const char* p; const char* d; bool refused; const char* count; };
  const Case cases[] = {
      {"0", "-3", true, nullptr}, {"-1", "-3", true, nullptr}, {"0.0001", "-3", true, "30001"},
      // a depth typed without its minus, or at the start height, cuts nothing
      {"1", "2", true, nullptr}, {"1", "0", true, nullptr},
      {"0.001", "-9", false, nullptr}, {"1e-300", "-3", true, nullptr},
  };
  for (const auto& c : cases) {
    TCamDoc doc = NewDoc();
    texts_ = Texts("0", c.p, c.d);
    doc.Params = ReadCamParams(texts_);
    doc.Contour = {"G1 X10"};
    const Lines before = doc.Program;
    const auto refused = ContourToProgram(doc).Refused;
    EXPECT_EQ(refused.has_value(), c.refused) << c.p;
    if (!c.refused) continue;
    EXPECT_EQ(doc.Program, before);
    EXPECT_EQ(doc.Contour, Lines{"G1 X10"});
    if (c.count) {
      EXPECT_NE(refused->find(c.count), std::string::npos) << *refused;
    }
    doc.ElementKind = kDrillPoint;
    EXPECT_TRUE(ElementToProgram(doc, texts_));
    EXPECT_EQ(doc.Program, before);
  }
}

TEST_F(Passes, ContoursAndDrillMatchTheGoldenProgram) {
  const TCamDoc doc = ThreeShapes();
  ExpectGolden(ProgramFileText(doc.Program), "shapes.nc");
}

TEST_F(Passes, DeeperPartialPassesMatchTheGoldenProgram) {
  texts_ = Texts("0.5", "0.8", "-1.5");
  TCamDoc doc = NewDoc();
  Rapid(doc, 20, 20);
  ToContour(doc, kCircle, cnc::MakePos(30, 20, 0), cnc::MakePos(10, 0, 0));
  Passes_(doc);
  ExpectGolden(ProgramFileText(doc.Program), "circle_partial.nc");
}

// New and Open forget the feed of the last program: the first block of the
// next one writes its own.
TEST_F(Passes, EveryBlockWritesItsOwnFeed) {
  TCamDoc doc = ThreeShapes();
  ASSERT_EQ(doc.LastFeed, 60);
  StartProgram(doc, texts_, kStamp);
  EXPECT_EQ(doc.LastFeed, 0);
  // Equal feeds still give the block one F line.
  texts_ = Texts("0", "1", "-2");
  texts_[kHorizontalFeed] = "60";
  StartProgram(doc, texts_, kStamp);
  doc.LastFeed = 60;
  RedrawDocument(doc);
  ToContour(doc, kLine, cnc::MakePos(10, 0, 0));
  Passes_(doc);
  const Lines body(doc.Program.begin() + 15, doc.Program.end());
  // An open line: each pass ends up and back at its start; V = H, so
  // after the block's first F only the return lines' own F lines follow.
  EXPECT_EQ(body, (Lines{"G0 Z3", "F60", "G1 Z-1", "G1 X10 Y0", "F60", "G1 Z3", "G0 Z15", "G0 X0 Y0",
                         "G1 Z-2", "G1 X10 Y0", "F60", "G1 Z3", "G0 Z15", "G0 X0 Y0", "G1 Z3",
                         "G0 Z15", "(* Shape # 2)", "G40", "G0 X10 Y0"}));
}

// A rapid to a new start from low in the program lifts before the block's
// start move, never after it.
TEST_F(Passes, TheLiftComesBeforeTheStartMove) {
  TCamDoc doc = NewDoc();
  doc.Program.insert(doc.Program.begin() + 12, "G1 Z-2");
  RedrawDocument(doc);
  ASSERT_EQ(doc.CamStart.Z, -2);
  Rapid(doc, 10, 5);
  const Lines tail(doc.Program.end() - 6, doc.Program.end());
  EXPECT_EQ(tail, (Lines{"F60", "G1 Z3", "G0 Z15", "(* Shape # 1)", "G40", "G0 X10 Y5"}));
}

TEST_F(Passes, CloseContourAndCompensationButtons) {
  TCamDoc doc = NewDoc();
  Rapid(doc, 10, 10);
  ToContour(doc, kLine, cnc::MakePos(20, 10, 0));
  CloseContour(doc);
  EXPECT_EQ(doc.Contour, (Lines{"G1 X20 Y10", "G1 X10 Y10"}));
  RedrawDocument(doc);
  CloseContour(doc);  // closed now: nothing added
  EXPECT_EQ(doc.Contour.size(), 2u);
  SetCompensation(doc, 42);
  EXPECT_EQ(doc.Program[13], "G42");
  EXPECT_EQ(doc.CompMode, 42);
  RedrawDocument(doc);
  EXPECT_EQ(doc.CompMode, 42);
}

// ---- Shape list ---------------------------------------------------------

TEST_F(Passes, ShapeRowsRunInReverseProgramOrder) {
  TCamDoc doc = ThreeShapes();
  const Lines rows = RebuildShapeList(doc);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.back(), "12 (* Shape # 1)");
  EXPECT_EQ(doc.ShapeCount, 4);
  EXPECT_TRUE(IsEditorProgram(doc));
  TCamDoc foreign;
  foreign.Program = {"(other)", "(* Shape # 1)", "G40", "G0 X0 Y0"};
  EXPECT_FALSE(IsEditorProgram(foreign));
}

Lines Concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(Passes, MoveDeleteAndCompensationRewriteTheWholeProgram) {
  TCamDoc doc = ThreeShapes();
  RebuildShapeList(doc);
  const Lines head(doc.Program.begin(), doc.Program.begin() + 12);
  const Lines rect = ShapeLines(doc, 3), open = ShapeLines(doc, 2), drill = ShapeLines(doc, 1),
              last = ShapeLines(doc, 0);
  ASSERT_EQ(Concat({head, rect, open, drill, last}), doc.Program);

  TCamDoc moved = doc;
  MoveShapeLater(moved, 1);  // cannot pass the open block
  EXPECT_EQ(moved.Program, doc.Program);
  MoveShapeLater(moved, 3);
  EXPECT_EQ(moved.Program, Concat({head, open, rect, drill, last}));
  MoveShapeEarlier(moved, 3);  // the last row cannot go earlier
  EXPECT_EQ(moved.Program, Concat({head, open, rect, drill, last}));
  MoveShapeEarlier(moved, 1);
  EXPECT_EQ(moved.Program, Concat({head, open, drill, rect, last}));

  TCamDoc deleted = doc;
  DeleteShape(deleted, 0);
  EXPECT_EQ(deleted.Program, doc.Program);
  DeleteShape(deleted, 2);
  EXPECT_EQ(deleted.Program, Concat({head, rect, drill, last}));

  TCamDoc comp = doc;
  SetShapeCompensation(comp, 3, 42);
  Lines rect42 = rect;
  rect42[1] = "G42";
  EXPECT_EQ(comp.Program, Concat({head, rect42, open, drill, last}));
  // A block whose header is followed by its start move gets the line inserted.
  comp.Program.erase(comp.Program.begin() + 13);
  RebuildShapeList(comp);
  SetShapeCompensation(comp, 3, 41);
  Lines rect41 = rect;
  rect41[1] = "G41";
  EXPECT_EQ(comp.Program, Concat({head, rect41, open, drill, last}));
}

TEST_F(Passes, RecutWithNewParametersRewritesEveryFeedOfTheShape) {
  TCamDoc doc = ThreeShapes();
  RebuildShapeList(doc);
  const Lines head(doc.Program.begin(), doc.Program.begin() + 12);
  const Lines rect = ShapeLines(doc, 3), open = ShapeLines(doc, 2), drill = ShapeLines(doc, 1),
              last = ShapeLines(doc, 0);
  const Lines rectExtract = ExtractShapeContour(doc, 3);
  EXPECT_EQ(rectExtract, (Lines{"G41", "G0 X10 Y10", "G1 X30", "G1 Y20", "G1 X10", "G1 Y10"}));
  const Lines drillExtract = ExtractShapeContour(doc, 1);
  EXPECT_EQ(drillExtract, (Lines{"G40", "G0 X70 Y5"}));
  const Lines openExtract = ExtractShapeContour(doc, 2);
  EXPECT_EQ(openExtract, (Lines{"G42", "G0 X40 Y10", "G1 X60 Y10", "G1 X60 Y30"}));

  doc.Params = ReadCamParams(Texts("0", "2", "-3"));
  doc.Params.HorizontalFeed = 500;
  doc.Params.VerticalFeed = 100;
  TCamDoc cut = doc;
  ASSERT_FALSE(RecutShape(cut, 3, rectExtract));
  const Lines rectNew = {"(* Shape # 1)", "G41", "G0 X10 Y10", "G0 Z3",
                         "F100", "G1 Z-2", "F500", "G1 X30", "G1 Y20", "G1 X10", "G1 Y10",
                         "F100", "G1 Z-3", "F500", "G1 X30", "G1 Y20", "G1 X10", "G1 Y10",
                         "F100", "G1 Z3", "G0 Z15", "F500"};
  EXPECT_EQ(cut.Program, Concat({head, rectNew, open, drill, last}));

  cut = doc;
  ASSERT_FALSE(RecutShape(cut, 1, drillExtract));
  const Lines drillNew = {"(* Shape # 3)", "G40", "G0 X70 Y5", "(Drill)", "G0 Z3", "F100",
                          "G1 Z-2", "G1 Z3", "G1 Z-3", "G1 Z3", "G0 Z15", "F500"};
  EXPECT_EQ(cut.Program, Concat({head, rect, open, drillNew, last}));

  // The open contour gets its way back on every pass again.
  cut = doc;
  ASSERT_FALSE(RecutShape(cut, 2, openExtract));
  const Lines back = {"F100", "G1 Z3", "G0 Z15", "G0 X40 Y10"};
  const Lines openNew = Concat({{"(* Shape # 2)", "G42", "G0 X40 Y10", "G0 Z3", "F100", "G1 Z-2", "F500",
                                 "G1 X60 Y10", "G1 X60 Y30"}, back,
                                {"F100", "G1 Z-3", "F500", "G1 X60 Y10", "G1 X60 Y30"}, back,
                                {"F100", "G1 Z3", "G0 Z15", "F500"}});
  EXPECT_EQ(cut.Program, Concat({head, rect, openNew, drill, last}));

  // A tool-change block and the open block are left alone.
  cut = doc;
  AppendToolChange(cut, Texts("0", "1", "-1"));
  RebuildShapeList(cut);
  const Lines before = cut.Program;
  EXPECT_FALSE(RecutShape(cut, 1, drillExtract));
  EXPECT_FALSE(RecutShape(cut, 0, drillExtract));
  EXPECT_EQ(cut.Program, before);
}

// ---- Pass depths read back ---------------------------------------------

// For random parameters: the written Z values, read back through the
// interpreter, are the pass rule's depths, and no cut goes below the depth.
TEST_F(Passes, WrittenDepthsReadBackAsThePassRule) {
  std::mt19937 rng(24);
  auto typed = [&](double lo, double hi, double step) {
    return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) / step) * step;
  };
  for (int iteration = 0; iteration < 300; ++iteration) {
    TCamDoc doc;
    doc.Params.StartHeight = typed(-2, 2, 0.1);
    doc.Params.DepthPerPass = typed(0.05, 3, 0.05);
    // The depth as typed: a number of two decimals.
    doc.Params.CutDepth = std::round((doc.Params.StartHeight - typed(0, 8, 0.01)) * 100) / 100;
    doc.Params.SlowLift = typed(3, 5, 0.5);
    doc.Params.RapidLift = typed(10, 20, 1);
    doc.Params.HorizontalFeed = 300;
    doc.Params.VerticalFeed = 60;
    doc.Contour = {"G1 X10 Y0", "G1 X10 Y10", "G1 X0 Y0"};
    doc.CamStart = cnc::MakePos(0, 0, doc.Params.RapidLift);
    ASSERT_FALSE(ContourToProgram(doc));
    const std::vector<double> depths =
        PassDepths(doc.Params.StartHeight, doc.Params.DepthPerPass, doc.Params.CutDepth);
    cnc::TInterpreter interp;
    const cnc::TGCommand& cmd = interp.Record();
    std::vector<double> plunges;
    for (const std::string& line : doc.Program) {
      ASSERT_EQ(cnc::StripBlanksAndComments(line).find_first_of("Ee"), std::string::npos) << line;
      ASSERT_GE(interp.NextLine(line), 0) << line;
      EXPECT_GE(cmd.Target.Z, doc.Params.CutDepth) << line;
      if (line.rfind("G1 Z", 0) == 0 && cmd.Target.Z < doc.Params.SlowLift) {
        plunges.push_back(cmd.Target.Z);
      }
    }
    ASSERT_EQ(plunges.size(), depths.size());
    for (size_t i = 0; i < depths.size(); ++i) {
      EXPECT_NEAR(plunges[i], depths[i], 5e-7 + 1e-14) << "pass " << i;
    }
  }
}

}  // namespace
}  // namespace cam
