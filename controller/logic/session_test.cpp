// The session grid and its file: what the exit writes, what the next start
// takes back, and files that are damaged or from elsewhere.
#include "session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "atomicfile.h"

namespace cncctl {
namespace {

// Each value lands in its own cell. StopLine 120 goes to column 2 of row 1, which the cut-short
// test uses as a marker.
TSessionSave Example() {
  TSessionSave v;
  v.StopLine = 120;
  v.StopPoint = {10, 20, -3};
  v.StartPoint = {0.5, -1.25, 5};
  v.WidthHeight = std::make_pair(1200, 700);
  v.ReminderOff = true;
  v.Fors = 130;
  return v;
}

// The 20 cells are the 7 titles, the file name, the Z sensor, the stop line, 3 stop and 3 start
// coordinates, 2 size cells, the reminder flag and the feed override. The name also checks that
// UTF-8 text passes through and that the ampersand and quotes are escaped.
TEST(SessionFile, WorkedExampleHasTheseBytes) {
  cnc::TGridTable grid = NewSessionGrid();
  SetStateFileName(grid, "/home/op/gcode/плита & \"крышка\".nc");
  SetStateZSensor(grid, "19.5");
  FillSessionGrid(grid, Example());
  const std::string want =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<CONFIG>\n"
      "  <grid version=\"3\">\n"
      "    <saveoptions create=\"False\" position=\"False\" content=\"True\"/>\n"
      "    <content>\n"
      "      <cells cellcount=\"20\">\n"
      "        <cell1 column=\"0\" row=\"1\" text=\"Fname,NS,Zsens\"/>\n"
      "        <cell2 column=\"0\" row=\"2\" text=\"StartSess\"/>\n"
      "        <cell3 column=\"0\" row=\"3\" text=\"Form H W\"/>\n"
      "        <cell4 column=\"0\" row=\"5\" text=\"StartExe\"/>\n"
      "        <cell5 column=\"1\" row=\"0\" text=\"X\"/>\n"
      "        <cell6 column=\"1\" row=\"1\" text=\"/home/op/gcode/плита &amp; &quot;крышка&quot;.nc\"/>\n"
      "        <cell7 column=\"1\" row=\"2\" text=\"10\"/>\n"
      "        <cell8 column=\"1\" row=\"3\" text=\"1200\"/>\n"
      "        <cell9 column=\"1\" row=\"4\" text=\"130\"/>\n"
      "        <cell10 column=\"1\" row=\"5\" text=\"0.5\"/>\n"
      "        <cell11 column=\"2\" row=\"0\" text=\"Y\"/>\n"
      "        <cell12 column=\"2\" row=\"1\" text=\"120\"/>\n"
      "        <cell13 column=\"2\" row=\"2\" text=\"20\"/>\n"
      "        <cell14 column=\"2\" row=\"3\" text=\"700\"/>\n"
      "        <cell15 column=\"2\" row=\"5\" text=\"-1.25\"/>\n"
      "        <cell16 column=\"3\" row=\"0\" text=\"Z\"/>\n"
      "        <cell17 column=\"3\" row=\"1\" text=\"19.5\"/>\n"
      "        <cell18 column=\"3\" row=\"2\" text=\"-3\"/>\n"
      "        <cell19 column=\"3\" row=\"3\" text=\"1\"/>\n"
      "        <cell20 column=\"3\" row=\"5\" text=\"5\"/>\n"
      "      </cells>\n"
      "    </content>\n"
      "  </grid>\n"
      "</CONFIG>\n";
  EXPECT_EQ(SessionGridToXml(grid), want);
}

TEST(SessionFile, RoundTripThroughTheFileKeepsEveryValue) {
  // The process id keeps the folders of concurrent test runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("session_test_rt_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / kStateFileName).string();
  cnc::TGridTable grid = NewSessionGrid();
  SetStateFileName(grid, "a b.nc");
  FillSessionGrid(grid, Example());
  std::string error;
  ASSERT_TRUE(SaveSessionFile(grid, file, &error)) << error;

  cnc::TGridTable back = NewSessionGrid();
  ASSERT_TRUE(LoadSessionFile(back, file));
  // Comparing both grids' XML checks every cell, not only the values ReadSessionGrid takes.
  EXPECT_EQ(SessionGridToXml(back), SessionGridToXml(grid));
  EXPECT_EQ(GetStateFileName(back), "a b.nc");
  EXPECT_EQ(GetStateStopLine(back), "120");
  const TSessionRead r = ReadSessionGrid(back);
  EXPECT_EQ(r.Width, 1200);
  EXPECT_EQ(r.Height, 700);
  EXPECT_EQ(r.StopPoint, (cnc::TPosition{10, 20, -3}));
  EXPECT_EQ(r.StartPoint, (cnc::TPosition{0.5, -1.25, 5}));
  EXPECT_EQ(r.Fors, 130);
  EXPECT_TRUE(r.ReminderOff);
  std::filesystem::remove_all(dir);
}

// The second fill has no size, so the first fill's 1200 by 700 must survive.
TEST(SessionFile, AMaximisedExitKeepsTheSizeLoadedAtStart) {
  cnc::TGridTable grid = NewSessionGrid();
  FillSessionGrid(grid, Example());
  TSessionSave maximised = Example();
  maximised.WidthHeight.reset();
  FillSessionGrid(grid, maximised);
  EXPECT_EQ(ReadSessionGrid(grid).Width, 1200);
  EXPECT_EQ(ReadSessionGrid(grid).Height, 700);
}

// Covers a cell under an unknown element, column 9 in a 4-column grid, row -1, a non-numeric
// column, a non-cell name, and a cell with a child element.
TEST(SessionFile, UnknownElementsAndCellsOutsideTheGridAreIgnored) {
  cnc::TGridTable grid = NewSessionGrid();
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<CONFIG><other><cells><cell1 column=\"1\" row=\"1\" text=\"no\"/></cells></other>"
      "<grid version=\"3\"><design columncount=\"9\"/><content><cells cellcount=\"5\">"
      "<cell1 column=\"2\" row=\"1\" text=\"7\"/>"
      "<cell2 column=\"9\" row=\"1\" text=\"outside\"/>"
      "<cell3 column=\"1\" row=\"-1\" text=\"outside\"/>"
      "<cell4 column=\"x\" row=\"1\" text=\"bad\"/>"
      "<note column=\"3\" row=\"1\" text=\"not a cell\"/>"
      "<cell5 column=\"3\" row=\"1\" text=\"2.5\"><extra/></cell5>"
      "</cells></content></grid></CONFIG>";
  ASSERT_TRUE(SessionGridFromXml(xml, grid));
  // The cell under other is ignored, so column 1 of row 1 stays empty.
  EXPECT_EQ(GetStateFileName(grid), "");
  EXPECT_EQ(GetStateStopLine(grid), "7");
  EXPECT_EQ(GetStateZSensor(grid), "2.5");
  // A title cell absent from the file keeps its text.
  EXPECT_EQ(grid.Cell(0, 1), "Fname,NS,Zsens");
}

TEST(SessionFile, AFileThatIsNoGridFileChangesNothing) {
  const std::string good = SessionGridToXml([] {
    cnc::TGridTable g = NewSessionGrid();
    FillSessionGrid(g, Example());
    return g;
  }());
  for (const std::string& bad : {std::string("not xml"), std::string(), std::string("<other/>"),
                                 std::string("<other>") + good.substr(good.find("<CONFIG>"))}) {
    SCOPED_TRACE(bad);
    cnc::TGridTable grid = NewSessionGrid();
    EXPECT_FALSE(SessionGridFromXml(bad, grid));
    // A rejected read must leave the grid exactly as new, not partly filled.
    EXPECT_EQ(SessionGridToXml(grid), SessionGridToXml(NewSessionGrid()));
  }
}

// A file cut short keeps every cell before the cut: the program's name and
// the stop line come first, and the exit writes them back.
TEST(SessionFile, AFileCutShortKeepsEveryCellBeforeTheDamage) {
  cnc::TGridTable full = NewSessionGrid();
  SetStateFileName(full, "/g/p.nc");
  SetStateZSensor(full, "19.5");
  FillSessionGrid(full, Example());
  const std::string good = SessionGridToXml(full);
  // Keeps the good file up to and including the first occurrence of text.
  const auto cutAfter = [&](const std::string& text) { return good.substr(0, good.find(text) + text.size()); };
  struct Case {
    std::string xml;
    bool whole;
    int32_t cells;  // cells after the read, the design titles included
  } cases[] = {
      {good, true, 20},
      {good + "<CONFIG/>", false, 20},
      {cutAfter("</cells>"), false, 20},
      {cutAfter("text=\"120\"/>"), false, 13},  // 12 read and the design's Z title
      {cutAfter("text=\"120\"/>") + "\n        <cell13 column=\"2\" row=\"2\" te", false, 13},
      {cutAfter("<cells"), false, 7},
  };
  // A trailing second CONFIG is an XML error after all 20 cells, so whole is false. A cut after
  // cell12 keeps 12 cells plus the Z title, which NewSessionGrid set and cell16 never replaced. A
  // half-written cell13 tag is not reported as a start element, so it adds nothing. A cut inside
  // cells leaves only the 7 titles.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml.substr(c.xml.size() > 60 ? c.xml.size() - 60 : 0));
    cnc::TGridTable grid = NewSessionGrid();
    // Starting with the opposite value proves the call sets whole itself.
    bool whole = !c.whole;
    ASSERT_TRUE(SessionGridFromXml(c.xml, grid, &whole));
    EXPECT_EQ(whole, c.whole);
    int32_t cells = 0;
    for (int32_t col = 0; col < kStateCols; ++col)
      for (int32_t row = 0; row < kStateRows; ++row) {
        if (grid.Cell(col, row).empty()) continue;
        ++cells;
        // Every kept cell matches the full grid, so no cell holds cut or stray text.
        EXPECT_EQ(grid.Cell(col, row), full.Cell(col, row)) << col << "," << row;
      }
    EXPECT_EQ(cells, c.cells);
    // Twelve or more cells means cells up to the stop line, written at column 2 of row 1, were
    // read.
    if (c.cells >= 12) {
      EXPECT_EQ(GetStateFileName(grid), "/g/p.nc");
      EXPECT_EQ(GetStateStopLine(grid), "120");
    }
  }
}

TEST(SessionFile, EachCellIsReadOnItsOwn) {
  // A maximised first exit leaves the size cells empty; a point with a cell
  // that does not parse is missing, the other values are not.
  cnc::TGridTable grid = NewSessionGrid();
  FillSessionGrid(grid, Example());
  // With both size cells empty, Width and Height fall back to 800 and 600.
  grid.SetCell(1, 3, "");
  grid.SetCell(2, 3, "");
  // The letter O makes the stop point's Y unparsable, so only the stop point goes missing.
  grid.SetCell(2, 2, "2O");
  const TSessionRead r = ReadSessionGrid(grid);
  EXPECT_EQ(r.Width, 800);
  EXPECT_EQ(r.Height, 600);
  EXPECT_FALSE(r.StopPoint);
  EXPECT_EQ(r.StartPoint, (cnc::TPosition{0.5, -1.25, 5}));
  EXPECT_EQ(r.Fors, 130);
  EXPECT_TRUE(r.ReminderOff);
}

TEST(SessionFile, AFailedWriteKeepsTheOldFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("session_test_fail_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / kStateFileName).string();
  { std::ofstream(file) << "old"; }
  std::string error;
  // A folder that does not exist stands for a disk that refuses the write.
  EXPECT_FALSE(SaveSessionFile(NewSessionGrid(), (dir / "gone" / kStateFileName).string(), &error));
  EXPECT_FALSE(error.empty());
  // With write permission gone, creating the temporary file in the folder should fail.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool refused = !SaveSessionFile(NewSessionGrid(), file, &error);
  // Permissions are restored before remove_all, which needs them to delete the folder.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  // Some accounts can write despite these permissions, so the old file is checked only when the
  // save was refused.
  if (refused) {
    EXPECT_EQ(cnc::ReadWholeFile(file), std::optional<std::string>("old"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cncctl
