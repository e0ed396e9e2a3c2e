#include "spindle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boardsim.h"

namespace cnc {
namespace {

using testing::TSimulatedBoardScope;

using testing::Hex;

// A spindle model grid: column c gets the enable cell and the frame cells.
struct TColumn {
  std::string enable;
  std::vector<std::string> cells;
};

TGridTable MakeGrid(const TColumn (&cols)[5]) {
  TGridTable grid(6, 21);
  for (int32_t c = 1; c <= 5; ++c) {
    const TColumn& col = cols[c - 1];
    grid.SetCell(c, 1, col.enable);
    for (size_t i = 0; i < col.cells.size(); ++i) grid.SetCell(c, static_cast<int32_t>(2 + i), col.cells[i]);
  }
  return grid;
}

// M3, M4, M5, speed (multiplier 100), poll.
TGridTable ModelGrid() {
  return MakeGrid({
      {"1", {"01", "06", "20", "00", "00", "01", "CRCL", "CRCH"}},
      {"1", {"01", "06", "20", "00", "00", "02", "CRCL", "CRCH"}},
      {"0", {"01", "06", "20", "00", "00", "05", "CRCL", "CRCH"}},
      {"100", {"01", "06", "20", "01", "S1", "S0 (Low)", "CRCL", "CRCH"}},
      {"1", {"01", "03", "00", "00", "00", "01", "CRCL", "CRCH"}},
  });
}

class SpindleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestMachineSettings();
    ASSERT_TRUE(USBOpen());
    Hooks.ShowMessage = [this](const std::string& text) { messages_.push_back(text); };
  }
  std::vector<std::vector<uint8_t>> Frames() { return scope_.Board().Rs485Frames(); }

  TSimulatedBoardScope scope_;
  std::vector<std::string> messages_;
};

TEST(ModbusCrc, KnownVectors) {
  struct Case {
    const char* frame;
    uint16_t crc;
  };
  for (const Case c : {Case{"01 03 00 00 00 01", 0x0A84}, Case{"01 03 00 00 00 0A", 0xCDC5}, Case{"", 0xFFFF}}) {
    EXPECT_EQ(ModbusCrc16(Hex(c.frame), 0, static_cast<int32_t>(Hex(c.frame).size())), c.crc) << c.frame;
  }
  const std::vector<uint8_t> framed = Hex("AA 01 03 00 00 00 01");
  EXPECT_EQ(ModbusCrc16(framed, 1, 6), 0x0A84);
  EXPECT_EQ(ModbusCrc16(framed, 1, 600), 0x0A84);  // never reads past the frame
  EXPECT_EQ(ModbusCrc16(framed, 0, -2), 0xFFFF);
}

