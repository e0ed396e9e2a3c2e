/*
 * Tests the editor logic against a simulated board. Grid layout, folders and hints are checked as
 * plain functions. The fixture opens the USB link on the simulator and collects every ShowMessage
 * text, so the button cases can compare the RS485 frames the simulator recorded with the messages
 * raised. Each case loads the checked-in model fresh and edits cells before calling a sender.
 * Refusals must leave the frame list unchanged, and taken replies must end with the reply-done
 * command.
 */
#include "spindlelogic.h"

#include "atomicfile.h"
#include "board.h"
#include "boardsim.h"
#include "cncglobals.h"
#include "usblink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace spindlesetup {
namespace {

using cnc::testing::Hex;
using cnc::testing::TSimulatedBoardScope;

// Resolved from CNC_SOURCE_DIR, so the model is found whatever the working directory.
const std::string kModelFile = std::string(CNC_SOURCE_DIR) + "/spindlesetup/testdata/model.sp";

// The checked-in model: M3, M4, M5 (disabled), speed (multiplier 100,
// bytes S1 S0), poll.
cnc::TGridTable Model() {
  // A new grid per call, so one case's edits never reach the next.
  cnc::TGridTable g(kGridCols, kGridRows);
  cnc::LoadGridFromFile(g, kModelFile);
  return g;
}

// Puts the frame cells of column `col` from row 2 down, clearing the rest.
void SetFrame(cnc::TGridTable& g, int32_t col, const std::vector<std::string>& cells) {
  // Cell i goes to row 2 + i. Clearing down to the last row keeps none of the model's cells below
  // a shorter frame.
  for (int32_t r = kFirstByteRow; r < kGridRows; ++r) {
    const size_t i = static_cast<size_t>(r - kFirstByteRow);
    g.SetCell(col, r, i < cells.size() ? cells[i] : "");
  }
}

class SpindleSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opening must succeed on the simulator, or every button case would fall into the no-board
    // path.
    ASSERT_TRUE(cnc::USBOpen());
    // Captures texts instead of showing them, so each case can compare the exact messages.
    cnc::Hooks.ShowMessage = [this](const std::string& text) { messages.push_back(text); };
  }
  cnc::testing::TBoardSimulator& Board() { return scope_.Board(); }
  std::vector<std::vector<uint8_t>> Frames() { return Board().Rs485Frames(); }

  // Owns the simulated board for the fixture's whole lifetime.
  TSimulatedBoardScope scope_;
  std::vector<std::string> messages;
};

TEST(SpindleSetupGrid, FreshWindowShowsTitlesAndTheExampleFrame) {
  // Written as a model file, the grid of a fresh window is these 126 lines.
  std::string want = "M-command\nРазрешено\n";
  // Column 0: the byte labels 1..16, then the three blank rows 18..20 follow.
  for (int n = 1; n <= 16; ++n) want += "(hex) Байт " + std::to_string(n) + "\n";
  // Column 1: title, enable flag "1", the seven example cells, then 12 blank rows, 21 in all.
  want += "\n\n\nM3 FOR\n1\n3A\n1\n3\n1\n3\nCRCL\nCRCH\n" + std::string(12, '\n');
  // Each remaining column is its title followed by 20 blank rows.
  for (const char* title : {"M4 REV", "M5 STOP", "SPEED", "Опрос"}) want += title + std::string(21, '\n');
  EXPECT_EQ(cnc::GridToText(InitialGrid()), want);
  // 6 columns x 21 rows, one line per cell.
  EXPECT_EQ(std::count(want.begin(), want.end(), '\n'), 126);
}

TEST(SpindleSetupGrid, FoldersAndTexts) {
  const TFolders f = DeriveFolders("/opt/cnc");
  EXPECT_EQ(f.ProgramDir, "/opt/cnc/");
  EXPECT_EQ(f.WorkingCopy(), "/opt/cnc/modbus/mySpindel.sp");
  EXPECT_EQ(f.HandOverCopy(), "/opt/cnc/ust/mySpindel.sp");
  // A dir already ending in "/" gets no second slash.
  EXPECT_EQ(DeriveFolders("/opt/cnc/").ModbusDir, "/opt/cnc/modbus/");
  EXPECT_EQ(RpmText(50), "3000 об/мин");
  EXPECT_EQ(RpmText(400), "24000 об/мин");
}

