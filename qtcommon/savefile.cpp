#include "savefile.h"

#include "atomicfile.h"

#include <QFile>

#include <string>

namespace qtc {

// The core's save, so that every program keeps the same guarantees (the
// data on disk before the rename, the folder synced after it, mode and
// owner kept, links followed) and words a failure the same way.
std::optional<QString> SaveFileAtomically(const QString& path, const QByteArray& data) {
  std::string error;
  if (cnc::WriteFileAtomically(QFile::encodeName(path).toStdString(), data.toStdString(), &error)) {
    return std::nullopt;
  }
  return QFile::decodeName(error.c_str());
}

}  // namespace qtc
