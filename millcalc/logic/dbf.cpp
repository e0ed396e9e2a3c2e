/*
 * Reads and writes the dBase layout by byte offsets. Create builds a header from field
 * descriptions. Decode checks a file's lengths and flags before copying its header and records.
 * Both fill the same parallel fields_ and offsets_ vectors, which Value and SetValue index into a
 * record string. Encode reassembles the file from the kept header with a fresh date and count.
 */
#include "dbf.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace millcalc::dbf {
namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kDescriptorBytes = 32;
constexpr size_t kNameBytes = 11;  // 10 characters and a NUL
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr char kLive = ' ';
constexpr char kDeleted = '*';
constexpr uint8_t kVersionNoMemo = 0x03;

// Offsets within the header.
constexpr size_t kDateAt = 1;
constexpr size_t kCountAt = 4;
constexpr size_t kHeaderLenAt = 8;
constexpr size_t kRecordLenAt = 10;
constexpr size_t kLanguageDriverAt = 29;
// Offsets within a field descriptor.
constexpr size_t kTypeAt = 11;
constexpr size_t kWidthAt = 16;
constexpr size_t kDecimalsAt = 17;

// First bytes written by the dBase family of programs (dBase II to IV,
// FoxBase, FoxPro, Visual FoxPro), with or without memo.
constexpr std::array<uint8_t, 15> kKnownVersions = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43,
                                                    0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};

// Each byte is cast to uint8_t before widening, so a negative char does not sign-extend into the
// higher bytes.
uint32_t Le32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t Le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               static_cast<uint8_t>(b[at + 1]) << 8);
}

void PutLe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutLe16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// ASCII letters only: other bytes, such as Cyrillic names, compare exactly.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsNumeric(char type) { return type == 'N' || type == 'F'; }

}  // namespace

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  // Backing off stops at a lead byte. For "ab€" with 4 bytes, text[4] is a continuation byte, so
  // cut moves to 3, where € begins, giving "ab".
  if (text.size() <= maxBytes) return text;
  // Back off while the first byte left out continues a character begun
  // before it, so that character goes too.
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

TTable TTable::Create(const std::vector<TField>& fields) {
  if (fields.empty()) throw std::invalid_argument("a table needs at least one field");
  TTable t;
  // The header is zero-filled, so names come out NUL-padded and the language driver byte is 0,
  // which CodePageOf reads as UTF-8.
  t.header_.assign(kHeaderBytes + kDescriptorBytes * fields.size() + 1, '\0');
  t.header_[0] = static_cast<char>(kVersionNoMemo);
  size_t recordBytes = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    TField f = fields[i];
    if (f.WidthBytes == 0) throw std::invalid_argument("a field needs a width");
    // Ten bytes at most, so the descriptor's eleventh name byte stays NUL.
    f.Name = std::string(f.Name.substr(0, kNameBytes - 1));
    const size_t at = kHeaderBytes + kDescriptorBytes * i;
    std::copy(f.Name.begin(), f.Name.end(), t.header_.begin() + static_cast<std::ptrdiff_t>(at));
    t.header_[at + kTypeAt] = f.Type;
    t.header_[at + kWidthAt] = static_cast<char>(f.WidthBytes);
    t.header_[at + kDecimalsAt] = static_cast<char>(f.Decimals);
    // Field offsets start at 1 because byte 0 of every record is the flag.
    t.offsets_.push_back(recordBytes);
    recordBytes += f.WidthBytes;
    t.fields_.push_back(std::move(f));
  }
  t.header_.back() = kHeaderEnd;
  // The header size is the 32-byte header, 32 bytes per field and the 0x0D terminator, for example
  // 161 bytes for four fields.
  PutLe16(t.header_, kHeaderLenAt, static_cast<uint16_t>(t.header_.size()));
  PutLe16(t.header_, kRecordLenAt, static_cast<uint16_t>(recordBytes));
  return t;
}

