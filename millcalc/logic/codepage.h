// Text in a dBase table is stored in the code page its header declares (the
// language driver byte at offset 29). A table this program made declares
// none and holds UTF-8; tables made by DOS and Windows tools on Russian
// machines declare Windows-1251 or DOS 866, one byte per letter. The window
// works in UTF-8, so every text crosses here on its way in and out, and a
// table never gets a second encoding mixed into its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace millcalc::dbf {

enum class TCodePage {
  Utf8,    // no code page declared: this program's own tables
  Cp1251,  // Windows Cyrillic
  Cp866,   // DOS Cyrillic
  Other,   // declared, but not one we can write: the table stays read-only
};

TCodePage CodePageOf(uint8_t languageDriver);
// The code page's name as an operator knows it ("Windows-1252", "DOS 437"),
// or the byte itself in hexadecimal when it is none of the common ones.
std::string CodePageName(uint8_t languageDriver);

// Stored bytes to UTF-8. A byte the code page leaves undefined becomes
// U+FFFD. `Other` shows UTF-8 as it is and any other byte as Latin-1, which
// is what the Western code pages hold in their upper half: enough to read
// the table, which is never written back.
std::string ToUtf8(std::string_view stored, TCodePage cp);

// UTF-8 to the bytes stored in a field of `widthBytes`, cut between whole
// characters. A character the code page has no byte for is stored as '?'
// (`replaced` then counts it).
std::string FromUtf8(std::string_view utf8, TCodePage cp, size_t widthBytes, size_t* replaced = nullptr);

}  // namespace millcalc::dbf
