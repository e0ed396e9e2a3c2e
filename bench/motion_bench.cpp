// G-code to packets: a generated surfacing program of a million lines
// through the interpreter, the planner, pulse generation and the packet ring
// into a board that takes every packet at once and discards it.
//
// Prints the machine time the packets hold against the wall time it took to
// make them, and the longest time between two packets leaving the ring while
// the producer waits on a full ring: what the producer needs at most to
// refill one slot (the ring holds about 130 ms of motion).
#include "board.h"
#include "gen_program.h"
#include "motion_driver.h"
#include "planner.h"
#include "portring.h"
#include "usblink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace cnc;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kProgramLines = 1'000'000;
constexpr double kTickS = 32e-6;

const std::vector<std::string>& Program() {
  static const std::vector<std::string> program = bench::GenerateSurfacingProgram(kProgramLines);
  return program;
}

double gBestRatio = 0;
double gWorstPacketMs = 0;
int64_t gPackets = 0;
int64_t gSlowPackets = 0;  // packets that took over 1 ms
std::string gFailure;

void BM_GcodeToPackets(benchmark::State& state) {
  const auto& program = Program();
  testing::TDiscardingBoard board;
  SetUsbApi(&board);
  // The producer's 2 ms pause while the ring is full stands for the board's
  // pace; this board takes a packet at once, so the pause is skipped.
  SetSleepFunction([](int32_t) {});
  ResetCoreGlobals();
  testing::ApplyMotionMachine({{400, 400, 400}, {3000, 3000, 1200}, {500, 500, 200}, {0, 0, 0}});
  Ust.OutActive = 0x3F;
  Ust.OutIdle = 0xC0;
  USBOpen();
  Clock::time_point lastPass;
  double worstS = 0;
  bool ringFull = false;
  Hooks.ProcessMessages = [&] {
    const Clock::time_point now = Clock::now();
    if (ringFull) {
      const double gapS = std::chrono::duration<double>(now - lastPass).count();
      worstS = std::max(worstS, gapS);
      gSlowPackets += gapS > 1e-3 ? 1 : 0;
    }
    WorkerPass();
    lastPass = Clock::now();
    ringFull = true;
  };
  for (auto _ : state) {
    const int64_t packetsBefore = board.Packets();
    ringFull = false;
    const Clock::time_point t0 = Clock::now();
    testing::TProgramDriver driver;
    driver.Begin({150, 150, 10});
    for (const std::string& line : program) {
      if (!driver.Line(line)) {
        gFailure = driver.Failure();
        break;
      }
    }
    driver.Finish();
    while (!RingIsEmpty()) WorkerPass();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    gPackets = board.Packets() - packetsBefore;
    gBestRatio = std::max(gBestRatio, static_cast<double>(gPackets) * 254 * kTickS / s);
  }
  gWorstPacketMs = worstS * 1000;
  USBClose();
  SetUsbApi(nullptr);
  SetSleepFunction(nullptr);
  if (!gFailure.empty()) state.SkipWithError(gFailure.c_str());
}
BENCHMARK(BM_GcodeToPackets)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  Program();  // generated once, outside every timing
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("motion: %zu lines to %lld packets (%.0f s of motion) at %.0fx real time (goal 200x)\n",
              Program().size(), static_cast<long long>(gPackets), static_cast<double>(gPackets) * 254 * kTickS,
              gBestRatio);
  std::printf("motion: longest time to make one packet %.3f ms (goal under 10 ms); %lld packets over 1 ms\n",
              gWorstPacketMs, static_cast<long long>(gSlowPackets));
  return 0;
}
