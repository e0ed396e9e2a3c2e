/*
 * Reads a file's bytes into UTF-8 lines and writes lines back in that file's own encoding.
 * DecodeTextFile judges the encoding in a fixed order: a mark, then UTF-16 zero bytes, then UTF-8
 * validity, then the code page under which more bytes are Russian letters. It splits lines unit by
 * unit and records the first line end, plus each non-UTF-8 line's original bytes, in TTextFile.
 * EncodeTextFile uses those stored bytes before re-encoding anything, so the TTextFile a decode
 * returns must travel with its lines to the write. CanWrite answers the same question for one text
 * ahead of time.
 */
#include "textfile.h"

#include "textcode.h"

#include <optional>

namespace cam {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool IsUtf16(TTextEncoding e) { return e == TTextEncoding::Utf16Le || e == TTextEncoding::Utf16Be; }

std::optional<textcode::TCodePage> PageOf(TTextEncoding e) {
  if (e == TTextEncoding::Cp1251) return textcode::TCodePage::Cp1251;
  if (e == TTextEncoding::Cp866) return textcode::TCodePage::Cp866;
  return std::nullopt;
}

// G-code is mostly Latin letters and digits, so UTF-16 without a mark
// shows as a zero byte in most pairs, on the high side of each unit; UTF-8
// and the code pages hold no zero bytes at all.
std::optional<TTextEncoding> Utf16ByZeros(std::string_view b) {
  // An odd length cannot be UTF-16, and one byte gives no pair to judge.
  if (b.size() < 2 || b.size() % 2 != 0) return std::nullopt;
  size_t evenZeros = 0, oddZeros = 0;
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    evenZeros += b[i] == '\0';
    oddZeros += b[i + 1] == '\0';
  }
  const size_t pairs = b.size() / 2;
  // At least half the units must have a zero in one position and none in the other. Example: "G90"
  // and LF in big-endian make four pairs, each with a zero first byte and none second, so 2 × 4 ≥
  // 4 picks Utf16Be.
  if (2 * oddZeros >= pairs && evenZeros == 0) return TTextEncoding::Utf16Le;
  if (2 * evenZeros >= pairs && oddZeros == 0) return TTextEncoding::Utf16Be;
  return std::nullopt;
}

// Russian letters А..я under the code page.
size_t RussianLetters(std::string_view b, textcode::TCodePage cp) {
  size_t n = 0;
  for (const char c : b) {
    // Each byte is mapped through the page and counted when it lands in U+0410..U+044F.
    const char32_t u = textcode::CharOf(static_cast<uint8_t>(c), cp);
    n += u >= 0x0410 && u <= 0x044F;
  }
  return n;
}

// A unit of the text: one byte, or two in UTF-16.
size_t UnitBytes(TTextEncoding e) { return IsUtf16(e) ? 2 : 1; }

// The character of the unit at `at` when it is CR or LF, else 0.
char LineBreakAt(std::string_view b, size_t at, TTextEncoding e) {
  // In UTF-16 a break is a unit whose other byte is zero, so a CR or LF byte inside a Cyrillic
  // unit is not taken for a line end.
  char c = 0;
  if (e == TTextEncoding::Utf16Le) {
    if (b[at + 1] == '\0') c = b[at];
  } else if (e == TTextEncoding::Utf16Be) {
    if (b[at] == '\0') c = b[at + 1];
  } else {
    c = b[at];
  }
  return c == '\r' || c == '\n' ? c : 0;
}

// A line's text; a line UTF-16 cannot decode whole (half a surrogate pair)
// is shown unit by unit with U+FFFD for the broken units, and still goes
// back with its own bytes.
std::string Decode(std::string_view stored, TTextEncoding e) {
  // Code pages go through textcode, and UTF-8 stays as stored.
  if (const auto page = PageOf(e)) return textcode::ToUtf8(stored, *page);
  if (!IsUtf16(e)) return std::string(stored);
  const bool big = e == TTextEncoding::Utf16Be;
  if (auto text = textcode::Utf16ToUtf8(stored, big)) return *text;
  std::string out;
  // Fallback: each two-byte unit is decoded alone, and any unit that does not decode alone shows
  // as U+FFFD.
  for (size_t i = 0; i + 1 < stored.size(); i += 2) {
    const auto unit = textcode::Utf16ToUtf8(stored.substr(i, 2), big);
    if (unit) {
      out += *unit;
    } else {
      textcode::AppendUtf8(out, textcode::kReplacement);
    }
  }
  return out;
}

std::optional<std::string> Encode(std::string_view text, TTextEncoding e) {
  if (const auto page = PageOf(e)) return textcode::FromUtf8(text, *page);
  if (IsUtf16(e)) return textcode::Utf8ToUtf16(text, e == TTextEncoding::Utf16Be);
  return std::string(text);
}

