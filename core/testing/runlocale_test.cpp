// Linked into every test executable that also runs under a Russian locale.
// Without it, a main that never switched locale (or a Russian locale not
// installed) would make that run silently repeat the C-locale one.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace runlocale_test {

// What the run claims through LC_ALL, as ctest sets it for each run.
const char* ClaimedLocale() {
  const char* all = std::getenv("LC_ALL");
  return all ? all : "";
}

TEST(RunLocale, DecimalSeparatorIsTheClaimedLocales) {
  const char* claimed = ClaimedLocale();
  const char* expected = nullptr;
  if (std::strncmp(claimed, "ru_RU", 5) == 0) expected = ",";
  else if (std::strcmp(claimed, "C") == 0 || std::strncmp(claimed, "C.", 2) == 0 || std::strcmp(claimed, "POSIX") == 0)
    expected = ".";
  if (!expected) GTEST_SKIP() << "LC_ALL names no locale this check knows: \"" << claimed << "\"";
  EXPECT_STREQ(std::localeconv()->decimal_point, expected) << "LC_ALL=" << claimed;
}

}  // namespace runlocale_test
