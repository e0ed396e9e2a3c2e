// When a long piece of work on the GUI thread (a load, the run's parse
// pass) should let the window's events run: every kPaceMs at least, well
// under the 200 ms at which a window is felt to hang. The clock is looked
// at only every kPaceLines lines, which costs nothing beside the work.
//
// Standard C++ only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace cncctl {

inline constexpr int64_t kPaceMs = 40;
inline constexpr std::size_t kPaceLines = 256;

class TPacer {
 public:
  TPacer() : last_(Clock::now()) {}
  // Whether the events are due; line is the index of the work's line.
  bool DueAt(std::size_t line) const { return line % kPaceLines == 0 && Due(); }
  bool Due() const { return Clock::now() - last_ >= std::chrono::milliseconds(kPaceMs); }
  // The events have run.
  void Done() { last_ = Clock::now(); }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point last_;
};

}  // namespace cncctl
