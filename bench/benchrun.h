// The part of a benchmark's main that is the same in every benchmark: run
// what the command line picks (a filter may pick some) between the
// benchmark's own set-up and the figures it prints from what ran.
#pragma once

#include <benchmark/benchmark.h>

namespace cnc::bench {

// False when the command line holds an argument the library does not know
// (said on the error output): the benchmark then ends with a failure.
inline bool RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return true;
}

}  // namespace cnc::bench