// Only for ASCII texts such as the line ends, which every encoding here can hold, so the optional
// is not checked.
std::string Encoded(std::string_view ascii, TTextEncoding e) { return *Encode(ascii, e); }

}  // namespace

TDecodedFile DecodeTextFile(std::string_view b) {
  TDecodedFile out;
  TTextFile& f = out.File;
  if (b.starts_with(kUtf8Bom)) {
    f.Bom = true;
    b.remove_prefix(kUtf8Bom.size());
  } else if (b.starts_with(kUtf16LeBom) && b.size() % 2 == 0) {
    f.Encoding = TTextEncoding::Utf16Le;
    f.Bom = true;
    b.remove_prefix(kUtf16LeBom.size());
  } else if (b.starts_with(kUtf16BeBom) && b.size() % 2 == 0) {
    f.Encoding = TTextEncoding::Utf16Be;
    f.Bom = true;
    b.remove_prefix(kUtf16BeBom.size());
  } else if (const auto utf16 = Utf16ByZeros(b)) {
    f.Encoding = *utf16;
  } else if (!textcode::IsUtf8(b)) {
    f.Encoding = RussianLetters(b, textcode::TCodePage::Cp866) > RussianLetters(b, textcode::TCodePage::Cp1251)
                     ? TTextEncoding::Cp866
                     : TTextEncoding::Cp1251;
  }
  const size_t unit = UnitBytes(f.Encoding);
  bool lineEndSeen = false;
  size_t begin = 0;
  // try_emplace keeps the first bytes seen for a text, so later lines with the same text go back
  // with those bytes.
  auto takeLine = [&](size_t end) {
    const std::string_view stored = b.substr(begin, end - begin);
    std::string text = Decode(stored, f.Encoding);
    // UTF-8 lines are their own bytes.
    if (IsForeign(f)) f.StoredLines.try_emplace(text, stored);
    out.Lines.push_back(std::move(text));
  };
  for (size_t i = 0; i + unit <= b.size(); i += unit) {
    const char c = LineBreakAt(b, i, f.Encoding);
    if (c == 0) continue;
    takeLine(i);
    // CR followed by LF is one break and its LF is skipped. LineEnd comes from the first break
    // only: in "A" CR LF "B" CR "C" it is CR LF, B ends at the lone CR, and C is taken after the
    // loop.
    const bool crlf = c == '\r' && i + 2 * unit <= b.size() && LineBreakAt(b, i + unit, f.Encoding) == '\n';
    if (!lineEndSeen) {
      f.LineEnd = crlf ? "\r\n" : std::string(1, c);
      lineEndSeen = true;
    }
    if (crlf) i += unit;
    begin = i + unit;
  }
  // Text after the last break is a line. A file ending in a break adds no empty line, and an empty
  // file gives none.
  if (begin < b.size()) takeLine(b.size());
  return out;
}

bool IsForeign(const TTextFile& file) { return file.Encoding != TTextEncoding::Utf8; }

const char* EncodingName(TTextEncoding encoding) {
  switch (encoding) {
    case TTextEncoding::Cp1251: return "Windows-1251";
    case TTextEncoding::Cp866: return "DOS 866";
    case TTextEncoding::Utf16Le:
    case TTextEncoding::Utf16Be: return "UTF-16";
    case TTextEncoding::Utf8: break;
  }
  return "UTF-8";
}

bool CanWrite(const TTextFile& file, std::string_view text) {
  // A text equal to a line as read is writable even when Encode has no bytes for it.
  return file.StoredLines.contains(std::string(text)) || Encode(text, file.Encoding).has_value();
}

TEncodedFile EncodeTextFile(const std::vector<std::string>& lines, const TTextFile& file) {
  TEncodedFile out;
  // The line end is encoded like the text, so in UTF-16 each of its characters takes two bytes.
  const std::string lineEnd = Encoded(file.LineEnd, file.Encoding);
  if (file.Bom) {
    // DecodeTextFile sets Bom only for a UTF-8 or UTF-16 mark, so every other case here writes the
    // UTF-8 mark.
    out.Bytes = file.Encoding == TTextEncoding::Utf16Le   ? kUtf16LeBom
                : file.Encoding == TTextEncoding::Utf16Be ? kUtf16BeBom
                                                          : kUtf8Bom;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (const auto stored = file.StoredLines.find(lines[i]); stored != file.StoredLines.end()) {
      out.Bytes += stored->second;
    } else if (const auto bytes = Encode(lines[i], file.Encoding)) {
      out.Bytes += *bytes;
    } else {
      out.Unwritable.push_back(static_cast<int32_t>(i) + 1);
    }
    // Every line gets a line end, the last one included, so a file read without a final line end
    // is written with one.
    out.Bytes += lineEnd;
  }
  // Writing is all or nothing: one unwritable line empties Bytes, while Unwritable still names
  // every line that failed.
  if (!out.Unwritable.empty()) out.Bytes.clear();
  return out;
}

}  // namespace cam
