#include "codepage.h"

#include "dbf.h"

#include <array>
#include <optional>

namespace millcalc::dbf {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kUnwritable = '?';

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

const std::array<char16_t, 128>* UpperHalf(TCodePage cp) {
  if (cp == TCodePage::Cp1251) return &kUpper1251;
  if (cp == TCodePage::Cp866) return &kUpper866;
  return nullptr;
}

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

// The character that starts at `at`, and its length in bytes; nullopt for
// bytes that are no well-formed UTF-8 character.
std::optional<std::pair<char32_t, size_t>> NextUtf8(std::string_view s, size_t at) {
  const auto b = static_cast<uint8_t>(s[at]);
  if (b < 0x80) return std::pair<char32_t, size_t>{b, 1};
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
  if (at + len > s.size()) return std::nullopt;
  for (size_t i = 1; i < len; ++i) {
    const auto cb = static_cast<uint8_t>(s[at + i]);
    if ((cb & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (cb & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair<char32_t, size_t>{c, len};
}

}  // namespace

// Language driver bytes as dBase, FoxPro and their successors write them.
TCodePage CodePageOf(uint8_t languageDriver) {
  switch (languageDriver) {
    case 0x00:
      return TCodePage::Utf8;
    case 0xC9:
      return TCodePage::Cp1251;
    case 0x26:  // Russian MS-DOS
    case 0x65:  // Russian MS-DOS, FoxPro's number
      return TCodePage::Cp866;
    default:
      return TCodePage::Other;
  }
}

std::string CodePageName(uint8_t languageDriver) {
  struct TName {
    uint8_t Byte;
    const char* Name;
  };
  static constexpr TName kNames[] = {
      {0x00, "UTF-8"},        {0xC9, "Windows-1251"}, {0x26, "DOS 866"},      {0x65, "DOS 866"},
      {0x01, "DOS 437"},      {0x02, "DOS 850"},      {0x03, "Windows-1252"}, {0x57, "Windows-1252"},
      {0x64, "DOS 852"},      {0xC8, "Windows-1250"}, {0xCA, "Windows-1254"}, {0xCB, "Windows-1253"},
      {0x7D, "Windows-1255"}, {0x7E, "Windows-1256"}, {0x7C, "Windows-874"},  {0x7B, "Windows-932"},
  };
  for (const auto& n : kNames)
    if (n.Byte == languageDriver) return n.Name;
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[languageDriver >> 4] + kHex[languageDriver & 0x0F];
}

std::string ToUtf8(std::string_view stored, TCodePage cp) {
  if (cp == TCodePage::Utf8) return std::string(stored);
  std::string out;
  out.reserve(stored.size() * 2);
  const auto* upper = UpperHalf(cp);
  for (size_t i = 0; i < stored.size();) {
    const auto b = static_cast<uint8_t>(stored[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (upper != nullptr) {
      const char16_t c = (*upper)[b - 0x80];
      AppendUtf8(out, c != 0 ? c : kReplacement);
      ++i;
    } else if (const auto next = NextUtf8(stored, i)) {
      out.append(stored.substr(i, next->second));
      i += next->second;
    } else {
      AppendUtf8(out, b);  // Latin-1
      ++i;
    }
  }
  return out;
}

std::string FromUtf8(std::string_view utf8, TCodePage cp, size_t widthBytes, size_t* replaced) {
  if (replaced != nullptr) *replaced = 0;
  const auto* upper = UpperHalf(cp);
  if (upper == nullptr) return std::string(CutUtf8(utf8, widthBytes));
  std::string out;
  for (size_t i = 0; i < utf8.size() && out.size() < widthBytes;) {
    const auto next = NextUtf8(utf8, i);
    const char32_t c = next ? next->first : kReplacement;
    i += next ? next->second : 1;
    char byte = kUnwritable;
    if (c < 0x80) {
      byte = static_cast<char>(c);
    } else {
      for (size_t k = 0; k < upper->size(); ++k)
        if ((*upper)[k] == c) byte = static_cast<char>(0x80 + k);
    }
    if (byte == kUnwritable && c != static_cast<char32_t>(kUnwritable) && replaced != nullptr) ++*replaced;
    out += byte;
  }
  return out;
}

}  // namespace millcalc::dbf
