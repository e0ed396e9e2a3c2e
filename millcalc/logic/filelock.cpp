#include "filelock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace millcalc {
namespace {

// Between tries while another writer holds the lock: a writer of a small
// table holds it for a few milliseconds.
constexpr std::chrono::milliseconds kRetryPause{5};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::optional<TFileLock> TFileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                                            std::string* error) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (error) *error = std::strerror(errno);
      return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Locked; but if the file was replaced meanwhile, the lock guards a
      // file no one reads any more: lock the new one instead.
      struct stat locked {};
      struct stat current {};
      if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &current) == 0 && SameFile(locked, current))
        return TFileLock(fd);
      ::close(fd);
      continue;
    }
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK && err != EINTR) {
      if (error) *error = std::strerror(err);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      if (error) *error = std::strerror(EWOULDBLOCK);
      return std::nullopt;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

TFileLock::TFileLock(TFileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TFileLock& TFileLock::operator=(TFileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Closing the descriptor lets go of the lock.
TFileLock::~TFileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace millcalc
