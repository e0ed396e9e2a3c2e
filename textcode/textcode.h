// Text in the encodings that files on Russian machines come in, to and from
// UTF-8, which every program works in: the single-byte Cyrillic code pages
// (Windows-1251, DOS 866, one byte per letter) and UTF-16. Every conversion
// that can fail says so instead of guessing, so that a caller can keep a
// file's bytes rather than write back a second encoding into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace textcode {

enum class TCodePage {
  Cp1251,  // Windows Cyrillic
  Cp866,   // DOS Cyrillic
};

inline constexpr char32_t kReplacement = 0xFFFD;

// One UTF-8 character: its code point and its length in bytes.
struct TUtf8Char {
  char32_t Code = 0;
  size_t Bytes = 0;
};
// The character starting at `at`, or nullopt for bytes that are no
// well-formed UTF-8 (overlong forms and surrogates included).
std::optional<TUtf8Char> NextUtf8(std::string_view s, size_t at);
void AppendUtf8(std::string& out, char32_t c);
// Every byte belongs to a well-formed UTF-8 character (plain ASCII is).
bool IsUtf8(std::string_view s);

// The character a byte stands for in the code page; 0 for the one byte
// Windows-1251 leaves undefined (0x98).
char32_t CharOf(uint8_t byte, TCodePage cp);
// The code page's byte for a character, or nullopt when it has none.
std::optional<char> ByteOf(char32_t c, TCodePage cp);
// Stored bytes to UTF-8; an undefined byte becomes U+FFFD.
std::string ToUtf8(std::string_view stored, TCodePage cp);
// UTF-8 to the code page; nullopt when a character has no byte there (or
// the text is no well-formed UTF-8).
std::optional<std::string> FromUtf8(std::string_view utf8, TCodePage cp);

// UTF-16 code units (two bytes each, in the byte order given) to UTF-8, or
// nullopt for an odd count of bytes or a surrogate without its pair.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// UTF-8 to UTF-16 bytes; nullopt when the text is no well-formed UTF-8.
std::optional<std::string> Utf8ToUtf16(std::string_view utf8, bool bigEndian);

}  // namespace textcode
