// The help text file as the operator keeps it: UTF-8, or Windows-1251 from
// an older editor, with LF or CR LF line ends. It is read whole into the
// Help tab and written back only when the operator edited it, in the
// encoding and with the line ends it was read in, so a file that no one
// touched is never rewritten and an edited one still opens in the
// operator's own editor.
//
// Standard C++ only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cncctl {

enum class TTextEncoding { Utf8, Windows1251 };

// How a help file was read: its text as UTF-8 with LF line ends, and what
// it is written back as.
struct THelpText {
  std::string Utf8;
  TTextEncoding Encoding = TTextEncoding::Utf8;
  bool CrLf = false;  // the file's first line end was CR LF
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Windows-1251 to UTF-8. Every byte has a character (0x98, which the code
// page leaves out, becomes U+0098), so text read this way is written back
// byte for byte.
std::string Windows1251ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1251; nullopt when a character has no place in it.
std::optional<std::string> Utf8ToWindows1251(std::string_view utf8);

// A file that is not valid UTF-8 is read as Windows-1251.
THelpText DecodeHelpText(std::string_view bytes);
// The bytes of an edited text (UTF-8, LF line ends) in the form it was read
// in. A character the old code page cannot hold makes the file UTF-8, which
// loses nothing.
std::string EncodeHelpText(std::string_view utf8, const THelpText& readAs);

}  // namespace cncctl
