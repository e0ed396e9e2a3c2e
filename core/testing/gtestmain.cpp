// The main of every GoogleTest executable. Before any test runs it takes the
// locale from the environment, as a Qt program does when it makes its
// application object: the code under test then meets the user's decimal
// separator as it does in the programs, and the Russian run of an
// executable (ctest sets LC_ALL) really has a comma, not the C library's
// start-up point.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
