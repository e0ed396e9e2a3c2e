// Saving a user's file whole or not at all: the data goes to a temporary
// file in the same folder, which is renamed over the old file only once it
// is complete, so a crash or a full disk never leaves half a file behind.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qtc {

// Replaces the file at `path` with `data`. Returns nullopt on success, or
// the operator's message (cnc::SaveErrorText: the file and, in Russian, why
// it was not written); the old file, if any, is then left as it was.
std::optional<QString> SaveFileAtomically(const QString& path, const QByteArray& data);

}  // namespace qtc
