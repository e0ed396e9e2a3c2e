// The alarm's input comparison and the roll-back's move table.
#include "status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace cncctl {
namespace {

using TBoxes = std::array<bool, 7>;

// Idle byte of the shipped machine (every input normally open): all ones but
// bit 3; and of one with normally closed left and top switches.
constexpr uint8_t kIdleOpen = 0xF7;
constexpr uint8_t kIdleMixed = 0xF7 & ~0x80 & ~0x01;

TEST(AlarmInputs, OnlyTheSwitchBitsThatLeftTheirIdleLevelCount) {
  struct TCase {
    std::string name;
    uint8_t inputs, idle;
    TBoxes boxes;
  };
  const TCase cases[] = {
      {"idle", kIdleOpen, kIdleOpen, {}},
      {"left", 0x77, kIdleOpen, {true, false, false, false, false, false, false}},
      {"top is bit 0, bottom bit 1", 0xF6, kIdleOpen, {false, false, false, false, true, false, false}},
      {"bottom", 0xF5, kIdleOpen, {false, false, false, false, false, true, false}},
      {"stop button", 0xF3, kIdleOpen, {false, false, false, false, false, false, true}},
      {"left and top", 0x76, kIdleOpen, {true, false, false, false, true, false, false}},
      // The idle byte clears bit 3 whatever the board reads there.
      {"bit 3 high", 0xFF, kIdleOpen, {}},
      {"bit 3 low", 0xF7, 0xFF, {}},
      // Normally closed switches trigger by going high.
      {"closed left triggered", static_cast<uint8_t>(kIdleMixed | 0x80), kIdleMixed,
       {true, false, false, false, false, false, false}},
      {"closed ones idle", kIdleMixed, kIdleMixed, {}},
      {"every input", 0x08, kIdleOpen, {true, true, true, true, true, true, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlarmBoxes(c.inputs, c.idle), c.boxes);
    EXPECT_EQ(TriggeredInputs(c.inputs, c.idle) != 0, c.boxes != TBoxes{});
  }
}

TEST(RollBack, TheFirstTickedSwitchGivesTheMoveAndTheLimit) {
  struct TCase {
    std::string name;
    TBoxes ticked;
    std::optional<TRollBackMove> move;
  };
  const TCase cases[] = {
      {"left", {true, false, false, false, false, false, false}, TRollBackMove{1, 400, 2}},
      {"right", {false, true, false, false, false, false, false}, TRollBackMove{1, -400, 1}},
      {"near", {false, false, true, false, false, false, false}, TRollBackMove{2, 400, 2}},
      {"far", {false, false, false, true, false, false, false}, TRollBackMove{2, -400, 1}},
      {"top", {false, false, false, false, true, false, false}, TRollBackMove{3, -400, 1}},
      {"bottom", {false, false, false, false, false, true, false}, TRollBackMove{3, 400, 2}},
      {"left and top: X only", {true, false, false, false, true, false, false}, TRollBackMove{1, 400, 2}},
      {"far and bottom: Y only", {false, false, false, true, false, true, true}, TRollBackMove{2, -400, 1}},
      {"stop button alone", {false, false, false, false, false, false, true}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RollBackMoveOf(c.ticked, 400), c.move);
  }
}

TEST(RollBack, ParametersComeFromXForEveryAxis) {
  cnc::TUst ust;
  ust.MinStepPeriod = cnc::MakePosI(100, 300, 1000);
  ust.RampTicks = cnc::MakePosI(1500, 2500, 3500);
  const struct {
    double stepsPerMmX;
    int32_t steps;
  } cases[] = {{400.0, 400}, {400.5, 400}, {401.5, 402}, {80.0, 80}};
  for (const auto& c : cases) {
    ust.StepsPerMm = cnc::MakePos(c.stepsPerMmX, 1000, 2000);
    const TRollBackParams p = RollBackParams(ust);
    EXPECT_EQ(p.PeriodHalfUs, 1600);
    EXPECT_EQ(p.RampHalfUs, 1500);
    EXPECT_EQ(p.Steps, c.steps) << c.stepsPerMmX;
  }
  // The wait covers both the move's time and the link; a huge move does
  // not overflow the bound.
  EXPECT_EQ(RollBackBoundMs({1600, 1500, 400}), 2 * 320 + 1000);
  EXPECT_GT(RollBackBoundMs({65535 * 16, 0, 2000000000}), 0);
}

}  // namespace
}  // namespace cncctl
