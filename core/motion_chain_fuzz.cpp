// libFuzzer target: the fuzzer's bytes choose a machine and a program (the
// same generators as the seeded random-program test: random moves, or one
// in three a straight line in pieces or a zigzag at a slow side axis with
// play), which runs through the core's real chain into the simulated board
// and again in demonstration mode; any broken invariant (motion_chain.h) is
// a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "motion_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cnc::testing::TByteChoices choices(data, size);
  const bool shape = choices.Next(3) == 0;
  const cnc::testing::TChainProgram program =
      shape ? cnc::testing::RandomShapeProgram(choices) : cnc::testing::RandomProgram(choices);
  const cnc::testing::TChainResult result = cnc::testing::RunChain(program);
  if (!result.Ok) {
    std::fprintf(stderr, "motion chain: %s\n", result.Failure.c_str());
    for (const std::string& line : program.Lines) std::fprintf(stderr, "  %s\n", line.c_str());
    std::abort();
  }
  return 0;
}
