/*
 * Converts the help file between its stored bytes and the UTF-8, LF-only text the Help tab edits.
 * DecodeHelpText first tries strict UTF-8 validation and falls back to the Windows-1251 table. It
 * records the encoding and whether the first line end was CR LF, then folds every CR into LF.
 * EncodeHelpText reverses this: it restores CR LF when needed and goes back to Windows-1251 when
 * the text was read that way and every character fits, otherwise it keeps UTF-8.
 */
#include "helptext.h"

#include <array>
#include <cstdint>

namespace cncctl {

namespace {

// Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order and
// 0x00..0x7F are ASCII.
constexpr std::array<char16_t, 64> kHigh1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
constexpr char32_t kCyrillicA = 0x0410;
constexpr char32_t kCyrillicYa = 0x044F;

// Writes only one- to three-byte forms; every code point passed here, from the table or the
// Cyrillic block, is below U+10000.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The code point starting at bytes[i] of valid UTF-8, advancing i past it.
char32_t NextCodePoint(std::string_view bytes, std::size_t& i) {
  const auto b0 = static_cast<uint8_t>(bytes[i++]);
  if (b0 < 0x80) return b0;
  const int more = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
  char32_t cp = b0 & (0x3F >> more);
  for (int k = 0; k < more; ++k) cp = (cp << 6) | (static_cast<uint8_t>(bytes[i++]) & 0x3F);
  return cp;
}

std::string WithLineEnds(std::string_view text, bool crlf) {
  if (!crlf) return std::string(text);
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    // The input has LF-only line ends, so each LF becomes exactly one CR LF.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string WithoutCr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // CR LF and a lone CR both end one line.
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto b0 = static_cast<uint8_t>(bytes[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      more = 1, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      more = 2, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      more = 3, min = 0x10000;
    } else {
      return false;  // a continuation byte first, or an overlong lead
    }
    // The lead byte needs `more` bytes after it; for a lone "\xD0", n - i is 1 and more is 1, so
    // the sequence is cut short.
    if (n - i <= static_cast<std::size_t>(more)) return false;
    char32_t cp = b0 & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const auto b = static_cast<uint8_t>(bytes[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong E0 and F0 forms, since C0 and C1 are already refused as leads.
    // ED A0 80 decodes to U+D800, a surrogate.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

std::string Windows1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else if (b < 0xC0) {
      AppendUtf8(out, kHigh1251[b - 0x80]);
    } else {
      AppendUtf8(out, kCyrillicA + (b - 0xC0));
    }
  }
  return out;
}

std::optional<std::string> Utf8ToWindows1251(std::string_view utf8) {
  // NextCodePoint trusts its input, so invalid bytes must be refused before decoding.
  if (!IsValidUtf8(utf8)) return std::nullopt;
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    if (cp >= kCyrillicA && cp <= kCyrillicYa) {
      out += static_cast<char>(0xC0 + (cp - kCyrillicA));
      continue;
    }
    std::size_t k = 0;
    while (k < kHigh1251.size() && kHigh1251[k] != cp) ++k;
    if (k == kHigh1251.size()) return std::nullopt;
    // Table index k is the byte's offset from 0x80, the reverse of Windows1251ToUtf8.
    out += static_cast<char>(0x80 + k);
  }
  return out;
}

THelpText DecodeHelpText(std::string_view bytes) {
  THelpText t;
  const std::size_t lf = bytes.find('\n');
  // Only the first LF decides; a file with no LF, or one starting with LF, is written back with
  // LF.
  t.CrLf = lf != std::string_view::npos && lf > 0 && bytes[lf - 1] == '\r';
  if (IsValidUtf8(bytes)) {
    t.Utf8 = WithoutCr(bytes);
  } else {
    t.Encoding = TTextEncoding::Windows1251;
    t.Utf8 = WithoutCr(Windows1251ToUtf8(bytes));
  }
  return t;
}

std::string EncodeHelpText(std::string_view utf8, const THelpText& readAs) {
  const std::string text = WithLineEnds(utf8, readAs.CrLf);
  if (readAs.Encoding == TTextEncoding::Windows1251) {
    if (std::optional<std::string> bytes = Utf8ToWindows1251(text)) return *std::move(bytes);
  }
  // When conversion fails, the text is written as UTF-8 but keeps the line ends it was read with.
  return text;
}

}  // namespace cncctl
