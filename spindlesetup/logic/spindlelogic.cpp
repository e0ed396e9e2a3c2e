/*
 * Turns the spindle grid into checked test sends and into the texts the editor window shows. Every
 * sender follows one order: cnc::ParseSpindleTable rebuilds the five global records from the whole
 * grid, then FrameShapeError checks the chosen record, and for speed SpeedValueError checks the
 * value. The first problem goes out through the message hook and stops the send. Only then does
 * the core's sender get the grid. FrameColumn and FrameRecord map a TFrame to its grid column and
 * its global record, so the checks read what the parse just built. TakeReply and the formatters
 * turn bytes into memo lines.
 */
#include "spindlelogic.h"

#include "board.h"
#include "cncglobals.h"
#include "numtext.h"
#include "spindletexts.h"

#include <iterator>

namespace spindlesetup {
namespace {

// Uses the high nibble, then the low nibble, so 0x3A gives "3A", always in upper case.
std::string HexByte(uint8_t b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 0x0F]};
}

// Appends the slash only when it is missing, so "/opt/cnc" and "/opt/cnc/" give the same folder.
// An empty dir becomes "/".
std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Every refusal in this file leaves through the core's hook, which the tests replace to collect
// the texts.
void Show(const std::string& text) { cnc::Hooks.ShowMessage(text); }

// Whether one of the frame's cells (rows 2 .. 2 + len - 1) is exactly `mark`.
bool HasMark(const cnc::TGridTable& grid, int32_t col, int32_t len, const char* mark) {
  // The comparison is exact, so "crcl" or a mark with extra characters does not count.
  for (int32_t i = 0; i < len; ++i) {
    if (grid.Cell(col, kFirstByteRow + i) == mark) return true;
  }
  return false;
}

}  // namespace

// Both copies share one file name and differ only in their folder.
std::string TFolders::WorkingCopy() const { return ModbusDir + texts::kModelFile; }
std::string TFolders::HandOverCopy() const { return UstDir + texts::kModelFile; }

TFolders DeriveFolders(std::string programDir) {
  TFolders f;
  f.ProgramDir = WithSlash(std::move(programDir));
  // Built from the slash-ended program dir, so each subfolder path also ends in "/".
  f.ModbusDir = f.ProgramDir + texts::kModbusFolder + "/";
  f.UstDir = f.ProgramDir + texts::kUstFolder + "/";
  return f;
}

cnc::TGridTable InitialGrid() {
  cnc::TGridTable g(kGridCols, kGridRows);
  // Row 0 takes one title per column, so kColumnTitles needs at least kGridCols entries.
  for (int32_t c = 0; c < kGridCols; ++c) g.SetCell(c, 0, texts::kColumnTitles[c]);
  g.SetCell(0, kEnableRow, texts::kRowEnabled);
  // kEnableRow + n for n = 1..16 labels rows 2..17 in column 0 as byte 1..16; rows 18..20 stay
  // blank.
  for (int32_t n = 1; n <= 16; ++n) g.SetCell(0, kEnableRow + n, texts::kRowBytePrefix + numtext::FormatInt(n));
  // The example starts at the enable row, so its first entry is M3's enable flag and the rest are
  // frame bytes from row 2 down.
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(texts::kExampleM3)); ++i) {
    g.SetCell(1, kEnableRow + i, texts::kExampleM3[i]);
  }
  return g;
}

// Columns 1..5 follow the enum's order. A value outside the five enumerators falls through to
// column 1.
int32_t FrameColumn(TFrame frame) {
  switch (frame) {
    case TFrame::M3: return 1;
    case TFrame::M4: return 2;
    case TFrame::M5: return 3;
    case TFrame::Speed: return kSpeedCol;
    case TFrame::Poll: return 5;
  }
  return 1;
}

// Returns the core's global record, which only a parse refills. Checking it before parsing the
// current grid reads whatever the previous parse left.
cnc::TSpindleCommand& FrameRecord(TFrame frame) {
  switch (frame) {
    case TFrame::M3: return cnc::CmdM3;
    case TFrame::M4: return cnc::CmdM4;
    case TFrame::M5: return cnc::CmdM5;
    case TFrame::Speed: return cnc::CmdSpeed;
    case TFrame::Poll: return cnc::CmdPoll;
  }
  return cnc::CmdM3;
}

