// The spindle command table: five MODBUS RTU frames for the spindle's
// frequency drive, kept by the user as a grid of hexadecimal cells, and sent
// through the board (command 0x13) with the CRC and the speed bytes filled in
// where the grid marks them.
//
// Grid (6 columns x 21 rows, row 0 and column 0 are titles): column 1 M3,
// 2 M4, 3 M5, 4 speed, 5 poll. Row 1 enables the frame (in column 4 it is the
// speed multiplier). Rows 2..16 are frame bytes 0..14; the first empty cell
// ends the frame. A cell is a hex byte, "CRCL"/"CRCH", or (column 4 only)
// text containing "S0".."S3", the bytes of the speed value, lowest first.
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "commonfuncs.h"

namespace cnc {

inline constexpr int32_t kMaxFrameBytes = 15;  // rows 2..16

struct TSpindleCommand {
  int32_t Len = 0;      // frame length, 0..15
  int32_t Enabled = 0;  // 0 or 1; in CmdSpeed the speed multiplier
  uint8_t CrcLoPos = 0;
  uint8_t CrcHiPos = 0;
  uint8_t S0Pos = 0;  // 0 = not used: frame byte 0 never carries speed
  uint8_t S1Pos = 0;
  uint8_t S2Pos = 0;
  uint8_t S3Pos = 0;
  std::array<uint8_t, 32> Bytes{};
  int32_t Multiplier() const { return Enabled; }
  friend bool operator==(const TSpindleCommand&, const TSpindleCommand&) = default;
};

// The five spindle frames.
// Contract: GUI thread only. Written by ParseSpindleTable (the table's load
// and edit) and by PrepareFrame as a frame is sent; read by the M codes and
// the spindle's speed and poll commands.
struct TSpindleFrames {
  TSpindleCommand CmdM3;
  TSpindleCommand CmdM4;
  TSpindleCommand CmdM5;
  TSpindleCommand CmdSpeed;
  TSpindleCommand CmdPoll;
  void Reset() { *this = {}; }
};
extern TSpindleFrames SpindleFrames;
inline TSpindleCommand& CmdM3 = SpindleFrames.CmdM3;
inline TSpindleCommand& CmdM4 = SpindleFrames.CmdM4;
inline TSpindleCommand& CmdM5 = SpindleFrames.CmdM5;
inline TSpindleCommand& CmdSpeed = SpindleFrames.CmdSpeed;
inline TSpindleCommand& CmdPoll = SpindleFrames.CmdPoll;

// Rebuilds the five records from the grid: 1 when every cell was accepted,
// 0 after a reported error (records parsed before it keep their contents).
int32_t ParseSpindleTable(const TGridTable& grid);
// Parses, then adds the CRC to rec and sends it whether enabled or not (the
// editor's test path). Returns the parse result.
int32_t SendTableCommand(const TGridTable& grid, TSpindleCommand& rec);
// The controller's path: sends rec when enabled and returns 1, else 0.
int32_t SendSpindleCommand(TSpindleCommand& rec);
// Parses, then sends CmdSpeed with hz x multiplier. Returns the parse result.
int32_t SendSpeedHz(const TGridTable& grid, int32_t hz);
// Sends CmdSpeed with Round(multiplier x rpm / 60) unless the multiplier is
// 0. Returns 0.
int32_t SendSpeedRpm(int32_t rpm);

// MODBUS RTU CRC-16 (polynomial 0xA001 reflected, start 0xFFFF, no final
// inversion) over count bytes from start; bytes beyond the frame are not read.
uint16_t ModbusCrc16(std::span<const uint8_t> frame, int32_t start, int32_t count);
// The text as a hexadecimal number; 256 when it is not one or exceeds 0xFFFF.
uint16_t HexCellToByte(const std::string& text);
// The text as a decimal number; -1 when it is not one.
int32_t CellToInt(const std::string& text);

// Puts the CRC and, for the speed frame, the speed value into rec. False (and
// rec unchanged) when the frame is empty, lacks a CRC mark or a mark lies
// outside it; such a frame is reported by the senders and not sent.
bool PrepareFrame(TSpindleCommand& rec, bool withSpeed, uint32_t speedValue);

// The user texts of this unit, and the routines that show them through
// Hooks.ShowMessage.
std::string HexErrorText(int32_t col, int32_t row, const std::string& text);
std::string MultiplierErrorText(const std::string& text);
extern const char* const kBadFrameText;
// A frame without both CRC marks: refused, or the CRC would go over byte 0.
extern const char* const kNoCrcMarkText;
void ShowHexError(int32_t col, int32_t row, const std::string& text);
void ShowMultiplierError(const std::string& text);

}  // namespace cnc
