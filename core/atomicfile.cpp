#include "atomicfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace cnc {

std::optional<std::string> ReadWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buf).str();
}

namespace {
void SetError(std::string* error, const std::string& what, const std::string& fileName, int err) {
  if (error) *error = what + " " + fileName + ": " + std::strerror(err);
}
}  // namespace

bool WriteFileAtomically(const std::string& fileName, const std::string& content, std::string* error) {
  // The temporary file sits beside the target so that rename() replaces it in
  // one step on the same file system.
  std::string tmpl = fileName + ".tmp-XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    SetError(error, "Cannot create a temporary file for", fileName, errno);
    return false;
  }
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(tmpl.c_str());
      SetError(error, "Cannot write", fileName, err);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // mkstemp creates the file 0600; saved programs and tables are ordinary
  // user files, so give them the usual permissions the umask allows.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    SetError(error, "Cannot write", fileName, err);
    return false;
  }
  if (std::rename(tmpl.c_str(), fileName.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    SetError(error, "Cannot replace", fileName, err);
    return false;
  }
  return true;
}

}  // namespace cnc
