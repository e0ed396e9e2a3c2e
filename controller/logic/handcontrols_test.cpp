// The Z-zero sensor's contact from the status byte: any input line away
// from its idle level counts; the byte's unused bit is no input.

#include <gtest/gtest.h>

#include "handcontrols.h"

namespace cncctl {
namespace {

TEST(ZSensorContact, AnyInputLineButNotTheUnusedBit) {
  constexpr uint8_t kIdle = 0xF7;  // every input active low, the unused bit 3 clear
  struct Case {
    const char* name;
    uint8_t inputs;
    bool contact;
  } cases[] = {
      {"all idle", kIdle, false},
      {"stop button and sensor (bit 2)", 0xF3, true},
      {"left end switch (bit 7)", 0x77, true},
      {"top (bit 0)", 0xF6, true},
      {"only the unused bit 3 set", 0xFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZSensorContact(c.inputs, kIdle), c.contact);
  }
}

}  // namespace
}  // namespace cncctl
