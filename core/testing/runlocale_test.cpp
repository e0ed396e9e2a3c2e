// Linked into every test executable that also runs under a Russian locale.
// Without it, a main that never switched locale (or a Russian locale not
// installed) would make that run silently repeat the C-locale one.
#include <gtest/gtest.h>

#include <clocale>

#include "runlocale.h"

namespace runlocale_test {

TEST(RunLocale, DecimalSeparatorIsTheClaimedLocales) {
  const char* claimed = cnc::testing::ClaimedLocale();
  const char* expected = cnc::testing::ClaimedDecimalPoint(claimed);
  if (!expected) GTEST_SKIP() << "LC_ALL names no locale this check knows: \"" << claimed << "\"";
  EXPECT_STREQ(std::localeconv()->decimal_point, expected) << "LC_ALL=" << claimed;
}

}  // namespace runlocale_test