TEST(SpindleSetupGrid, CellHintsFollowTheFirstRuleThatApplies) {
  struct Case {
    const char* cell;
    int32_t col, row;
    const char* hint;
  };
  // The row decides before the text does; lower-case "ff" is a hex byte, but "crcl" is not a CRC
  // mark.
  const Case cases[] = {
      {"100", 4, 1, "Mножитель. Если 100 то 50,00Гц передается как 5000"},
      {"1", 2, 1, "Eсли 0, то команда не будет отправляться по RS485"},
      {"CRCL", 1, 2, "Адрес на RS485 - запишите в ячейку инвертора"},  // the row wins over the text
      {"", 5, 3, "Команда - см. мануал на инвертор"},
      {"S1", 4, 4, "Размер блока данных в байтах-см. мануал на инвертор"},
      {"", 1, 9, "Не посылается"},
      {"CRCH", 3, 9, "Старший байт КС по правилам MODBUS"},
      {"CRCL", 3, 8, "Младший байт КС по правилам MODBUS"},
      {"S0 (Low)", 4, 6, "Частота = (S0 +S1*256 *S2*65536 )/множитель"},
      {"3A", 1, 6, "Байт данных bin= 0011 1010"},
      {"ff", 1, 6, "Байт данных bin= 1111 1111"},
      {"100", 1, 6, "Байт данных"},  // a number, but not a byte
      {"crcl", 1, 6, "Байт данных"},
  };
  // Streams the cell and coordinates so a failing case can be found.
  for (const Case& c : cases) EXPECT_EQ(CellHint(c.cell, c.col, c.row), c.hint) << c.cell << " " << c.col << "," << c.row;
}

TEST_F(SpindleSetupTest, EachButtonSendsItsFrameWithTheCrc) {
  struct Case {
    TFrame frame;
    int32_t hz;
    const char* sent;
  };
  // hz is unused for the non-speed frames.
  const Case cases[] = {
      {TFrame::M3, 0, "01 06 20 00 00 01 43 CA"},
      {TFrame::M4, 0, "01 06 20 00 00 02 03 CB"},
      {TFrame::M5, 0, "01 06 20 00 00 05 42 09"},  // disabled, but a test sends it anyway
      {TFrame::Poll, 0, "01 03 00 00 00 01 84 0A"},
      {TFrame::Speed, 100, "01 06 20 01 27 10 C9 F6"},  // 100 Hz x 100 = 0x2710
      {TFrame::Speed, 50, "01 06 20 01 13 88 DE 9C"},
  };
  for (const Case& c : cases) {
    // Set again for each case, so every frame gets the same seven-byte reply.
    Board().SetRs485Responder([](const std::vector<uint8_t>&) { return Hex("01 03 02 00 64 B9 AF"); });
    // Frames accumulate across cases, so counts are compared against the count before the send.
    const size_t before = Frames().size();
    const bool sent = c.frame == TFrame::Speed ? SendTestSpeed(Model(), c.hz) : SendTestFrame(Model(), c.frame);
    ASSERT_TRUE(sent) << c.sent;
    ASSERT_EQ(Frames().size(), before + 1);
    EXPECT_EQ(Frames().back(), Hex(c.sent));
    // What the sent-bytes memo lists is what went out.
    std::vector<std::string> lines;
    // Rebuilds the memo lines from the bytes the board received, so SentFrameLines is held to what
    // went out.
    for (size_t i = 0; i < Frames().back().size(); ++i) {
      const uint8_t b = Frames().back()[i];
      lines.push_back(std::to_string(i) + "  " + "0123456789ABCDEF"[b >> 4] + "0123456789ABCDEF"[b & 15]);
    }
    EXPECT_EQ(SentFrameLines(FrameRecord(c.frame)), lines) << c.sent;
    // The reply's bytes in order, each with one blank between index and byte.
    EXPECT_EQ(TakeReply(), (std::vector<std::string>{"0 01", "1 03", "2 02", "3 00", "4 64", "5 B9", "6 AF"}));
    EXPECT_EQ(Board().CommandCodes().back(), cnc::kCmdRs485ReplyDone);
  }
  // No send in this loop may raise a message.
  EXPECT_TRUE(messages.empty());
}

TEST_F(SpindleSetupTest, SpeedFrameWithMultiplierZeroGoesOutWithZeroSpeed) {
  cnc::TGridTable g = Model();
  g.SetCell(kSpeedCol, kEnableRow, "0");
  // 400 Hz x 0 = 0, which fits any marks, so the speed bytes go out as 00 00.
  ASSERT_TRUE(SendTestSpeed(g, 400));
  EXPECT_EQ(Frames().back(), Hex("01 06 20 01 00 00 D3 CA"));
}

