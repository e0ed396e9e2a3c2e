// The locale a test run claims and the decimal separator that locale has.
// A run under a Russian locale checks code that meets a decimal comma; when
// the locale is not installed, or a main never switched to it, or a test
// left the C locale behind, the run silently repeats the C-locale one. Both
// mains (GoogleTest's check and the Qt Test main) compare with this.
//
// Standard C++ only.
#pragma once

#include <cstdlib>
#include <cstring>

namespace cnc::testing {

// What the run claims through LC_ALL, as ctest sets it for each run.
inline const char* ClaimedLocale() {
  const char* all = std::getenv("LC_ALL");
  return all ? all : "";
}

// The decimal separator of the claimed locale: "," for a Russian one, "."
// for C or POSIX, nullptr for a locale this check does not know.
inline const char* ClaimedDecimalPoint(const char* claimed) {
  if (std::strncmp(claimed, "ru_RU", 5) == 0) return ",";
  if (std::strcmp(claimed, "C") == 0 || std::strncmp(claimed, "C.", 2) == 0 || std::strcmp(claimed, "POSIX") == 0)
    return ".";
  return nullptr;
}

}  // namespace cnc::testing
