// Saving a user's file whole or not at all.
#pragma once

#include <optional>
#include <string>

namespace cnc {

// Reads a whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& fileName);

// Writes `content` to a temporary file in the folder of `fileName`, flushes it
// to disk and renames it over `fileName`. On any failure the old file is left
// as it was, the temporary file is removed, and *error (when given) is the
// operator's message: SaveErrorText of `fileName` and the failure's errno.
// An existing file keeps its permissions and owner, a file the caller may
// not write is refused, and a symbolic link is followed.
bool WriteFileAtomically(const std::string& fileName, const std::string& content,
                         std::string* error = nullptr);

// The one wording of a failed save in every program: "Не удалось записать
// <file>: <reason>." with the reason in Russian whatever the locale, so
// that no English text of the system reaches the operator.
std::string SaveErrorText(const std::string& fileName, int err);
// The reason alone, lower case ("на диске не осталось свободного места").
std::string SaveFailureReason(int err);

}  // namespace cnc
