// An exclusive advisory lock on a file that its writers replace by rename
// (write a temporary file, rename it over the old one). Every program that
// changes the table takes it around its read, change and write, so two
// windows, in one process or two, never write over each other's rows.
//
// The lock sits on the file itself: a writer that waited while another
// renamed a new file into place finds its lock on the old, unlinked file,
// lets go and locks the new one. So nothing but the table lies in the
// folder. Readers take no lock: a rename never shows half a file.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace millcalc {

class TFileLock {
 public:
  // Locks the file now at `path`, waiting up to `wait` for another holder
  // to finish. nullopt with *error set when the file cannot be opened or the
  // wait runs out.
  static std::optional<TFileLock> Acquire(const std::string& path, std::chrono::milliseconds wait,
                                          std::string* error);

  TFileLock(TFileLock&& other) noexcept;
  TFileLock& operator=(TFileLock&& other) noexcept;
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  ~TFileLock();

 private:
  explicit TFileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace millcalc
