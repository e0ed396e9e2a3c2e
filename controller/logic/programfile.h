// Reading a program file into its lines a piece at a time: the file's bytes
// are never held whole next to the lines made of them, a file larger than
// the controller can hold is refused before it is read, and the caller is
// called between pieces to show progress and keep the window alive.
//
// Standard C++ only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cncctl {

// The largest program file the controller takes (bytes): its lines, and at
// the run one interpreted block per line, must fit in memory beside the
// window. Ten million typical lines are about 300 MB.
inline constexpr uint64_t kMaxProgramBytes = 512ull * 1024 * 1024;

struct TProgramRead {
  enum class TStatus { Ok, Unreadable, TooLarge };
  TStatus Status = TStatus::Unreadable;
  std::vector<std::string> Lines;  // as SplitProgramLines gives them
  uint64_t SizeBytes = 0;          // the file's size, also when refused
};

// Reads the file at `path` (a local file name) into lines. `progress` (may
// be empty) gets the bytes read so far and the file's size after each
// piece. A file over maxBytes is refused unread; so is one that outgrows it
// while being read, and one whose lines do not fit in memory.
TProgramRead ReadProgramLines(const std::string& path, uint64_t maxBytes,
                              const std::function<void(uint64_t doneBytes, uint64_t sizeBytes)>& progress);

}  // namespace cncctl
