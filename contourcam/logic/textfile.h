// The editor's files as another tool left them. A program or cam.par may
// come from a Windows or DOS machine in Windows-1251, DOS 866 or UTF-16;
// the editor works in UTF-8, so a file is read into UTF-8 lines and written
// back in its own encoding and line ends, every line no one edited with the
// very bytes it had. A file never gets a second encoding mixed into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cam {

enum class TTextEncoding { Utf8, Cp1251, Cp866, Utf16Le, Utf16Be };

// How a file is written back.
struct TTextFile {
  TTextEncoding Encoding = TTextEncoding::Utf8;
  bool Bom = false;            // the file began with a byte-order mark
  std::string LineEnd = "\n";  // as the file's first line ended
  // Each line's bytes in the file, by its UTF-8 text: a line no one edited
  // goes back as it was, even where its encoding held bytes UTF-8 cannot
  // show (Windows-1251's undefined 0x98, half a UTF-16 surrogate pair).
  std::unordered_map<std::string, std::string> StoredLines;
};

struct TDecodedFile {
  TTextFile File;
  std::vector<std::string> Lines;  // UTF-8; LF, CR LF and CR all end a line
};

// The encoding is judged from the bytes: a byte-order mark; else UTF-16 by
// the zero bytes of its Latin letters; else UTF-8 when every byte belongs
// to a well-formed character (plain ASCII does); else the Cyrillic code
// page under which more bytes read as Russian letters (Windows-1251 on a
// tie).
TDecodedFile DecodeTextFile(std::string_view bytes);

// Anything but UTF-8: the operator is told, as the file is shown converted.
bool IsForeign(const TTextFile& file);
// The encoding as an operator knows it: "Windows-1251", "DOS 866", "UTF-16".
const char* EncodingName(TTextEncoding encoding);

// True when `text` can be written in the file's encoding.
bool CanWrite(const TTextFile& file, std::string_view text);

struct TEncodedFile {
  std::string Bytes;
  // 1-based numbers of the lines the encoding has no bytes for; Bytes is
  // empty then.
  std::vector<int32_t> Unwritable;
};
// The lines in the file's encoding, each ended by its line end.
TEncodedFile EncodeTextFile(const std::vector<std::string>& lines, const TTextFile& file);

}  // namespace cam
