#include "savefile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qtc {

namespace {

// The rename lives in the folder's own entries: until the folder reaches
// the disk, a power cut may bring back the old entry or none at all. A file
// system that cannot sync a folder (EINVAL) already orders this itself.
void SyncFolderOf(const QString& path) {
  const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] const int syncResult = ::fsync(fd);
  ::close(fd);
}

}  // namespace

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
  // The data reaches the disk before the rename, so a power cut leaves the
  // old file or the new one, never an empty one. The commit's own sync
  // ignores errors; this one does not.
  if (::fsync(file.handle()) != 0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString();
  SyncFolderOf(path);
  return std::nullopt;
}

}  // namespace qtc
