// Tests that a long piece of work on the GUI thread (a load, the run's parse
// pass) lets the window's events run. The pacer lets them run after a time,
// not after a number of lines, so a program of a fixed size proves nothing
// on a quick machine, which gets through it before the pacer comes due:
// the work grows instead until it has let the events run as often as the
// test looks for, and what the test checks is that attempt's.
//
// Standard C++ and POSIX only: GoogleTest and Qt Test files both use it.
#pragma once

#include <chrono>
#include <cstddef>

#include <time.h>

namespace cncctl::testing {

// The processor time this thread has used: what the work itself spends
// between two event passes, whatever else the machine runs meanwhile.
inline std::chrono::nanoseconds ThreadCpuTime() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// Calls attempt(lines) with lines doubling from first until it returns
// true (the work let the events run) or lines would pass most: the bound
// keeps a machine where the pacer never comes due from growing the work
// without end. Returns the lines of the attempt that returned true, or 0.
template <class Attempt>
std::size_t GrowUntilTheEventsRan(std::size_t first, std::size_t most, Attempt&& attempt) {
  for (std::size_t lines = first; lines <= most; lines *= 2) {
    if (attempt(lines)) return lines;
  }
  return 0;
}

}  // namespace cncctl::testing
