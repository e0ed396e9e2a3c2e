#include "spindle.h"

#include <algorithm>
#include <charconv>

#include "board.h"
#include "numtext.h"

namespace cnc {

TSpindleFrames SpindleFrames;

const char* const kBadFrameText =
    "Кадр команды шпинделя пуст или его метки CRC и S лежат вне кадра.\r\nКадр не отправлен";
const char* const kNoCrcMarkText =
    "В кадре команды шпинделя нет метки CRCL или CRCH: КС легла бы на адрес привода.\r\nКадр не отправлен";

namespace {

constexpr int32_t kSpeedCol = 4;
constexpr int32_t kEnableRow = 1;
constexpr int32_t kFirstByteRow = 2;

bool Disabled(const std::string& cell) { return cell.empty() || cell == "0"; }

// Reads one column into rec; false after a reported error.
bool ParseColumn(const TGridTable& grid, int32_t col, TSpindleCommand& rec) {
  const std::string& enable = grid.Cell(col, kEnableRow);
  if (col == kSpeedCol) {
    if (!Disabled(enable)) {
      const int32_t m = CellToInt(enable);
      if (m < 0) {
        ShowMultiplierError(enable);
        return false;
      }
      rec.Enabled = m;
    }
  } else {
    rec.Enabled = Disabled(enable) ? 0 : 1;
  }
  // The length is set only once the whole column was read: a column that
  // fails half-way keeps length 0, so its half-read bytes can never be sent.
  for (int32_t i = 0; i < kMaxFrameBytes; ++i) {
    const int32_t row = kFirstByteRow + i;
    const std::string& cell = grid.Cell(col, row);
    const auto pos = static_cast<uint8_t>(i);
    if (cell.empty()) {
      rec.Len = i;
      return true;
    }
    if (col == kSpeedCol) {
      if (cell.find("S0") != std::string::npos) { rec.S0Pos = pos; continue; }
      if (cell.find("S1") != std::string::npos) { rec.S1Pos = pos; continue; }
      if (cell.find("S2") != std::string::npos) { rec.S2Pos = pos; continue; }
      if (cell.find("S3") != std::string::npos) { rec.S3Pos = pos; continue; }
    }
    if (cell == "CRCL") { rec.CrcLoPos = pos; continue; }
    if (cell == "CRCH") { rec.CrcHiPos = pos; continue; }
    const uint16_t b = HexCellToByte(cell);
    if (b > 255) {
      ShowHexError(col, row, cell);
      return false;
    }
    rec.Bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(b);
  }
  // A column filled down to the last frame row is a frame of all 15 bytes.
  rec.Len = kMaxFrameBytes;
  return true;
}

// Both CRC marks are in the frame: an unmarked position is 0, and the CRC
// would go over byte 0, the drive's address (a high byte of 00 there is a
// MODBUS broadcast to every drive on the line).
bool CrcMarked(const TSpindleCommand& rec) { return rec.CrcLoPos != 0 && rec.CrcHiPos != 0; }

bool SendFrame(TSpindleCommand& rec, bool withSpeed, uint32_t speedValue) {
  if (rec.Len > 0 && !CrcMarked(rec)) {
    Hooks.ShowMessage(kNoCrcMarkText);
    return false;
  }
  if (!PrepareFrame(rec, withSpeed, speedValue)) {
    Hooks.ShowMessage(kBadFrameText);
    return false;
  }
  SendRs485Frame(rec.Bytes, rec.Len);
  return true;
}

}  // namespace

uint16_t ModbusCrc16(std::span<const uint8_t> frame, int32_t start, int32_t count) {
  uint16_t crc = 0xFFFF;
  if (start < 0 || count <= 0) return crc;
  const auto from = static_cast<size_t>(start);
  const size_t to = std::min(frame.size(), from + static_cast<size_t>(count));
  for (size_t i = from; i < to; ++i) {
    crc ^= frame[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1u) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

uint16_t HexCellToByte(const std::string& text) {
  uint32_t v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto res = std::from_chars(first, last, v, 16);
  if (text.empty() || res.ec != std::errc{} || res.ptr != last || v > 0xFFFF) return 256;
  return static_cast<uint16_t>(v);
}

int32_t CellToInt(const std::string& text) {
  int32_t v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto res = std::from_chars(first, last, v, 10);
  if (text.empty() || res.ec != std::errc{} || res.ptr != last) return -1;
  return v;
}

int32_t ParseSpindleTable(const TGridTable& grid) {
  CmdM3 = CmdM4 = CmdM5 = CmdSpeed = CmdPoll = TSpindleCommand{};
  const std::pair<int32_t, TSpindleCommand*> order[] = {
      {1, &CmdM3}, {2, &CmdM4}, {3, &CmdM5}, {5, &CmdPoll}, {kSpeedCol, &CmdSpeed}};
  for (const auto& [col, rec] : order) {
    if (!ParseColumn(grid, col, *rec)) return 0;
  }
  return 1;
}

bool PrepareFrame(TSpindleCommand& rec, bool withSpeed, uint32_t speedValue) {
  // The CRC and speed marks must point into the frame: an empty frame would
  // otherwise put its CRC over byte 0 and send nothing useful.
  if (rec.Len <= 0 || rec.Len > static_cast<int32_t>(rec.Bytes.size())) return false;
  const auto inFrame = [&](uint8_t pos) { return pos < rec.Len; };
  const std::array<uint8_t, 4> speedPos = {rec.S0Pos, rec.S1Pos, rec.S2Pos, rec.S3Pos};
  if (!CrcMarked(rec) || !inFrame(rec.CrcLoPos) || !inFrame(rec.CrcHiPos)) return false;
  if (withSpeed && !std::all_of(speedPos.begin(), speedPos.end(), inFrame)) return false;

  if (withSpeed) {
    for (size_t k = 0; k < 4; ++k) {
      if (speedPos[k] != 0) rec.Bytes[speedPos[k]] = static_cast<uint8_t>(speedValue >> (8 * k));
    }
  }
  // Always over all but the last two bytes, wherever the marks are.
  const uint16_t crc = ModbusCrc16(rec.Bytes, 0, rec.Len - 2);
  rec.Bytes[rec.CrcLoPos] = static_cast<uint8_t>(crc & 0xFF);
  rec.Bytes[rec.CrcHiPos] = static_cast<uint8_t>(crc >> 8);
  return true;
}

int32_t SendTableCommand(const TGridTable& grid, TSpindleCommand& rec) {
  const int32_t parsed = ParseSpindleTable(grid);
  if (parsed != 0) SendFrame(rec, false, 0);
  return parsed;
}

int32_t SendSpindleCommand(TSpindleCommand& rec) {
  if (rec.Enabled == 0) return 0;
  return SendFrame(rec, false, 0) ? 1 : 0;
}

int32_t SendSpeedHz(const TGridTable& grid, int32_t hz) {
  const int32_t parsed = ParseSpindleTable(grid);
  if (parsed != 0) {
    const int64_t v = static_cast<int64_t>(hz) * CmdSpeed.Multiplier();
    SendFrame(CmdSpeed, true, static_cast<uint32_t>(v));
  }
  return parsed;
}

int32_t SendSpeedRpm(int32_t rpm) {
  if (CmdSpeed.Multiplier() == 0) return 0;
  const int32_t v = Round(CmdSpeed.Multiplier() * (rpm / 60.0));
  SendFrame(CmdSpeed, true, static_cast<uint32_t>(v));
  return 0;
}

std::string HexErrorText(int32_t col, int32_t row, const std::string& text) {
  return text + " в строке " + numtext::FormatInt(row) + " в столбце " + numtext::FormatInt(col) + "\r" + "\n" +
         " не является шестнадцатеричным числом 0..F";
}

std::string MultiplierErrorText(const std::string& text) {
  return text + " в строке 1 в столбце 4 это множитель " + "\r" + "\n" + "должен быть целым положительным 1,10,100" +
         "\r" + "\n" + "0 - команда запрещена";
}

void ShowHexError(int32_t col, int32_t row, const std::string& text) {
  Hooks.ShowMessage(HexErrorText(col, row, text));
}

void ShowMultiplierError(const std::string& text) { Hooks.ShowMessage(MultiplierErrorText(text)); }

}  // namespace cnc
