// Small helpers several units share: single bits of a byte, the index rule of
// the 16-slot motion ring, the smallest of three numbers, the eight-bit
// picture of a byte, and the grid text file (one cell per line, column by
// column) in which spindle models are stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cncglobals.h"

namespace cnc {

// Bits are numbered 0 (least significant) to 7; callers pass only 0 to 7.
void SetBit(uint8_t& b, int n);
void ClearBit(uint8_t& b, int n);
bool BitTest(uint8_t b, int n);
bool BitsEqual(uint8_t a, uint8_t b, int n);
void CopyBit(uint8_t source, int n, uint8_t& target);
void CopyBitInverted(uint8_t source, int n, uint8_t& target);

inline constexpr int32_t kRingSlots = 16;

// i + 1, wrapping to 0 at 16.
int32_t RingNext(int32_t i);
// Moves WriteIdx on to the next slot and returns it, or returns -1 and leaves
// the ring alone when that slot is ReadIdx (full: at most 15 slots wait while
// one is being filled). Not synchronised: the ring's owner holds its lock.
int32_t RingPut(TRing& ring);

// The smallest; on ties the earlier argument.
double MinOf3(double a, double b, double c);

// "1010 0101" for 0xA5: bits 7 to 4, a blank, bits 3 to 0.
std::string ByteToBits(uint8_t b);

// A string grid's cells, addressed by column and row as a grid widget is,
// fixed title row and column included. Programs copy their widget's cells in
// and out; the core works on this plain table.
class TGridTable {
 public:
  TGridTable() = default;
  TGridTable(int32_t colCount, int32_t rowCount);
  int32_t ColCount() const { return cols_; }
  int32_t RowCount() const { return rows_; }
  // Out-of-range addresses read as empty and are not written.
  const std::string& Cell(int32_t col, int32_t row) const;
  void SetCell(int32_t col, int32_t row, std::string text);
  bool InRange(int32_t col, int32_t row) const {
    return col >= 0 && row >= 0 && col < cols_ && row < rows_;
  }

 private:
  int32_t cols_ = 0;
  int32_t rows_ = 0;
  std::vector<std::string> cells_;  // column by column, as the file stores them
};

// Fills the grid from a grid text file: line k is cell (k div R, k mod R).
// A missing or unreadable file, or one with fewer lines than cells, changes
// only what it has lines for; later cells keep their text. The grid's size is
// never changed. Reports nothing, by design: callers rely on a missing model
// file leaving their defaults in place.
void LoadGridFromFile(TGridTable& grid, const std::string& fileName);

// Same, from text already in memory (LF, CRLF or CR line ends).
void LoadGridFromText(TGridTable& grid, const std::string& text);

// The grid as a grid text file's contents: every cell column by column, each
// line ended by a line feed.
std::string GridToText(const TGridTable& grid);

// Writes the grid text file through a temporary file in the same folder that
// is renamed over the old one, so a failed write never leaves half a file.
// Returns false with a message in *error when it cannot be written.
bool SaveGridToFile(const TGridTable& grid, const std::string& fileName, std::string* error = nullptr);

}  // namespace cnc