TEST_F(SpindleSetupTest, BadCellsAreReportedAndNothingIsSent) {
  struct Case {
    int32_t col, row;
    const char* text;
    TFrame frame;
    const char* message;
  };
  const Case cases[] = {
      {2, 5, "G1", TFrame::M3, "G1 в строке 5 в столбце 2\r\n не является шестнадцатеричным числом 0..F"},
      {5, 8, "crcl", TFrame::Poll, "crcl в строке 8 в столбце 5\r\n не является шестнадцатеричным числом 0..F"},
      {1, 2, "100", TFrame::M5, "100 в строке 2 в столбце 1\r\n не является шестнадцатеричным числом 0..F"},
      // The speed column is read last, so its error shows for any button.
      {4, 6, "S4", TFrame::M3, "S4 в строке 6 в столбце 4\r\n не является шестнадцатеричным числом 0..F"},
      {4, 1, "x10", TFrame::Speed,
       "x10 в строке 1 в столбце 4 это множитель \r\nдолжен быть целым положительным 1,10,100\r\n0 - команда запрещена"},
      {4, 1, "-1", TFrame::Speed,
       "-1 в строке 1 в столбце 4 это множитель \r\nдолжен быть целым положительным 1,10,100\r\n0 - команда запрещена"},
  };
  // Each case spoils one cell of a fresh model. The parse's message names the text, row and
  // column.
  for (const Case& c : cases) {
    messages.clear();
    cnc::TGridTable g = Model();
    g.SetCell(c.col, c.row, c.text);
    const bool sent = c.frame == TFrame::Speed ? SendTestSpeed(g, 100) : SendTestFrame(g, c.frame);
    EXPECT_FALSE(sent) << c.text;
    EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.text;
  }
  // Checked once after all cases: no refused send reached the board.
  EXPECT_TRUE(Frames().empty());
}

TEST_F(SpindleSetupTest, EmptyOrMalformedFramesAreReportedWithRowAndColumn) {
  struct Case {
    const char* what;
    TFrame frame;
    std::vector<std::string> cells;
    const char* message;
  };
  const Case cases[] = {
      {"empty M4", TFrame::M4, {}, "Пустая ячейка в строке 2 в столбце 2\r\nКадр пуст и не будет отправлен"},
      {"empty poll", TFrame::Poll, {}, "Пустая ячейка в строке 2 в столбце 5\r\nКадр пуст и не будет отправлен"},
      {"one byte", TFrame::M5, {"01"},
       "Пустая ячейка в строке 3 в столбце 3\r\nВ кадре из одного байта нет места для КС, кадр не будет отправлен"},
      {"no CRCL", TFrame::M3, {"01", "06", "CRCH"}, "Нет метки CRCL в строках 2..4 в столбце 1\r\nКадр без КС не будет отправлен"},
      {"no CRCH", TFrame::Speed, {"01", "06", "S0", "CRCL"},
       "Нет метки CRCH в строках 2..5 в столбце 4\r\nКадр без КС не будет отправлен"},
  };
  for (const Case& c : cases) {
    messages.clear();
    cnc::TGridTable g = Model();
    // An empty cell list clears the whole column.
    SetFrame(g, FrameColumn(c.frame), c.cells);
    const bool sent = c.frame == TFrame::Speed ? SendTestSpeed(g, 100) : SendTestFrame(g, c.frame);
    EXPECT_FALSE(sent) << c.what;
    EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.what;
  }
  EXPECT_TRUE(Frames().empty());

  // The fresh window's grid has only the M3 example: M4 and the poll are empty.
  messages.clear();
  EXPECT_FALSE(SendTestFrame(InitialGrid(), TFrame::M4));
  EXPECT_FALSE(SendTestFrame(InitialGrid(), TFrame::Poll));
  EXPECT_EQ(messages.size(), 2u);
  // The example M3 frame carries both marks, so it is sent with its CRC filled in.
  EXPECT_TRUE(SendTestFrame(InitialGrid(), TFrame::M3));
  EXPECT_EQ(Frames(), std::vector<std::vector<uint8_t>>{Hex("3A 01 03 01 03 4C 68")});
}