std::optional<std::string> FrameShapeError(const cnc::TGridTable& grid, int32_t col,
                                           const cnc::TSpindleCommand& rec) {
  // The shared tail of every shape message: the column number followed by the line break.
  const std::string where = texts::kMsgInColumn + numtext::FormatInt(col) + texts::kLineBreak;
  // The first empty cell ends the frame; that is the row to fill.
  if (rec.Len == 0) return texts::kMsgEmptyCell + numtext::FormatInt(kFirstByteRow) + where + texts::kMsgFrameEmpty;
  // With one byte the frame ends at row 3. That byte cannot share the frame with the two CRC
  // bytes.
  if (rec.Len == 1) return texts::kMsgEmptyCell + numtext::FormatInt(kFirstByteRow + 1) + where + texts::kMsgFrameTooShort;
  // An unmarked CRC byte has position 0, so the CRC would overwrite the
  // drive's address.
  for (const char* mark : {"CRCL", "CRCH"}) {
    // Searches only the frame's own rows, so a mark below the first empty cell does not count.
    // CRCL is looked for first, so a frame lacking both marks reports CRCL. With Len 3 the message
    // names rows 2..4.
    if (!HasMark(grid, col, rec.Len, mark)) {
      return texts::kMsgNoMark + std::string(mark) + texts::kMsgInRows + numtext::FormatInt(kFirstByteRow + rec.Len - 1) +
             where + texts::kMsgFrameNoCrc;
    }
  }
  // Reached only with at least two bytes and both marks inside them.
  return std::nullopt;
}

std::optional<std::string> SpeedValueError(const cnc::TSpindleCommand& rec, int64_t value) {
  // Positions of the value's bytes from lowest to highest; 0 means unmarked, since position 0 is
  // the address byte.
  const uint8_t positions[4] = {rec.S0Pos, rec.S1Pos, rec.S2Pos, rec.S3Pos};
  bool anyMark = false;
  for (const uint8_t p : positions) anyMark = anyMark || p != 0;
  // With no mark the frame is fixed and goes out as it stands, so any value is accepted.
  if (!anyMark) return std::nullopt;
  // Every byte of the value that is not zero needs a marked place, or the
  // drive would get the value cut down to the bytes it was given.
  bool fits = value >= 0 && value <= 0xFFFFFFFFLL;
  // A negative value or one above 32 bits fails before the loop. A zero byte needs no mark, so a
  // value of 0 always fits. Example: 400000 = 0x061A80 has byte 2 = 0x06, so marks on S1 and S0
  // alone refuse it.
  for (int k = 0; fits && k < 4; ++k) {
    if (((value >> (8 * k)) & 0xFF) != 0 && positions[k] == 0) fits = false;
  }
  if (fits) return std::nullopt;
  return texts::kMsgSpeedPrefix + numtext::FormatInt(value) + texts::kMsgSpeedOverflow + texts::kLineBreak + texts::kMsgNotSent;
}

bool SendTestFrame(const cnc::TGridTable& grid, TFrame frame) {
  // Parse once to check the frame (bad cells are reported by the parse),
  // then send through the core's test path, which parses again.
  if (cnc::ParseSpindleTable(grid) == 0) return false;
  // The column and record must name the same frame; both come from the one enum value.
  const int32_t col = FrameColumn(frame);
  if (const auto error = FrameShapeError(grid, col, FrameRecord(frame))) {
    Show(*error);
    return false;
  }
  // The core parses the grid again and sends the record. A nonzero result counts as sent.
  return cnc::SendTableCommand(grid, FrameRecord(frame)) != 0;
}

bool SendTestSpeed(const cnc::TGridTable& grid, int32_t hz) {
  if (cnc::ParseSpindleTable(grid) == 0) return false;
  // Always the speed column and record, whichever column the caller shows.
  if (const auto error = FrameShapeError(grid, kSpeedCol, cnc::CmdSpeed)) {
    Show(*error);
    return false;
  }
  // Taken in 64 bits because hz times a large multiplier can exceed 32 bits; for example, 100 Hz x
  // 100 gives 10000.
  const int64_t value = static_cast<int64_t>(hz) * cnc::CmdSpeed.Multiplier();
  if (const auto error = SpeedValueError(cnc::CmdSpeed, value)) {
    Show(*error);
    return false;
  }
  // Passes hz, not value, so the core does its own multiplication. The check above must agree with
  // it.
  return cnc::SendSpeedHz(grid, hz) != 0;
}

