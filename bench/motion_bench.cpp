// G-code to packets: a generated surfacing program of a million lines
// through the controller's run (the interpreter, the block executor, the
// planner, pulse generation and the packet ring) into a board that takes
// every packet at once and discards it.
//
// Prints the machine time the packets hold against the wall time it took to
// make them, and the longest time between two packets leaving the ring while
// the producer waits on a full ring: what the producer needs at most to
// refill one slot (the ring holds about 130 ms of motion). The program runs
// twice and each packet counts with the shorter of its two times: the work
// is the same both times, while a pause of the shared machine rarely hits
// the same packet twice.
#include "benchrun.h"
#include "board.h"
#include "gen_program.h"
#include "motion_run_support.h"
#include "motion_support.h"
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
int64_t gPackets = 0;
// Time (s) to make each packet, per run, indexed by packet.
std::vector<std::vector<float>> gPacketTimes;
std::string gFailure;

void BM_GcodeToPackets(benchmark::State& state) {
  const auto& program = Program();
  testing::TDiscardingBoard board;
  SetUsbApi(&board);
  // The producer's 2 ms pause while the ring is full stands for the board's
  // pace; this board takes a packet at once, so the pause is skipped.
  SetSleepFunction([](int32_t) {});
  ResetCoreGlobals();
  Ust.OutActive = 0x3F;
  if (!cncctl::testing::ApplyMotionMachine({{400, 400, 400}, {3000, 3000, 1200}, {500, 500, 200}, {0, 0, 0}})) {
    state.SkipWithError("the machine was refused");
    return;
  }
  USBOpen();
  Clock::time_point lastPass;
  bool ringFull = false;
  std::vector<float>* times = nullptr;
  Hooks.ProcessMessages = [&] {
    const Clock::time_point now = Clock::now();
    // Only the producer's waits on a full ring count: the run also lets
    // messages through at its start, before it interprets the program.
    const bool full = RingWaiting() >= kRingSlots - 1;
    if (full && ringFull) times->push_back(std::chrono::duration<float>(now - lastPass).count());
    WorkerPass();
    lastPass = Clock::now();
    ringFull = full;
  };
  for (auto _ : state) {
    gPacketTimes.emplace_back();
    times = &gPacketTimes.back();
    times->reserve(12'000'000);
    const int64_t packetsBefore = board.Packets();
    ringFull = false;
    const Clock::time_point t0 = Clock::now();
    cncctl::testing::TProgramRun run;
    run.StartMm = {150, 150, 10};
    run.Run(program);
    if (run.RefusedLine >= 0) gFailure = "line " + std::to_string(run.RefusedLine) + ": move refused";
    while (!RingIsEmpty()) WorkerPass();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    gPackets = board.Packets() - packetsBefore;
    gBestRatio = std::max(gBestRatio, static_cast<double>(gPackets) * 254 * kTickS / s);
  }
  USBClose();
  SetUsbApi(nullptr);
  SetSleepFunction(nullptr);
  if (!gFailure.empty()) state.SkipWithError(gFailure.c_str());
}
BENCHMARK(BM_GcodeToPackets)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  Program();  // generated once, outside every timing
  if (!cnc::bench::RunBenchmarks(argc, argv)) return 1;
  std::printf("motion: %zu lines to %lld packets (%.0f s of motion) at %.0fx real time (goal 200x)\n",
              Program().size(), static_cast<long long>(gPackets), static_cast<double>(gPackets) * 254 * kTickS,
              gBestRatio);
  double worstS = 0;
  double worstRawS = 0;
  int64_t over1ms = 0;
  if (gPacketTimes.size() == 2) {
    const std::size_t n = std::min(gPacketTimes[0].size(), gPacketTimes[1].size());
    for (std::size_t i = 0; i < n; ++i) {
      const double a = gPacketTimes[0][i];
      const double b = gPacketTimes[1][i];
      worstS = std::max(worstS, std::min(a, b));
      worstRawS = std::max({worstRawS, a, b});
      over1ms += std::min(a, b) > 1e-3 ? 1 : 0;
    }
  }
  std::printf("motion: longest time to make one packet %.3f ms (goal under 10 ms; %lld packets over 1 ms; "
              "%.3f ms with the pauses of the shared machine)\n",
              worstS * 1000, static_cast<long long>(over1ms), worstRawS * 1000);
  return 0;
}