TEST(SpindleCells, HexAndDecimalCells) {
  struct HexCase {
    const char* text;
    uint16_t value;
  };
  for (const HexCase c : {HexCase{"FF", 255}, HexCase{"ff", 255}, HexCase{"0", 0}, HexCase{"100", 256},
                          HexCase{"FFFF", 65535}, HexCase{"10000", 256}, HexCase{"", 256}, HexCase{"G1", 256},
                          HexCase{"0x10", 256}, HexCase{"-1", 256}, HexCase{"crcl", 256}, HexCase{" 1", 256}}) {
    EXPECT_EQ(HexCellToByte(c.text), c.value) << '"' << c.text << '"';
  }
  struct IntCase {
    const char* text;
    int32_t value;
  };
  for (const IntCase c : {IntCase{"10", 10}, IntCase{"0", 0}, IntCase{"-3", -3}, IntCase{"abc", -1}, IntCase{"", -1},
                          IntCase{"1.5", -1}, IntCase{"99999999999", -1}}) {
    EXPECT_EQ(CellToInt(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST_F(SpindleTest, ParsesTheFiveFramesWithTheirMarks) {
  ASSERT_EQ(ParseSpindleTable(ModelGrid()), 1);
  EXPECT_EQ(CmdM3.Len, 8);
  EXPECT_EQ(CmdM3.Enabled, 1);
  EXPECT_EQ(CmdM3.CrcLoPos, 6);
  EXPECT_EQ(CmdM3.CrcHiPos, 7);
  EXPECT_EQ(CmdM5.Enabled, 0);
  EXPECT_EQ(CmdSpeed.Multiplier(), 100);
  EXPECT_EQ(CmdSpeed.S1Pos, 4);
  EXPECT_EQ(CmdSpeed.S0Pos, 5);  // "S0 (Low)" holds "S0"
  EXPECT_EQ(CmdSpeed.S2Pos, 0);
  EXPECT_EQ(CmdPoll.Bytes[5], 0x01);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SpindleTest, FramesGoOutWithTheirCrcAndSpeedBytes) {
  const TGridTable grid = ModelGrid();
  ASSERT_EQ(ParseSpindleTable(grid), 1);
  EXPECT_EQ(SendSpindleCommand(CmdM3), 1);
  EXPECT_EQ(SendSpindleCommand(CmdM5), 0);  // disabled: nothing sent
  EXPECT_EQ(SendTableCommand(grid, CmdM5), 1);  // the editor's test path sends it anyway
  EXPECT_EQ(SendSpeedRpm(12000), 0);  // 100 x 200 Hz = 20000 = 0x4E20
  EXPECT_EQ(SendSpeedHz(grid, 50), 1);  // 5000 = 0x1388
  EXPECT_EQ(SendTableCommand(grid, CmdPoll), 1);
  const std::vector<std::vector<uint8_t>> expected = {
      Hex("01 06 20 00 00 01 43 CA"),
      Hex("01 06 20 00 00 05 42 09"),
      Hex("01 06 20 01 4E 20 E7 B2"),
      Hex("01 06 20 01 13 88 DE 9C"),
      Hex("01 03 00 00 00 01 84 0A"),
  };
  EXPECT_EQ(Frames(), expected);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SpindleTest, ZeroMultiplierSendsNoSpeed) {
  TGridTable grid = ModelGrid();
  grid.SetCell(4, 1, "");
  ASSERT_EQ(ParseSpindleTable(grid), 1);
  EXPECT_EQ(SendSpeedRpm(12000), 0);
  EXPECT_TRUE(Frames().empty());
}

TEST_F(SpindleTest, BadCellsAreReportedWithTheirPlace) {
  struct Case {
    int32_t col, row;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {4, 5, "crcl",
       "crcl в строке 5 в столбце 4\r\n не является шестнадцатеричным числом 0..F"},
      {2, 2, "1FF", "1FF в строке 2 в столбце 2\r\n не является шестнадцатеричным числом 0..F"},
      {4, 1, "x1",
       "x1 в строке 1 в столбце 4 это множитель \r\nдолжен быть целым положительным 1,10,100\r\n0 - команда запрещена"},
      {4, 1, "-10",
       "-10 в строке 1 в столбце 4 это множитель \r\nдолжен быть целым положительным 1,10,100\r\n0 - команда запрещена"},
  };
  for (const Case& c : cases) {
    messages_.clear();
    TGridTable grid = ModelGrid();
    grid.SetCell(c.col, c.row, c.text);
    EXPECT_EQ(ParseSpindleTable(grid), 0) << c.text;
    ASSERT_EQ(messages_.size(), 1u) << c.text;
    EXPECT_EQ(messages_[0], c.message);
    EXPECT_EQ(SendTableCommand(grid, CmdM3), 0);
  }
  EXPECT_TRUE(Frames().empty());
  // Column 4 is read last: the other four were parsed before its error.
  TGridTable grid = ModelGrid();
  grid.SetCell(4, 3, "ZZ");
  ParseSpindleTable(grid);
  EXPECT_EQ(CmdPoll.Len, 8);
  EXPECT_EQ(CmdM3.Len, 8);
}

// The controller parses its copy of the model once at start and its spindle
// buttons send the M3, M4 and M5 records whether that parse succeeded or not:
// a column that failed half-way must not go out as a frame of its first bytes.
TEST_F(SpindleTest, AColumnThatFailsToParseIsNeverSent) {
  TGridTable grid = ModelGrid();
  grid.SetCell(1, 5, "XY");  // M3, frame byte 3
  ASSERT_EQ(ParseSpindleTable(grid), 0);
  EXPECT_EQ(CmdM3.Enabled, 1);
  EXPECT_EQ(CmdM3.Len, 0);
  messages_.clear();
  EXPECT_EQ(SendSpindleCommand(CmdM3), 0);
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(messages_, std::vector<std::string>{kBadFrameText});
}

// A frame the table allows but that has nowhere to put its CRC is reported
// instead of being sent with its CRC over byte 0.
TEST_F(SpindleTest, EmptyFrameIsReportedAndNotSent) {
  TGridTable grid = ModelGrid();
  for (int32_t row = 2; row < 21; ++row) grid.SetCell(1, row, "");
  ASSERT_EQ(ParseSpindleTable(grid), 1);
  EXPECT_EQ(CmdM3.Len, 0);
  EXPECT_EQ(SendSpindleCommand(CmdM3), 0);
  EXPECT_EQ(SendTableCommand(grid, CmdM3), 1);
  EXPECT_TRUE(Frames().empty());
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], kBadFrameText);

  TSpindleCommand rec = CmdPoll;
  rec.CrcHiPos = 20;  // a record not made by the parser
  EXPECT_FALSE(PrepareFrame(rec, false, 0));
  EXPECT_EQ(rec.Bytes, CmdPoll.Bytes);  // nothing written
}

TEST_F(SpindleTest, AColumnFilledToTheLastRowIsAFifteenByteFrame) {
  TGridTable grid = ModelGrid();
  for (int32_t i = 0; i < 13; ++i) grid.SetCell(5, 2 + i, "0A");
  grid.SetCell(5, 15, "CRCL");
  grid.SetCell(5, 16, "CRCH");
  grid.SetCell(5, 17, "77");  // rows from 17 on are not read
  ASSERT_EQ(ParseSpindleTable(grid), 1);
  EXPECT_EQ(CmdPoll.Len, 15);
  ASSERT_EQ(SendSpindleCommand(CmdPoll), 1);
  const std::vector<uint8_t> frame = Frames().back();
  ASSERT_EQ(frame.size(), 15u);
  const uint16_t crc = ModbusCrc16(frame, 0, 13);
  EXPECT_EQ(frame[13], crc & 0xFF);
  EXPECT_EQ(frame[14], crc >> 8);
}

// A frame without CRC marks used to go out with its CRC written over byte 0,
// the drive's address (01 06 00 01 00 10 went out as 19 06 ...). Every
// sender, the controller's included, refuses and reports it.
TEST_F(SpindleTest, FrameWithoutCrcMarksIsReportedAndNotSent) {
  TGridTable grid = ModelGrid();
  const std::vector<std::string> noCrc = {"01", "06", "00", "01", "00", "10"};
  for (int32_t col : {1, 4}) {
    for (int32_t row = 2; row < 21; ++row) grid.SetCell(col, row, "");
    for (size_t i = 0; i < noCrc.size(); ++i) grid.SetCell(col, static_cast<int32_t>(2 + i), noCrc[i]);
  }
  grid.SetCell(4, 6, "S0");  // the speed frame keeps its speed byte, has no CRC
  grid.SetCell(5, 9, "");    // poll: CRCL but no CRCH
  ASSERT_EQ(ParseSpindleTable(grid), 1);
  EXPECT_EQ(SendSpindleCommand(CmdM3), 0);
  EXPECT_EQ(SendSpeedRpm(12000), 0);
  EXPECT_EQ(SendSpindleCommand(CmdPoll), 0);
  EXPECT_EQ(SendTableCommand(grid, CmdM3), 1);
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(messages_, std::vector<std::string>(4, kNoCrcMarkText));
  TSpindleCommand rec = CmdM3;
  EXPECT_FALSE(PrepareFrame(rec, false, 0));
  EXPECT_EQ(rec.Bytes, CmdM3.Bytes);  // byte 0 keeps the address
}

}  // namespace
}  // namespace cnc
