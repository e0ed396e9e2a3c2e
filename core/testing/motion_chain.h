// Whole programs through the machine core's real chain, checked on what the
// board replays: interpreter (ParseGcodeLine), the block executor's queue
// (BlockMove, PlanMove, the join, RunMove: blockqueue.h), the packet ring and
// the USB worker's pass into the simulated board, and the same program again
// in demonstration mode. The machine goes in force through the settings
// apply's own formulas (motionsettings.h).
//
// The queue is given its own join rule: moves are joined only where the
// path's direction is continuous (collinear lines, tangent arcs), where no
// axis's speed may jump, so every invariant holds exactly. Corners that the
// run's rule (JoinsWith) also joins are checked through RunProgram
// (controller/motion_random_run_test.cpp).
//
// Invariants checked:
//   - after every move the steps counted from the port bytes are the
//     interpreted target in whole steps (halves either way), plus the play
//     of the side each axis's motor pushes against;
//   - the board counted the same, and demonstration mode too, move by move;
//   - the board saw no protocol error: no step in the tick its direction
//     line changed, no direction change in the tick after a step, no axis
//     stepping in two adjacent ticks;
//   - per axis, every interval between two steps is at least what the
//     axis's speed limit allows, less one tick of rounding;
//   - per axis, the speed over windows of 256 and 1024 ticks (8 and 33 ms)
//     that slide one tick at a time, with standstill before and after the
//     stream, stays within the axis's limit, and changes over a window's
//     time within its acceleration, each allowing the quantum of one step
//     per window (two for a change), and as much again for the take-up of
//     an axis with play, which is rounded on its own.
//
// Random programs draw every choice from a TChoices source: a seeded
// generator in tests, the fuzzer's bytes in the fuzz target.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cncglobals.h"

namespace cnc::testing {

class TBoardSimulator;

// The motion rows of a machine's settings.
struct TChainMachine {
  TPosition StepsPerMm{400, 400, 400};
  TPosition MaxFeedMmMin{1800, 1800, 600};
  TPosition AccelMmS2{200, 200, 100};
  TPosition BacklashSteps{0, 0, 0};
};

TChainMachine MakeChainMachine(TPosition stepsPerMm, TPosition maxFeedMmMin, TPosition accelMmS2, TPosition backlashSteps);

// Puts the rows in force as the settings apply does (PutMotionInForce):
// Ust's rows, feeds over the tick's step rate lowered, the derived ramp
// ticks, step periods and mm per step, the planner tables and the tick.
void ApplyChainMachine(const TChainMachine& machine);

struct TChainProgram {
  TChainMachine Machine;
  std::vector<std::string> Lines;
  double FeedOverride = 1.0;  // as the Work tab's slider gives it (1.0 is 100 %)
};

struct TChainResult {
  bool Ok = true;
  std::string Failure;  // the first broken invariant, with where
  int64_t Moves = 0;
  int64_t Ticks = 0;
};

// Runs the program through the chain connected to a fresh simulated board,
// then in demonstration mode, and checks every invariant. Installs and
// removes its own simulator; leaves the core's globals at their start.
TChainResult RunChain(const TChainProgram& program);

// A point where a run joined two moves whose directions differ by a small
// turn: there each axis's speed may jump by up to JumpMmS, by design.
struct TChainJoin {
  int64_t Tick = 0;
  TPosition JumpMmS;
};

// The tick at which the next port byte the producer writes will be
// replayed: where the move about to run begins.
int64_t ChainTickNow(const TBoardSimulator& sim);

// A move's steps for its target (mm) on an axis: the target in whole steps,
// halves either way.
bool ChainStepsMatch(int32_t made, double targetMm, double stepsPerMm);

// Per axis, every step interval of the replayed port bytes within the
// axis's limit, the speed over sliding windows within it too, and its
// change over a window's time within its acceleration (plus a join's jump
// where the windows meet one; joins in the order of their ticks).
// `where(tick)` names the place for the message. Empty when all of it
// holds, else the first broken one.
std::string CheckChainSpeeds(const std::vector<uint8_t>& bytes, const std::vector<TChainJoin>& joins,
                             const std::function<std::string(int64_t)>& where);

// Where the random choices come from. Next(n) is in [0, n); Unit() in [0, 1].
class TChoices {
 public:
  virtual ~TChoices() = default;
  virtual uint32_t Next(uint32_t n) = 0;
  double Unit() { return Next(1u << 20) / static_cast<double>((1u << 20) - 1); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // A log-uniform value: tiny and large alike.
  double LogRange(double lo, double hi);
};

class TSeededChoices final : public TChoices {
 public:
  explicit TSeededChoices(uint64_t seed) : rng_(seed) {}
  uint32_t Next(uint32_t n) override { return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n); }

 private:
  std::mt19937_64 rng_;
};

// The fuzzer's bytes, one or more per choice; zeros once they run out.
class TByteChoices final : public TChoices {
 public:
  TByteChoices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Next(uint32_t n) override;
  bool Exhausted() const { return pos_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A random machine (steps per mm, feeds, accelerations, with or without
// play) and a random program for it: lines, arcs, full circles, helices
// down to tiny radii, sub-step moves, reversals, G91, inch, tangent arc
// chains, and a feed override. Programs are sized to run a second or two.
TChainProgram RandomProgram(TChoices& choices);

// Two shapes that a program of random moves hardly ever makes, written
// from the origin in millimetres (G21 G90) at feedMmMin:
//   - one straight line cut into `pieces` pieces of `pieceMm` along the
//     major axis (1 X, 2 Y), the other of X and Y rising by `slope` per mm:
//     with one or two steps of the minor axis per piece, what each piece
//     carries over changes its minor steps by up to half of them;
//   - a zigzag: `pieces` pieces of `pieceMm` along the major axis, the other
//     of X and Y going out by `riseMm` and back in turn, a corner at every
//     join where that axis reverses.
std::vector<std::string> LineInPieces(double pieceMm, double slope, double feedMmMin, int pieces, int majorAxis);
std::vector<std::string> Zigzag(double pieceMm, double riseMm, double feedMmMin, int pieces, int majorAxis);

// A random machine and program of one of those shapes: a straight line in
// pieces with one or two minor-axis steps each, or a zigzag at a slow side
// axis with play, turning by less than the run joins at.
TChainProgram RandomShapeProgram(TChoices& choices);

// Programs of those shapes that once broke the chain's or the run's checks:
// pieces of a straight line whose speed changed at every join, zigzags
// whose fast axis stood still at a join while the slow one caught up.
struct TNamedProgram {
  std::string Name;
  TChainProgram Program;
};
std::vector<TNamedProgram> ShapesThatOnceFailed();

// The program a seed of the random test stands for: every third seed a
// shape of RandomShapeProgram, the others RandomProgram (so the seeds that
// once failed keep their programs).
TChainProgram SeededProgram(uint64_t seed);

// The machine and the lines of a program, for a failure's message.
std::string ChainListing(const TChainProgram& program);

// Runs `check` on `count` seeded programs (SeededProgram; CNC_RANDOM_PROGRAMS
// overrides the count, CNC_RANDOM_SEED the first seed); stops after three
// failures. `check` returns the first broken invariant or empty, and adds
// the program's ticks of motion. Returns the failures with seed and program.
std::vector<std::string> RunRandomPrograms(int64_t count,
                                           const std::function<std::string(const TChainProgram&, int64_t&)>& check);

}  // namespace cnc::testing
