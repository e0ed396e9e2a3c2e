/*
 * Converts text between UTF-8 and two single-byte code pages, and between UTF-8 and UTF-16 byte
 * strings, with NextUtf8 and AppendUtf8 as the decode and encode steps every conversion shares.
 * Code-page bytes below 0x80 stand for themselves; the upper half is looked up in a 128-entry
 * table chosen by UpperHalf, indexed by byte minus 0x80, and searched linearly for the reverse
 * direction. UTF-16 bytes are read and written two at a time by UnitAt and AppendUnit, in the byte
 * order the caller names. Malformed or unmappable input makes a conversion return nullopt for the
 * whole string, except ToUtf8, which substitutes U+FFFD.
 */
#include "textcode.h"

#include <array>

namespace textcode {
namespace {

// Upper halves (bytes 0x80..0xFF) as Unicode; 0 marks a byte the code page
// leaves undefined.
constexpr std::array<char16_t, 128> kUpper1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я in alphabetical order.
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

// Same layout as the Windows-1251 table: entry k is the character for byte 0x80 + k. This table
// has no zero entry, so every 866 byte maps to a character.
constexpr std::array<char16_t, 128> kUpper866 = {
    // 0x80..0xAF: А..Я, а..п.
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // 0xB0..0xDF: shades and box drawing.
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0..0xEF: р..я; then Ё ё Є є Ї ї Ў ў and signs.
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

const std::array<char16_t, 128>& UpperHalf(TCodePage cp) {
  // Any value other than Cp866 selects the Windows-1251 table.
  return cp == TCodePage::Cp866 ? kUpper866 : kUpper1251;
}

// The caller must keep at + 1 inside bytes. For the bytes 'G', 0 this gives 0x0047 little-endian
// and 0x4700 big-endian.
uint16_t UnitAt(std::string_view bytes, size_t at, bool bigEndian) {
  const auto b0 = static_cast<uint8_t>(bytes[at]);
  const auto b1 = static_cast<uint8_t>(bytes[at + 1]);
  return bigEndian ? static_cast<uint16_t>(b0 << 8 | b1) : static_cast<uint16_t>(b1 << 8 | b0);
}

// Mirrors UnitAt: big-endian writes the high byte first, otherwise the low byte first.
void AppendUnit(std::string& out, uint16_t unit, bool bigEndian) {
  const auto hi = static_cast<char>(unit >> 8);
  const auto lo = static_cast<char>(unit & 0xFF);
  out += bigEndian ? hi : lo;
  out += bigEndian ? lo : hi;
}

}  // namespace

// Requires at < s.size(). The lead byte's bit pattern fixes the length and how many payload bits
// it carries. Continuation bytes 0x80..0xBF and leads 0xF8..0xFF match none of the masks and are
// rejected.
std::optional<TUtf8Char> NextUtf8(std::string_view s, size_t at) {
  const auto b = static_cast<uint8_t>(s[at]);
  if (b < 0x80) return TUtf8Char{b, 1};
  size_t len = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((b & 0xE0) == 0xC0) {
    len = 2, c = b & 0x1F, least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, c = b & 0x0F, least = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, c = b & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // Checked before any continuation byte is read, so cut-short input like E2 82 fails instead of
  // reading past the end.
  if (at + len > s.size()) return std::nullopt;
  for (size_t i = 1; i < len; ++i) {
    const auto cb = static_cast<uint8_t>(s[at + i]);
    if ((cb & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits; for F0 9F 94 A7, c goes 0, 0x1F, 0x7D4, 0x1F527.
    c = (c << 6) | (cb & 0x3F);
  }
  // least rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80, so it fails.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return TUtf8Char{c, len};
}

// Does no range check; callers pass code points up to 0x10FFFF. U+0416 becomes D0 96, that is
// 0xC0|0x10 and 0x80|0x16.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// An empty string returns true because the loop never runs.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto next = NextUtf8(s, i);
    if (!next) return false;
    i += next->Bytes;
  }
  return true;
}

// A table zero passes through as 0, so callers cannot tell it from a NUL byte without looking at
// the byte itself.
char32_t CharOf(uint8_t byte, TCodePage cp) { return byte < 0x80 ? byte : UpperHalf(cp)[byte - 0x80]; }

// Returns the lowest byte whose entry matches. 0 takes the ASCII branch first, so a table's zero
// entry never yields a byte, and U+FFFD has no entry, so a replaced byte has no way back.
std::optional<char> ByteOf(char32_t c, TCodePage cp) {
  if (c < 0x80) return static_cast<char>(c);
  const auto& upper = UpperHalf(cp);
  for (size_t k = 0; k < upper.size(); ++k) {
    if (upper[k] == c) return static_cast<char>(0x80 + k);
  }
  return std::nullopt;
}

std::string ToUtf8(std::string_view stored, TCodePage cp) {
  std::string out;
  // Only a starting size: every table entry and U+FFFD lie below 0x10000, so each byte becomes one
  // to three UTF-8 bytes.
  out.reserve(stored.size() * 2);
  for (const char b : stored) {
    const char32_t c = CharOf(static_cast<uint8_t>(b), cp);
    // A 0 from CharOf means NUL only when the stored byte is itself 0; otherwise the byte is
    // undefined.
    AppendUtf8(out, c != 0 || b == 0 ? c : kReplacement);
  }
  return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8, TCodePage cp) {
  std::string out;
  // Each character yields exactly one byte, so the output is never longer than the input.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto next = NextUtf8(utf8, i);
    if (!next) return std::nullopt;
    const auto byte = ByteOf(next->Code, cp);
    if (!byte) return std::nullopt;
    out += *byte;
    i += next->Bytes;
  }
  return out;
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); i += 2) {
    const uint16_t u = UnitAt(bytes, i, bigEndian);
    // Units outside D800..DFFF are whole characters; only a high half starts a pair.
    if (u >= 0xDC00 && u <= 0xDFFF) return std::nullopt;  // a low half alone
    if (u < 0xD800 || u > 0xDBFF) {
      AppendUtf8(out, u);
      continue;
    }
    // i + 2 >= size means the high half is the last unit.
    if (i + 2 >= bytes.size()) return std::nullopt;  // a high half at the end
    const uint16_t low = UnitAt(bytes, i + 2, bigEndian);
    if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
    // For D83D DD27 this gives 0x10000 + (0x3D << 10) + 0x127 = 0x1F527.
    AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
    // Skips the low half already consumed, on top of the loop's own step.
    i += 2;
  }
  return out;
}

std::optional<std::string> Utf8ToUtf16(std::string_view utf8, bool bigEndian) {
  std::string out;
  // A one- to three-byte character gives 2 bytes and a four-byte one gives 4, so twice the input
  // bounds the output.
  out.reserve(utf8.size() * 2);
  for (size_t i = 0; i < utf8.size();) {
    const auto next = NextUtf8(utf8, i);
    if (!next) return std::nullopt;
    const char32_t c = next->Code;
    if (c < 0x10000) {
      AppendUnit(out, static_cast<uint16_t>(c), bigEndian);
    } else {
      // 0x1F527 - 0x10000 = 0xF527; its top ten bits, 0x3D, give D83D, and its low ten bits,
      // 0x127, give DD27.
      AppendUnit(out, static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)), bigEndian);
      AppendUnit(out, static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), bigEndian);
    }
    i += next->Bytes;
  }
  return out;
}

}  // namespace textcode
