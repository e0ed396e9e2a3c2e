#include "savefile.h"

#include <QSaveFile>

namespace qtc {

std::optional<QString> SaveFileAtomically(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  // Writing in place when no temporary file can be made would lose the
  // guarantee, so that case fails instead.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(data) != data.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace qtc
