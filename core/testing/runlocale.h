// The locale a test run claims and the decimal separator that locale has.
// A run under a Russian locale checks code that meets a decimal comma; when
// the locale is not installed, a main never switched to it, or a test left
// the C locale behind, the run would silently repeat the C-locale one. So
// both mains (GoogleTest's and the Qt Test one) fail a run whose separator
// is not its claimed locale's, before the tests and after them: every run,
// whatever part of an executable's tests it runs.
//
// Standard C++ only.
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cnc::testing {

// What the run claims through LC_ALL, as ctest sets it for each run.
inline const char* ClaimedLocale() {
  const char* all = std::getenv("LC_ALL");
  return all ? all : "";
}

// The decimal separator of the claimed locale: "," for a Russian one, "."
// for C or POSIX, nullptr for a locale this check does not know (a run by
// hand without LC_ALL), which any separator passes.
inline const char* ClaimedDecimalPoint() {
  const char* claimed = ClaimedLocale();
  if (std::strncmp(claimed, "ru_RU", 5) == 0) return ",";
  if (std::strcmp(claimed, "C") == 0 || std::strncmp(claimed, "C.", 2) == 0 || std::strcmp(claimed, "POSIX") == 0)
    return ".";
  return nullptr;
}

// Whether a separator `what` uses (the C library's, Qt's) is the claimed
// locale's; says what differs on the error output when it is not.
inline bool IsTheClaimedSeparator(const char* separator, const char* what, const char* when) {
  const char* expected = ClaimedDecimalPoint();
  if (!expected || std::strcmp(separator, expected) == 0) return true;
  std::fprintf(stderr, "LC_ALL=%s has the decimal separator \"%s\", but %s %s is \"%s\"\n", ClaimedLocale(),
               expected, when, what, separator);
  return false;
}

// The same for the C library's separator, which code that reads or writes
// numbers through the C library meets.
inline bool CHasTheClaimedSeparator(const char* when) {
  return IsTheClaimedSeparator(std::localeconv()->decimal_point, "the C library's", when);
}

}  // namespace cnc::testing
