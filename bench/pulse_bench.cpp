// Pulse generation alone: port bytes per second of the tick loops for lines
// and arcs, written into a packet buffer as the ring does, against the
// 31 250 bytes per second the board replays (real time).
#include "benchrun.h"
#include "cncglobals.h"
#include "motionsettings.h"
#include "planner.h"
#include "pulse_engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace cnc;

constexpr double kRealTimeBytesPerS = 31250.0;  // one byte per 32 us tick

// The port byte and a packet slot, as PutPort keeps them, without the ring.
struct TPacketSink {
  uint8_t port = 0;
  std::array<uint8_t, 256> slot{};
  // Bytes go in from index 2 onward, so each 256-byte slot holds 254 port bytes before it counts
  // as a packet.
  size_t pos = 2;
  int64_t bytes = 0;
  int64_t packets = 0;
  uint8_t active = 0x2D;

  // Bits 0 to 2 are the step lines of axes 1 to 3 and bits 3 to 5 their direction lines; 'active'
  // gives each line's active level. Step lines return to their inactive level at the start of
  // every tick, so a step lasts one tick, while direction bits carry over.
  void BeginTick() { port = static_cast<uint8_t>((port & ~0x07) | (~active & 0x07)); }
  void Step(int axis) {
    const uint8_t bit = static_cast<uint8_t>(1u << (axis - 1));
    // For axis 2, for example, the step bit is 0x02 and the direction bit 0x10.
    port = static_cast<uint8_t>((port & ~bit) | (active & bit));
  }
  int DirLine(int axis) const {
    const uint8_t bit = static_cast<uint8_t>(1u << (axis + 2));
    return (port & bit) == (active & bit) ? 1 : -1;
  }
  void SetDir(int axis, int sign) {
    const uint8_t bit = static_cast<uint8_t>(1u << (axis + 2));
    // A sign of 0 leaves the direction line as it was.
    if (sign > 0) port = static_cast<uint8_t>((port & ~bit) | (active & bit));
    if (sign < 0) port = static_cast<uint8_t>((port & ~bit) | (~active & bit));
  }
  int32_t TakeUpSteps(int) const { return 0; }
  pulse_detail::TStreamState& Stream() { return stream; }
  pulse_detail::TStreamState stream;
  void EndTick() {
    slot[pos++] = port;
    ++bytes;
    // A full slot is counted and then overwritten; nothing is sent.
    if (pos == slot.size()) {
      pos = 2;
      ++packets;
    }
  }
  bool Stopped() const { return false; }
};

void SetMachine() {
  TUst ust;
  ust.StepsPerMm = {400, 400, 400};
  ust.MaxFeed = {3000, 3000, 1500};
  ust.Accel = {500, 500, 200};
  PutMotionInForce(ust);
}

// The five moves are planned once, outside the timing. The arc moves alternate between motion 2
// and motion 3 and cycle through three centres. A zero Delta makes a full circle, and the last arc
// also drops 2 mm in Z.
std::vector<TArcTrackParam> Moves(bool arcs) {
  std::vector<TArcTrackParam> moves;
  const f3g lines[] = {{{40, 0, 0}}, {{-30, 22, 0}}, {{5, -60, -1}}, {{12, 12, 3}}, {{-27, -1, 0}}};
  const f3g ijk[] = {{{-10, 0, 0}}, {{0, 25, 0}}, {{3, 4, 0}}};
  for (int k = 0; k < 5; ++k) {
    TArcTrackParam m;
    InitArcTrackParam(m);
    if (arcs) {
      m.Motion = k % 2 == 0 ? 2 : 3;
      m.IJK = ijk[k % 3];
      m.Delta = k == 4 ? f3g{{0, 0, -2}} : f3g{};  // full circles, one a helix
    } else {
      m.Motion = 1;
      m.Delta = lines[k];
    }
    m.Feed = 25;
    // Each move is planned from a zero step residual.
    StepResidual = f3g{};
    PlanMove(m);
    moves.push_back(m);
  }
  return moves;
}

double gBestRatio[2] = {0, 0};

void RunMoves(benchmark::State& state, bool arcs) {
  SetMachine();
  const std::vector<TArcTrackParam> moves = Moves(arcs);
  TPacketSink sink;
  for (auto _ : state) {
    const int64_t before = sink.bytes;
    const auto t0 = std::chrono::steady_clock::now();
    for (const TArcTrackParam& m : moves) {
      if (arcs) {
        pulse_detail::EmitArc(m, f3g{}, sink, true);
      } else {
        pulse_detail::EmitLine(m, f3g{}, sink);
      }
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The ratio is bytes per second over the real-time rate. For example, 31.25 million bytes in 1
    // s gives 1000x. The best ratio is kept separately for lines (index 0) and arcs (index 1).
    const double ratio = static_cast<double>(sink.bytes - before) / s / kRealTimeBytesPerS;
    gBestRatio[arcs ? 1 : 0] = std::max(gBestRatio[arcs ? 1 : 0], ratio);
  }
  // The slot is kept as observed, so its writes stay in the measured work.
  benchmark::DoNotOptimize(sink.slot);
  state.counters["bytes_per_s"] = benchmark::Counter(static_cast<double>(sink.bytes), benchmark::Counter::kIsRate);
}

void BM_LinePulses(benchmark::State& state) { RunMoves(state, false); }
void BM_ArcPulses(benchmark::State& state) { RunMoves(state, true); }
BENCHMARK(BM_LinePulses)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ArcPulses)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (!cnc::bench::RunBenchmarks(argc, argv)) return 1;
  std::printf("pulses: lines %.0fx real time, arcs %.0fx real time (port bytes per second / 31250; goal 1000x)\n",
              gBestRatio[0], gBestRatio[1]);
  return 0;
}
