#include "savefile.h"

#include <QSaveFile>

namespace qtc {

std::optional<QString> SaveFileAtomically(const QString& path, const QByteArray& data) {
  QSaveFile file(path);
  // Writing in place when no temporary file can be made would lose the
  // guarantee, so that case fails instead.
  file.setDirectWriteFallback(false);
  // Unbuffered, so that a short write (disk full, file too large) shows in
  // the count returned: the buffered layer reports the whole block written
  // and drops the rest, and the commit would then install a truncated file.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
  qint64 writtenBytes = 0;
  while (writtenBytes < data.size()) {
    // A short write sets no error; the next write meets the cause and says it.
    const qint64 n = file.write(data.constData() + writtenBytes, data.size() - writtenBytes);
    if (n <= 0) {
      const QString reason = file.errorString();
      file.cancelWriting();
      return reason;
    }
    writtenBytes += n;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace qtc