// Checks every length against the others and against the file size before
// taking any record: a file whose header or descriptors do not fit is
// refused whole; one whose records disagree with the count is read as far
// as they are whole and the disagreement handed back.
TReadResult TTable::Decode(std::string_view bytes) {
  const auto fail = [](TReadError e) { return TReadResult{std::nullopt, e, std::nullopt}; };
  if (bytes.size() < kHeaderBytes) return fail(TReadError::TooShort);
  const auto version = static_cast<uint8_t>(bytes[0]);
  if (std::find(kKnownVersions.begin(), kKnownVersions.end(), version) == kKnownVersions.end())
    return fail(TReadError::UnknownVersion);
  // The count is kept in 64 bits so that comparisons with size_t record counters are exact.
  const uint64_t count = Le32(bytes, kCountAt);
  const size_t headerLen = Le16(bytes, kHeaderLenAt);
  const size_t recordLen = Le16(bytes, kRecordLenAt);
  // At least one descriptor and the terminator: 32 + 32 + 1 = 65 bytes.
  if (headerLen < kHeaderBytes + kDescriptorBytes + 1) return fail(TReadError::BadHeader);
  if (headerLen > bytes.size()) return fail(TReadError::Truncated);

  TTable t;
  size_t at = kHeaderBytes;
  size_t recordBytes = 1;
  // Descriptors are read until the 0x0D byte or the declared header end, whichever comes first.
  while (at < headerLen && bytes[at] != kHeaderEnd) {
    if (at + kDescriptorBytes > headerLen) return fail(TReadError::BadHeader);
    const std::string_view d = bytes.substr(at, kDescriptorBytes);
    TField f;
    const std::string_view name = d.substr(0, kNameBytes);
    // Without a NUL, find gives npos and min keeps all 11 bytes.
    f.Name = std::string(name.substr(0, std::min(name.find('\0'), kNameBytes)));
    f.Type = d[kTypeAt];
    f.WidthBytes = static_cast<uint8_t>(d[kWidthAt]);
    f.Decimals = static_cast<uint8_t>(d[kDecimalsAt]);
    if (f.WidthBytes == 0 || f.Name.empty()) return fail(TReadError::BadHeader);
    t.offsets_.push_back(recordBytes);
    recordBytes += f.WidthBytes;
    t.fields_.push_back(std::move(f));
    at += kDescriptorBytes;
  }
  // Reaching headerLen means no 0x0D was found. The stored record length must equal the summed
  // widths plus the flag byte, for example 1 + 50 + 10 + 10 + 100 = 171.
  if (at >= headerLen || t.fields_.empty() || recordBytes != recordLen)
    return fail(TReadError::BadHeader);
  // Records are taken while they are whole and flagged: the counted ones
  // must be, and any after them that a writer appended without counting
  // (or before a crash let it count them) are read too, so that the caller
  // sees every row and knows the header disagrees.
  const size_t wholeInFile = (bytes.size() - headerLen) / recordLen;
  const auto flagAt = [&](size_t record) { return bytes[headerLen + record * recordLen]; };
  const auto isFlag = [](char c) { return c == kLive || c == kDeleted; };
  size_t whole = 0;
  // Every counted record that is whole must carry a flag, or the file is refused. Past the count,
  // records are taken only while they start with a flag.
  while (whole < wholeInFile && (whole < count || isFlag(flagAt(whole)))) {
    if (!isFlag(flagAt(whole))) return fail(TReadError::BadRecordFlag);
    ++whole;
  }
  const size_t afterRecords = headerLen + whole * recordLen;
  // Leftover bytes count as a partial record only when the loop stopped for lack of room and they
  // begin with a flag. A lone 0x1A end byte or trailing text does not. For a file whose last
  // record lost one byte, whole is 3 and the 170 leftover bytes start with ' ', so partial is
  // true.
  const bool partial = afterRecords < bytes.size() && whole >= wholeInFile && isFlag(bytes[afterRecords]);
  std::optional<TCountMismatch> mismatch;
  if (whole != count || partial) mismatch = TCountMismatch{static_cast<uint32_t>(count), whole, partial};

  t.header_ = std::string(bytes.substr(0, headerLen));
  t.records_.reserve(whole);
  for (size_t i = 0; i < whole; ++i) t.records_.emplace_back(bytes.substr(headerLen + i * recordLen, recordLen));
  // TooShort is only the default here; Error means nothing when Table is set.
  return TReadResult{std::move(t), TReadError::TooShort, mismatch};
}

