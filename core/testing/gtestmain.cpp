// The main of every GoogleTest executable. Before any test runs it takes the
// locale from the environment, as a Qt program does when it makes its
// application object: the code under test then meets the user's decimal
// separator as it does in the programs, and the Russian run of an
// executable (ctest sets LC_ALL) really has a comma, not the C library's
// start-up point. A run whose separator is not its claimed locale's, before
// the tests or after them, fails (runlocale.h).
#include <gtest/gtest.h>

#include <clocale>

#include "runlocale.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  if (!cnc::testing::CHasTheClaimedSeparator("before the tests")) return 1;
  const int failed = RUN_ALL_TESTS();
  if (!cnc::testing::CHasTheClaimedSeparator("after the tests")) return 1;
  return failed;
}
