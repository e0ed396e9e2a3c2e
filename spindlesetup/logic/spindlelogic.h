// The spindle command-set editor's logic, without a window: the folders, the
// grid the window starts with, the test sends of the five frames through the
// board, the texts of the sent-bytes and reply memos, and the cell hints.
//
// Contract: GUI thread only. The senders use the core's board link, the five
// spindle records (CmdM3 .. CmdPoll, rebuilt by every parse) and the shared
// status block; their messages go out through cnc::Hooks.ShowMessage.
#pragma once

#include "commonfuncs.h"
#include "spindle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace spindlesetup {

inline constexpr int32_t kGridCols = 6;
inline constexpr int32_t kGridRows = 21;
inline constexpr int32_t kEnableRow = 1;
inline constexpr int32_t kFirstByteRow = 2;
inline constexpr int32_t kSpeedCol = 4;
// Time the board needs to collect the drive's answer after a frame.
inline constexpr int32_t kReplyWaitMs = 500;
// The test speed bar, in Hz.
inline constexpr int32_t kSpeedMinHz = 30;
inline constexpr int32_t kSpeedMaxHz = 400;
inline constexpr int32_t kSpeedStartHz = 100;
inline constexpr int32_t kSpeedStepHz = 50;

struct TFolders {
  std::string ProgramDir;  // each ends in "/"
  std::string ModbusDir;
  std::string UstDir;
  std::string WorkingCopy() const;   // the editor's own mySpindel.sp
  std::string HandOverCopy() const;  // the controller's mySpindel.sp
};
TFolders DeriveFolders(std::string programDir);

// The table as the window shows it before any model is loaded: the titles
// and an example M3 frame.
cnc::TGridTable InitialGrid();

enum class TFrame { M3, M4, M5, Speed, Poll };
int32_t FrameColumn(TFrame frame);
cnc::TSpindleCommand& FrameRecord(TFrame frame);

// Why the parsed record of column `col` cannot go out as the drive must get
// it (no bytes, no room for the CRC, a CRC mark missing so the CRC would be
// written over the address byte), or nullopt when it can.
std::optional<std::string> FrameShapeError(const cnc::TGridTable& grid, int32_t col,
                                           const cnc::TSpindleCommand& rec);
// Why `value` cannot be carried by the speed bytes the record marks, or
// nullopt when it fits. A frame that marks no speed byte carries none.
std::optional<std::string> SpeedValueError(const cnc::TSpindleCommand& rec, int64_t value);

// The test path of the M3, M4, M5 and poll buttons: parses the grid, refuses
// a frame that is empty or malformed with a message, else sends it whether
// enabled or not. True when it was sent.
bool SendTestFrame(const cnc::TGridTable& grid, TFrame frame);
// The speed button: the speed frame with hz x multiplier, sent also with a
// multiplier of 0; a value its marked bytes cannot hold is refused. True
// when sent.
bool SendTestSpeed(const cnc::TGridTable& grid, int32_t hz);

// Whether the table may be handed to the controller: the controller parses
// the whole table when it loads the model and sends every enabled frame in
// the middle of a run, so a table its parse refuses, or an enabled frame
// the test buttons refuse, stays here. Reported with the message that
// parse or button gives; true when the model may go.
bool CheckHandOver(const cnc::TGridTable& grid);

// "0  01": index, two blanks, the byte as two upper-case hex digits.
std::vector<std::string> SentFrameLines(const cnc::TSpindleCommand& rec);
// Waits for the drive, then takes its reply from the status block, at most
// the bytes the block holds, and tells the board it was taken. The reply's
// lines ("0 01": index, one blank, byte), or nullopt when there is none (no
// reply, or no board).
std::optional<std::vector<std::string>> TakeReply();

// The speed bar's label: 50 Hz gives "3000 об/мин".
std::string RpmText(int32_t hz);
// The hint above the grid for cell (col, row) holding `cell`.
std::string CellHint(const std::string& cell, int32_t col, int32_t row);

}  // namespace spindlesetup