std::optional<size_t> TTable::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& n = fields_[i].Name;
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(),
                   [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); }))
      return i;
  }
  return std::nullopt;
}

std::string TTable::Value(size_t record, size_t field) const {
  const TField& f = fields_.at(field);
  // The at() calls check both indices before offsets_ is indexed with the same field.
  std::string_view v = std::string_view(records_.at(record)).substr(offsets_[field], f.WidthBytes);
  const auto isPad = [](char c) { return c == ' ' || c == '\0'; };
  while (!v.empty() && isPad(v.back())) v.remove_suffix(1);
  // Character fields keep leading blanks. Others drop them, so a right-aligned "  1.50" reads as
  // "1.50".
  if (f.Type != 'C')
    while (!v.empty() && isPad(v.front())) v.remove_prefix(1);
  return ToUtf8(v, CodePage());
}

// Taken from the header, which Create writes and Decode checks against the summed widths.
size_t TTable::RecordBytes() const { return Le16(header_, kRecordLenAt); }

size_t TTable::AppendBlank() {
  std::string r(RecordBytes(), ' ');
  r.front() = kLive;
  records_.push_back(std::move(r));
  return records_.size() - 1;
}

void TTable::SetValue(size_t record, size_t field, std::string_view text, size_t* replaced) {
  const TField& f = fields_.at(field);
  std::string& r = records_.at(record);
  const std::string fit = FromUtf8(text, CodePage(), f.WidthBytes, replaced);
  // FromUtf8 never returns more than WidthBytes, so pad cannot wrap. For a width-6 'N' field and
  // "2.25", pad is 2 and the text starts two bytes in.
  const size_t pad = f.WidthBytes - fit.size();
  // Numbers stand right-aligned in their field, text left-aligned.
  const size_t start = offsets_[field] + (IsNumeric(f.Type) ? pad : 0);
  // The whole field is blanked first, so shorter new text leaves no bytes of the old value behind.
  r.replace(offsets_[field], f.WidthBytes, f.WidthBytes, ' ');
  r.replace(start, fit.size(), fit);
}

void TTable::SetDeleted(size_t record, bool deleted) {
  records_.at(record).front() = deleted ? kDeleted : kLive;
}

std::string TTable::Encode(const TDate& today) const {
  std::string out = header_;
  // The year is stored in one byte: 2026 gives 126, and years outside 1900–2155 clamp to 0 or 255.
  out[kDateAt] = static_cast<char>(std::clamp(today.Year - 1900, 0, 255));
  out[kDateAt + 1] = static_cast<char>(today.Month);
  out[kDateAt + 2] = static_cast<char>(today.Day);
  // The count is taken from the records actually written, so the header agrees with the body.
  PutLe32(out, kCountAt, static_cast<uint32_t>(records_.size()));
  out.reserve(out.size() + records_.size() * RecordBytes() + 1);
  for (const auto& r : records_) out += r;
  // The end byte is not part of any record; Decode reads past it without error.
  out += kFileEnd;
  return out;
}

uint8_t TTable::LanguageDriver() const { return static_cast<uint8_t>(header_[kLanguageDriverAt]); }

TDate TTable::HeaderDate() const {
  // Inverse of Encode's date bytes: a stored year byte of 126 reads back as 2026.
  return {1900 + static_cast<uint8_t>(header_[kDateAt]), static_cast<uint8_t>(header_[kDateAt + 1]),
          static_cast<uint8_t>(header_[kDateAt + 2])};
}

}  // namespace millcalc::dbf
