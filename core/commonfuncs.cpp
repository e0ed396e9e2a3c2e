/*
 * Implements the bit, ring, minimum and byte-picture helpers and the string grid with its text
 * form. TGridTable keeps its cells in one vector, column by column. LoadGridFromText fills the
 * cells in that same order and GridToText writes them in it, so a saved grid reads back cell for
 * cell. Saving goes through WriteFileAtomically and loading through ReadWholeFile, whose empty
 * answer leaves the grid untouched.
 */
#include "commonfuncs.h"

#include "atomicfile.h"

namespace cnc {

void SetBit(uint8_t& b, int n) { b = static_cast<uint8_t>(b | (1u << n)); }
void ClearBit(uint8_t& b, int n) { b = static_cast<uint8_t>(b & ~(1u << n)); }
bool BitTest(uint8_t b, int n) { return ((b >> n) & 1u) != 0; }
bool BitsEqual(uint8_t a, uint8_t b, int n) { return BitTest(a, n) == BitTest(b, n); }
void CopyBit(uint8_t source, int n, uint8_t& target) {
  if (BitTest(source, n)) SetBit(target, n); else ClearBit(target, n);
}
void CopyBitInverted(uint8_t source, int n, uint8_t& target) {
  if (BitTest(source, n)) ClearBit(target, n); else SetBit(target, n);
}

int32_t RingNext(int32_t i) { return i + 1 >= kRingSlots ? 0 : i + 1; }

// The ring is full when the slot after WriteIdx is ReadIdx. With WriteIdx 15 and ReadIdx 0, next
// is 0 and -1 comes back, so one slot stays between writer and reader.
int32_t RingPut(TRing& ring) {
  const int32_t next = RingNext(ring.WriteIdx);
  if (next == ring.ReadIdx) return -1;
  ring.WriteIdx = next;
  return next;
}

double MinOf3(double a, double b, double c) {
  double m = a;
  if (b < m) m = b;
  if (c < m) m = c;
  return m;
}

std::string ByteToBits(uint8_t b) {
  std::string s(9, ' ');
  for (int i = 0; i < 8; ++i) {
    // Indexes 0-3 take bits 7-4 and indexes 5-8 take bits 3-0, leaving index 4 as the blank from
    // the constructor.
    const size_t at = static_cast<size_t>(i < 4 ? i : i + 1);
    s[at] = BitTest(b, 7 - i) ? '1' : '0';
  }
  return s;
}

TGridTable::TGridTable(int32_t colCount, int32_t rowCount)
    : cols_(colCount < 0 ? 0 : colCount), rows_(rowCount < 0 ? 0 : rowCount),
      cells_(static_cast<size_t>(cols_) * static_cast<size_t>(rows_)) {}

const std::string& TGridTable::Cell(int32_t col, int32_t row) const {
  static const std::string kEmpty;
  if (!InRange(col, row)) return kEmpty;
  // Column-major: with 21 rows, cell (1, 2) sits at 1*21+2 = 23.
  return cells_[static_cast<size_t>(col) * static_cast<size_t>(rows_) + static_cast<size_t>(row)];
}

void TGridTable::SetCell(int32_t col, int32_t row, std::string text) {
  if (!InRange(col, row)) return;
  cells_[static_cast<size_t>(col) * static_cast<size_t>(rows_) + static_cast<size_t>(row)] = std::move(text);
}

void LoadGridFromText(TGridTable& grid, const std::string& text) {
  // Lines are taken one by one straight into the cells, so a file of any
  // length costs only the cells it fills. A final line end does not start an
  // extra empty line.
  const int32_t rows = grid.RowCount();
  // Widened to 64 bits so that columns times rows cannot overflow.
  const int64_t cellCount = static_cast<int64_t>(grid.ColCount()) * rows;
  // This also keeps the k / rows and k % rows below from dividing by zero.
  if (rows == 0) return;
  int64_t k = 0;
  size_t pos = 0;
  while (pos < text.size() && k < cellCount) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    grid.SetCell(static_cast<int32_t>(k / rows), static_cast<int32_t>(k % rows), text.substr(pos, end - pos));
    ++k;
    // A CRLF pair counts as one line end, as does a lone CR or LF. After the last line, pos
    // reaches the end, so no extra empty cell is made.
    pos = end;
    if (pos < text.size()) {
      const bool crlf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
      pos += crlf ? 2 : 1;
    }
  }
}

void LoadGridFromFile(TGridTable& grid, const std::string& fileName) {
  const auto text = ReadWholeFile(fileName);
  if (!text) return;  // a missing file leaves the grid as it was, silently
  LoadGridFromText(grid, *text);
}

std::string GridToText(const TGridTable& grid) {
  std::string out;
  for (int32_t c = 0; c < grid.ColCount(); ++c) {
    for (int32_t r = 0; r < grid.RowCount(); ++r) {
      out += grid.Cell(c, r);
      out += '\n';
    }
  }
  return out;
}

bool SaveGridToFile(const TGridTable& grid, const std::string& fileName, std::string* error) {
  return WriteFileAtomically(fileName, GridToText(grid), error);
}

}  // namespace cnc
