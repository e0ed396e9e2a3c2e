#include "programfile.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "loader.h"

namespace cncctl {

namespace {

// Bytes read per piece: small beside the lines, large enough that the
// calls between pieces cost nothing.
constexpr std::size_t kPieceBytes = 64u << 10;

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Where the complete lines of `buffer` end: just past its last line end. A
// CR as the very last byte may be the first half of a CR LF still to come,
// so it waits for the next piece unless the file has ended.
std::size_t CompleteLinesEnd(std::string_view buffer, bool atEnd) {
  if (atEnd) return buffer.size();
  std::size_t p = buffer.find_last_of("\r\n");
  if (p == std::string_view::npos) return 0;
  if (buffer[p] == '\r' && p + 1 == buffer.size()) {
    if (p == 0) return 0;
    const std::size_t before = buffer.find_last_of("\r\n", p - 1);
    return before == std::string_view::npos ? 0 : before + 1;
  }
  return p + 1;
}

}  // namespace

TProgramRead ReadProgramLines(const std::string& path, uint64_t maxBytes,
                              const std::function<void(uint64_t doneBytes, uint64_t sizeBytes)>& progress) {
  TProgramRead r;
  const TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) return r;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return r;
  r.SizeBytes = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (r.SizeBytes > maxBytes) {
    r.Status = TProgramRead::TStatus::TooLarge;
    return r;
  }
  try {
    // A generous guess from the typical line length saves the regrowth that
    // would move every line; capacity never written costs no memory.
    r.Lines.reserve(static_cast<std::size_t>(r.SizeBytes / 16 + 1));
    std::string buffer;  // the open line of the last piece, then the new piece
    uint64_t doneBytes = 0;
    for (;;) {
      const std::size_t carried = buffer.size();
      buffer.resize(carried + kPieceBytes);
      ssize_t n = 0;
      do {
        n = ::read(fd.Get(), buffer.data() + carried, kPieceBytes);
      } while (n < 0 && errno == EINTR);
      if (n < 0) {
        r.Lines.clear();
        return r;
      }
      buffer.resize(carried + static_cast<std::size_t>(n));
      doneBytes += static_cast<uint64_t>(n);
      if (doneBytes > maxBytes) {
        // A file that grows while it is read, or one without a size.
        r.Lines = {};
        r.SizeBytes = doneBytes;
        r.Status = TProgramRead::TStatus::TooLarge;
        return r;
      }
      const bool atEnd = n == 0;
      const std::size_t end = CompleteLinesEnd(buffer, atEnd);
      AppendProgramLines(std::string_view(buffer).substr(0, end), r.Lines);
      buffer.erase(0, end);
      if (progress) progress(doneBytes, std::max(r.SizeBytes, doneBytes));
      if (atEnd) break;
    }
    r.SizeBytes = std::max(r.SizeBytes, doneBytes);
  } catch (const std::bad_alloc&) {
    r.Lines = {};
    r.Status = TProgramRead::TStatus::TooLarge;
    return r;
  }
  r.Status = TProgramRead::TStatus::Ok;
  return r;
}

}  // namespace cncctl
