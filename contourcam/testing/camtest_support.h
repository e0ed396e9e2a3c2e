// What the editor's plain tests share: the golden files and a parameter set.
#pragma once

#include "camparams.h"
#include "cncglobals.h"
#include "numtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace cam::testing {

// The stamp of every golden program's first line.
inline constexpr numtext::TStamp kStamp{2026, 12, 13, 21, 5, 9};

// The interpreter in the editor's profile from a fresh state, in the
// locale the test main took from the environment (the Russian run has a
// decimal comma).
class TCamFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    cnc::ResetCoreGlobals();
    cnc::CoreProfile = cnc::cpCamEditor;
  }
  void TearDown() override { cnc::ResetCoreGlobals(); }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Golden(const std::string& name) {
  return ReadFile(std::string(CNC_SOURCE_DIR) + "/contourcam/testdata/" + name);
}

// Compares line by line first, so that a mismatch names its line, then whole.
inline void ExpectGolden(const std::string& actual, const std::string& name) {
  const std::string expected = Golden(name);
  ASSERT_FALSE(expected.empty()) << name;
  const auto want = SplitTextLines(expected);
  const auto got = SplitTextLines(actual);
  for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    ASSERT_EQ(got[i], want[i]) << name << " line " << i + 1;
  }
  EXPECT_EQ(actual, expected) << name;
}

// A 3 mm cutter at 6000 rpm, feeds 300 and 60, lifts 15 and 3, and the
// given start height, depth per pass and depth.
inline TParamTexts Texts(const char* start = "0", const char* perPass = "1", const char* depth = "-3") {
  TParamTexts t = InitialParamTexts();
  t[kDiameter] = "3";
  t[kRpm] = "6000";
  t[kHorizontalFeed] = "300";
  t[kVerticalFeed] = "60";
  t[kStartHeight] = start;
  t[kDepthPerPass] = perPass;
  t[kCutDepth] = depth;
  t[kRapidLift] = "15";
  t[kSlowLift] = "3";
  return t;
}

}  // namespace cam::testing
