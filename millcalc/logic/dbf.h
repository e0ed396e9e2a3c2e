// A small reader and writer of dBase tables (character data, no memo), in
// plain C++ so that it can be tested without a window and without Qt.
//
// The file is a 32-byte header (version, date of the last change, record
// count, header and record lengths), one 32-byte descriptor per field, the
// byte 0x0D, then fixed-length records: a flag byte (' ' live, '*' deleted)
// followed by every field's bytes, blank-padded. A 0x1A byte ends the file.
//
// A file whose record count disagrees with its records (a header that
// counts fewer or more than the file holds, a record cut off at the end) is
// read as far as its records are whole, and the disagreement is reported:
// writing such a table back would drop or invent rows, so callers keep it
// read-only.
//
// A table read from a file keeps its header and descriptors byte for byte;
// writing it back changes only the date, the record count and the records,
// so a table made elsewhere keeps whatever else its header says. Text goes
// in and out as UTF-8 and is stored in the code page the header declares
// (codepage.h), cut only between whole characters when it is longer than
// its field.
#pragma once

#include "codepage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace millcalc::dbf {

struct TField {
  std::string Name;       // as stored, at most 10 bytes
  char Type = 'C';        // 'C' character; others are read and written as text
  uint8_t WidthBytes = 0; // bytes in the record, not characters
  uint8_t Decimals = 0;
};

struct TDate {
  int Year = 1900;  // stored as years since 1900 in one byte
  int Month = 1;
  int Day = 1;
};

// Why bytes are not a table we can read and write back without loss.
enum class TReadError {
  TooShort,        // shorter than a header
  UnknownVersion,  // first byte is no dBase version
  BadHeader,       // lengths or descriptors do not fit together
  Truncated,       // shorter than its own header and field descriptors
  BadRecordFlag,   // a record that is neither live nor deleted
};

// How the records found differ from the header's count.
struct TCountMismatch {
  uint32_t HeaderCount = 0;   // records the header counts
  size_t WholeRecords = 0;    // whole records the file holds, all read
  bool PartialRecord = false; // bytes of one more record, cut off
};

struct TReadResult;

class TTable {
 public:
  // A new empty table with these fields, version byte 0x03 (no memo).
  // Field names longer than 10 bytes are cut; widths must be 1 to 255.
  static TTable Create(const std::vector<TField>& fields);
  static TReadResult Decode(std::string_view bytes);

  const std::vector<TField>& Fields() const { return fields_; }
  // Index of the field whose name matches, ignoring ASCII case; nullopt if none.
  std::optional<size_t> FieldIndex(std::string_view name) const;

  // Every record, deleted ones included.
  size_t RecordCount() const { return records_.size(); }
  bool IsDeleted(size_t record) const { return records_.at(record).front() == '*'; }
  // The field's text as UTF-8, without its padding (trailing blanks and
  // NULs; for numeric fields leading blanks too).
  std::string Value(size_t record, size_t field) const;

  // Appends a live record of blank fields; returns its index.
  size_t AppendBlank();
  // Stores the UTF-8 `text` in the field in the table's code page, cut to
  // whole characters that fit; `replaced` counts the characters the code
  // page has no byte for, stored as '?'.
  void SetValue(size_t record, size_t field, std::string_view text, size_t* replaced = nullptr);
  void SetDeleted(size_t record, bool deleted);

  // The whole file, with `today` as the date of the last change.
  std::string Encode(const TDate& today) const;

  uint8_t Version() const { return static_cast<uint8_t>(header_.front()); }
  // The header's language driver byte, which names the text's code page.
  uint8_t LanguageDriver() const;
  TCodePage CodePage() const { return CodePageOf(LanguageDriver()); }
  // The date stored in the header (of the last write, for a table read back).
  TDate HeaderDate() const;

 private:
  TTable() = default;
  size_t RecordBytes() const;

  std::string header_;                 // header, descriptors and 0x0D, as stored
  std::vector<TField> fields_;
  std::vector<size_t> offsets_;        // of each field within a record
  std::vector<std::string> records_;   // flag byte + field bytes each
};

struct TReadResult {
  std::optional<TTable> Table;
  TReadError Error = TReadError::TooShort;  // meaningful only without a table
  // With a table: set when the file's records disagree with its header.
  std::optional<TCountMismatch> Mismatch;
};

// The longest prefix of `text` that fits `maxBytes` without splitting a
// UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

}  // namespace millcalc::dbf