bool CheckHandOver(const cnc::TGridTable& grid) {
  // Bad cells are reported by the parse.
  if (cnc::ParseSpindleTable(grid) == 0) return false;
  // Stops at the first failing frame in this order, so at most one message is shown.
  for (const TFrame frame : {TFrame::M3, TFrame::M4, TFrame::M5, TFrame::Speed, TFrame::Poll}) {
    const cnc::TSpindleCommand& rec = FrameRecord(frame);
    // A disabled frame (a speed multiplier of 0) never goes out from the
    // controller.
    if (rec.Enabled == 0) continue;
    if (const auto error = FrameShapeError(grid, FrameColumn(frame), rec)) {
      Show(*error);
      return false;
    }
  }
  return true;
}

std::vector<std::string> SentFrameLines(const cnc::TSpindleCommand& rec) {
  std::vector<std::string> lines;
  // Clamps Len to the byte array, so a Len larger than the array lists only the bytes that exist.
  const int32_t len = std::min<int32_t>(rec.Len, static_cast<int32_t>(rec.Bytes.size()));
  // Two blanks separate index and byte here, where reply lines use one.
  for (int32_t i = 0; i < len; ++i) lines.push_back(numtext::FormatInt(i) + "  " + HexByte(rec.Bytes[static_cast<size_t>(i)]));
  return lines;
}

std::optional<std::vector<std::string>> TakeReply() {
  // The wait happens even when no reply comes.
  cnc::SleepMs(kReplyWaitMs);
  // The count is already cut to the bytes the status block can hold.
  const int32_t n = cnc::Rs485ReplyCount();
  // Returning early skips the acknowledgement, so the board is told nothing when there is no
  // reply.
  if (n <= 0) return std::nullopt;
  // Loaded once, so every listed byte comes from the same copy of the block.
  const cnc::TStatusBlock status = cnc::StatusBlock.Load();
  std::vector<std::string> lines;
  for (int32_t i = 0; i < n; ++i) {
    // Reply bytes start at kStatusReplyAt inside the block.
    lines.push_back(numtext::FormatInt(i) + " " + HexByte(status.Bytes[cnc::kStatusReplyAt + static_cast<size_t>(i)]));
  }
  // Acknowledged only after all bytes are read from the loaded copy.
  cnc::Rs485ReplyDone();
  return lines;
}

// 64-bit multiply by 60: 400 Hz gives 24000.
std::string RpmText(int32_t hz) { return numtext::FormatInt(static_cast<int64_t>(hz) * 60) + texts::kRpmSuffix; }

// The first rule that applies wins. The enable row and rows 2..4 are decided by position alone,
// whatever the cell holds. Only lower rows look at the text: empty, the exact CRC marks, a leading
// 'S', then a hex byte.
std::string CellHint(const std::string& cell, int32_t col, int32_t row) {
  if (row == kEnableRow) return col == kSpeedCol ? texts::kHintMultiplier : texts::kHintEnable;
  if (row == 2) return texts::kHintAddress;
  if (row == 3) return texts::kHintCommand;
  if (row == 4) return texts::kHintDataSize;
  if (cell.empty()) return texts::kHintEmpty;
  if (cell == "CRCH") return texts::kHintCrcHigh;
  if (cell == "CRCL") return texts::kHintCrcLow;
  // Any text starting with 'S' counts, including "S0 (Low)".
  if (cell.front() == 'S') return texts::kHintSpeed;
  // A result above 255 means the cell is not one byte; "ff" gives 255, while "100" and "crcl" give
  // the plain hint.
  const uint16_t b = cnc::HexCellToByte(cell);
  if (b > 255) return texts::kHintDataByte;
  return texts::kHintDataByteBits + cnc::ByteToBits(static_cast<uint8_t>(b));
}

}  // namespace spindlesetup