TEST_F(SpindleSetupTest, SpeedThatOverflowsItsBytesIsRefusedNotWrapped) {
  struct Case {
    const char* multiplier;
    std::vector<std::string> cells;
    int32_t hz;
    const char* sent;  // nullptr: refused
  };
  const Case cases[] = {
      // 400 Hz x 1000 = 400000 = 0x061A80: three bytes, two marked.
      {"1000", {"01", "06", "20", "01", "S1", "S0", "CRCL", "CRCH"}, 400, nullptr},
      {"1000", {"01", "06", "S2", "S1", "S0", "CRCL", "CRCH"}, 400, "01 06 06 1A 80 F3 89"},
      // 65535 fits two bytes exactly; one more needs a third.
      {"65535", {"01", "06", "S1", "S0", "CRCL", "CRCH"}, 1, "01 06 FF FF E0 69"},
      {"65536", {"01", "06", "S1", "S0", "CRCL", "CRCH"}, 1, nullptr},
      // Beyond four bytes nothing can hold it.
      {"2147483647", {"01", "S3", "S2", "S1", "S0", "CRCL", "CRCH"}, 400, nullptr},
      // Marks only the high byte: a low byte that is not zero has no place.
      {"1", {"01", "06", "S1", "CRCL", "CRCH"}, 30, nullptr},
      // No speed byte marked: a fixed frame, sent as it stands.
      {"100", {"01", "06", "20", "01", "CRCL", "CRCH"}, 100, "01 06 20 01 39 D9"},
  };
  // Each case sets the speed column's multiplier and frame, then sends at its hz.
  for (const Case& c : cases) {
    messages.clear();
    cnc::TGridTable g = Model();
    g.SetCell(kSpeedCol, kEnableRow, c.multiplier);
    SetFrame(g, kSpeedCol, c.cells);
    const size_t before = Frames().size();
    const bool sent = SendTestSpeed(g, c.hz);
    // A refusal means no new frame and exactly one message, starting with the speed text and
    // naming the marked bytes.
    if (c.sent == nullptr) {
      EXPECT_FALSE(sent) << c.multiplier;
      EXPECT_EQ(Frames().size(), before) << c.multiplier;
      ASSERT_EQ(messages.size(), 1u) << c.multiplier;
      EXPECT_EQ(messages[0].rfind("Скорость ", 0), 0u) << messages[0];
      EXPECT_NE(messages[0].find("не помещается в байты S0..S3, отмеченные в столбце 4\r\nКадр не будет отправлен"),
                std::string::npos)
          << messages[0];
    } else {
      EXPECT_TRUE(sent) << c.multiplier;
      EXPECT_TRUE(messages.empty()) << c.multiplier;
      ASSERT_EQ(Frames().size(), before + 1) << c.multiplier;
      EXPECT_EQ(Frames().back(), Hex(c.sent)) << c.multiplier;
    }
  }
  messages.clear();
  cnc::TGridTable g = Model();
  // The model's own speed frame marks only S1 and S0, so 400 x 1000 = 400000 needs a third byte
  // and is refused.
  g.SetCell(kSpeedCol, kEnableRow, "1000");
  EXPECT_FALSE(SendTestSpeed(g, 400));
  EXPECT_EQ(messages, std::vector<std::string>{"Скорость 400000 не помещается в байты S0..S3, отмеченные в столбце 4\r\n"
                                               "Кадр не будет отправлен"});
}

TEST_F(SpindleSetupTest, RepliesAreCutAtTheEndOfTheStatusBlock) {
  // No reply: nothing to show, and the board is not told anything.
  cnc::testing::ResetSleptMs();
  // No reply was queued, so the count is 0.
  EXPECT_EQ(TakeReply(), std::nullopt);
  // The wait is recorded even when nothing arrives.
  EXPECT_EQ(cnc::testing::SleptMs(), kReplyWaitMs);
  EXPECT_TRUE(Board().CommandCodes().empty());

  // A board that claims more than the block holds: the 41 bytes it has.
  std::vector<uint8_t> longReply(60);
  // Each byte equals its index, so every line's value shows where it came from.
  for (size_t i = 0; i < longReply.size(); ++i) longReply[i] = static_cast<uint8_t>(i);
  Board().SetRs485Responder([&](const std::vector<uint8_t>&) { return longReply; });
  ASSERT_TRUE(SendTestFrame(Model(), TFrame::Poll));
  // Claims 200 bytes. TakeReply still lists only the 41 that the status block holds.
  Board().ForceReplyLength(200);
  const auto lines = TakeReply();
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 41u);
  EXPECT_EQ(lines->front(), "0 00");
  // The last index is 40, which is 0x28 in hex.
  EXPECT_EQ(lines->back(), "40 28");
  EXPECT_EQ(Board().CommandCodes().back(), cnc::kCmdRs485ReplyDone);
}

TEST(SpindleSetupNoBoard, NothingGoesOutAndNoReplyIsFound) {
  TSimulatedBoardScope scope;
  // An empty bus makes USBOpen fail.
  scope.Board().SetBus({});
  ASSERT_FALSE(cnc::USBOpen());
  // With no board the send still reports true, yet no frame is recorded and no reply is found.
  EXPECT_TRUE(SendTestFrame(Model(), TFrame::M3));  // parsed and "sent" into demonstration mode
  EXPECT_EQ(TakeReply(), std::nullopt);
  EXPECT_TRUE(scope.Board().Rs485Frames().empty());
}

}  // namespace
}  // namespace spindlesetup
