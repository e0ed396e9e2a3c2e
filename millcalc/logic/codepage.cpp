/*
 * Converts field text between a dBase table's stored bytes and UTF-8, picking the conversion from
 * the header's language driver byte. CodePageOf turns that byte into a TCodePage, and ToUtf8 and
 * FromUtf8 branch on it. The two Cyrillic pages go to the shared textcode byte tables. UTF-8
 * passes through. `Other` is read leniently and only cut on the way out.
 */
#include "codepage.h"

#include "dbf.h"
#include "textcode.h"

#include <optional>

namespace millcalc::dbf {
namespace {

constexpr char kUnwritable = '?';

// The shared conversion's code page, or nullopt for UTF-8 and `Other`.
std::optional<textcode::TCodePage> SharedPage(TCodePage cp) {
  // Only these two pages have byte tables. Utf8 and Other get nullopt, which both converters take
  // as "no table".
  if (cp == TCodePage::Cp1251) return textcode::TCodePage::Cp1251;
  if (cp == TCodePage::Cp866) return textcode::TCodePage::Cp866;
  return std::nullopt;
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
  // An unlisted byte is spelled from its two nibbles: 0x9A gives kHex[9] = '9' and kHex[10] = 'A',
  // so "0x9A".
  return std::string("0x") + kHex[languageDriver >> 4] + kHex[languageDriver & 0x0F];
}

std::string ToUtf8(std::string_view stored, TCodePage cp) {
  if (cp == TCodePage::Utf8) return std::string(stored);
  if (const auto page = SharedPage(cp)) return textcode::ToUtf8(stored, *page);
  std::string out;
  // An upper-half byte read as Latin-1 becomes two UTF-8 bytes, hence room for twice the input.
  out.reserve(stored.size() * 2);
  for (size_t i = 0; i < stored.size();) {
    // A valid UTF-8 sequence is copied whole. A byte that starts none is appended as the code
    // point of its own value.
    if (const auto next = textcode::NextUtf8(stored, i)) {
      out.append(stored.substr(i, next->Bytes));
      i += next->Bytes;
    } else {
      textcode::AppendUtf8(out, static_cast<uint8_t>(stored[i]));  // Latin-1
      ++i;
    }
  }
  return out;
}

std::string FromUtf8(std::string_view utf8, TCodePage cp, size_t widthBytes, size_t* replaced) {
  if (replaced != nullptr) *replaced = 0;
  const auto page = SharedPage(cp);
  // Without a byte table, text is only cut to whole characters and nothing is counted as replaced.
  if (!page) return std::string(CutUtf8(utf8, widthBytes));
  std::string out;
  // Each character stores one byte, so the loop stops when the field is full. With width 4,
  // "Ж€😀abc" in Cp866 stores Ж, '?', '?', 'a' and counts 2.
  for (size_t i = 0; i < utf8.size() && out.size() < widthBytes;) {
    const auto next = textcode::NextUtf8(utf8, i);
    // A byte that starts no valid sequence is taken as the replacement sign and skipped alone.
    const char32_t c = next ? next->Code : textcode::kReplacement;
    i += next ? next->Bytes : 1;
    const auto byte = textcode::ByteOf(c, *page);
    if (!byte && replaced != nullptr) ++*replaced;
    out += byte.value_or(kUnwritable);
  }
  return out;
}

}  // namespace millcalc::dbf
