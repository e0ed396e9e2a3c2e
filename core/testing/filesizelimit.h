// A write that fails whoever runs the test, root included: the process's
// file-size limit (ulimit -f) lowered for the life of the object, with
// SIGXFSZ ignored as the programs ignore it, so that a write beyond the
// limit fails with EFBIG instead of ending the process. Root passes a
// folder's or a file's permissions, but not this limit.
//
// Contract: the limit and the signal's action are process-wide; a test
// makes one on its own thread while no other thread writes files, and the
// destructor puts both back.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace cnc::testing {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedAction_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedAction_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedAction_)(int) = SIG_DFL;
};

}  // namespace cnc::testing
