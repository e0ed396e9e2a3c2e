#include "atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <fcntl.h>
#include <climits>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace cnc {

std::optional<std::string> ReadWholeFile(const std::string& fileName) {
  // Plain read(2), so that a folder or a read error mid-way reports failure
  // instead of passing for an empty or short file.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  // Sized once from the file, so a large program is not copied while the
  // text grows; files without a size (/proc) simply grow as they are read.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

std::string SaveFailureReason(int err) {
  // The causes an operator meets and can act on; the system's own texts
  // follow the locale, which is English in the C locale.
  switch (err) {
    case ENOSPC: return "на диске не осталось свободного места";
    case EDQUOT: return "превышена дисковая квота";
    case EFBIG: return "файл больше допустимого размера";
    case EACCES:
    case EPERM: return "нет прав на запись";
    case EROFS: return "диск доступен только для чтения";
    case ENOENT: return "папка не найдена";
    case ENOTDIR: return "в пути к файлу вместо папки стоит файл";
    case EISDIR: return "на месте файла стоит папка";
    case ENAMETOOLONG: return "слишком длинное имя файла";
    case ELOOP: return "символические ссылки в пути замкнуты в круг";
    case EIO: return "ошибка ввода-вывода на диске";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case EBUSY:
    case ETXTBSY: return "файл занят";
    case EEXIST: return "не удалось подобрать имя для временного файла";
    default: return "системная ошибка " + std::to_string(err);
  }
}

std::string SaveErrorText(const std::string& fileName, int err) {
  return "Не удалось записать " + fileName + ": " + SaveFailureReason(err) + ".";
}

namespace {
void SetError(std::string* error, const std::string& fileName, int err) {
  if (error) *error = SaveErrorText(fileName, err);
}

// Creates a new, empty file beside `fileName` and returns its descriptor, or
// -1 with errno set. Mode 0666 lets the kernel apply the umask, as for any
// ordinary user file, without touching the process-wide umask (another
// thread may be creating files meanwhile).
int CreateTemporaryBeside(const std::string& fileName, std::string& tmpName) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    tmpName = fileName + ".tmp-";
    for (int i = 0; i < 8; ++i) tmpName += kChars[pick(rng)];
    const int fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The rename lives in the folder's own entries: until the folder reaches
// the disk, a power cut may bring back the old entry or none at all. A
// file system that cannot sync a folder (EINVAL) already orders this itself.
void SyncFolderOf(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] const int syncResult = ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool WriteFileAtomically(const std::string& givenName, const std::string& content, std::string* error) {
  // A link is followed, so the file it names is replaced and the link stays.
  std::string fileName = givenName;
  struct stat linkSt {};
  if (::lstat(givenName.c_str(), &linkSt) == 0 && S_ISLNK(linkSt.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(givenName.c_str(), resolved) != nullptr) fileName = resolved;
  }
  // An existing file keeps its mode and owner, and a file the user may not
  // write is refused as a direct write would refuse it: the rename would
  // otherwise replace it, since only the folder's rights count for that.
  struct stat oldSt {};
  const bool exists = ::stat(fileName.c_str(), &oldSt) == 0;
  if (exists && ::access(fileName.c_str(), W_OK) != 0) {
    SetError(error, givenName, errno);
    return false;
  }
  // The temporary file sits beside the target so that rename() replaces it in
  // one step on the same file system.
  std::string tmpName;
  const int fd = CreateTemporaryBeside(fileName, tmpName);
  if (fd < 0) {
    SetError(error, givenName, errno);
    return false;
  }
  if (exists) {
    // Only root may give a file away; for anyone else this fails harmlessly.
    [[maybe_unused]] const int chownResult = ::fchown(fd, oldSt.st_uid, oldSt.st_gid);
    if (::fchmod(fd, oldSt.st_mode & 07777) != 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(tmpName.c_str());
      SetError(error, givenName, err);
      return false;
    }
  }
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(tmpName.c_str());
      SetError(error, givenName, err);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The descriptor is closed whatever fsync says; either failure means the
  // data may not be on disk, so the old file stays.
  const int syncErr = ::fsync(fd) != 0 ? errno : 0;
  const int closeErr = ::close(fd) != 0 ? errno : 0;
  if (syncErr != 0 || closeErr != 0) {
    ::unlink(tmpName.c_str());
    SetError(error, givenName, syncErr != 0 ? syncErr : closeErr);
    return false;
  }
  if (std::rename(tmpName.c_str(), fileName.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpName.c_str());
    SetError(error, givenName, err);
    return false;
  }
  SyncFolderOf(fileName);
  return true;
}

}  // namespace cnc
