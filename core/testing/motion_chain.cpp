#include "motion_chain.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "blockqueue.h"
#include "board.h"
#include "boardsim.h"
#include "gcode.h"
#include "geometry.h"
#include "motionsettings.h"
#include "planner.h"
#include "portring.h"
#include "pulse_engine.h"
#include "pulses.h"
#include "step_stream.h"

namespace cnc::testing {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kTickS = 32e-6;
// Speeds are measured over windows of 8 ms (long against the tick, short
// against a ramp) and of 33 ms, where a step's quantum no longer hides an
// acceleration of a slow axis.
constexpr int64_t kWindowTicks[] = {256, 1024};
// Float noise at a step that lands exactly on a tick.
constexpr double kIntervalTolerance = 1e-6;
constexpr double kSpeedToleranceMmS = 1e-9;
// Two moves continue each other without a corner when the sine of the turn
// between them is below this: what a program's six decimals leave of a
// tangent (a speed change of v * 1e-4 at the joint).
constexpr double kTangentSine = 1e-4;
// A move that ends at standstill finishes at the floor speed, and the next
// starts at it (pulse_engine.h): a step of up to twice the floor between
// two windows that no acceleration explains.
constexpr double kFloorJumpMmS = 2 * pulse_detail::kFloorMmS;
// A decimal coordinate that lands exactly on a half step reaches the binary
// sums a hair to either side; far above that float noise (about 1e-12
// steps), far below anything a program means.
constexpr double kHalfStepTolerance = 1e-6;

bool StepsMatch(int32_t n, double x) {
  if (n == Round(x)) return true;
  const double frac = x - std::floor(x);
  return std::fabs(frac - 0.5) < kHalfStepTolerance && (n == std::floor(x) || n == std::floor(x) + 1);
}

int32_t Axis(const TPositionI& p, int i) { return i == 1 ? p.X : i == 2 ? p.Y : p.Z; }
double Axis(const TPosition& p, int i) { return i == 1 ? p.X : i == 2 ? p.Y : p.Z; }

// The direction line of an axis in the port byte: +1 at its active level.
int DirLine(uint8_t port, int axis) { return BitsEqual(port, Ust.OutActive, axis + 2) ? 1 : -1; }

// Both moves are feed moves in the XY plane and the path's direction does
// not change where they meet.
bool Tangent(const TArcTrackParam& first, const TArcTrackParam& second) {
  return JoinsWithin(first, second, kTangentSine);
}

// One run of a program through interpreter, planner and pulse generation
// into the ring (or demonstration mode), through the executor's own block
// queue with the tangent join rule. Records the counted steps after every
// move.
class TChainRun {
 public:
  TChainRun(const TChainProgram& p, TChainResult& result)
      : p_(p), result_(result), feedPercent_(static_cast<int32_t>(std::lround(p.FeedOverride * 100))) {}

  void Run() {
    interp_.Reset(TPosition{});
    StepResidual = f3g{};
    ResetMotionContinuity();
    for (int i = 1; i <= 3; ++i) {
      dir0_[i - 1] = DirLine(PortByte, i);
      takeUp0_[i - 1] = TakeUpMade(i);
    }
    queue_.Reset();
    for (size_t k = 0; k < p_.Lines.size() && result_.Ok; ++k) Line(static_cast<int32_t>(k));
    RunSettled(true);
    RingFlush();
    if (result_.Ok) CheckTakeUpsDone();
  }

  const std::vector<TPositionI>& Counts() const { return counts_; }
  // Connected runs: the tick at which each move began, with its line.
  void Watch(TBoardSimulator* sim) { sim_ = sim; }
  std::string LineAt(int64_t tick) const {
    int32_t line = -1;
    for (const auto& [t, l] : starts_) {
      if (t <= tick) line = l;
    }
    return line < 0 ? std::string("before the first move") : "in line " + std::to_string(line) + " (" + p_.Lines[static_cast<size_t>(line)] + ")";
  }

 private:
  void Fail(std::string what) {
    if (!result_.Ok) return;
    result_.Ok = false;
    result_.Failure = std::move(what);
  }

  void Line(int32_t k) {
    const int32_t words = interp_.NextLine(p_.Lines[static_cast<size_t>(k)]);
    TGCommand block = interp_.Record();
    if (words < 0) return Fail("line " + std::to_string(k) + " does not interpret");
    if (!HasAxisWord(block)) return;
    block.Delta = PosSub(block.Target, block.Start);
    TArcTrackParam move;
    if (!PlanBlockMove(block, feedPercent_, move)) return Fail("line " + std::to_string(k) + ": move refused");
    queue_.Add(move);
    RunSettled(false);
    pendingTarget_ = block.Target;
    pendingLine_ = k;
    hasPending_ = true;
  }

  // Runs the settled move (at the end: every move); the steps counted from
  // the port bytes must then be its target in whole steps plus the play of
  // the side each motor pushes against (the direction line, which every
  // take-up follows).
  void RunSettled(bool all) {
    if (!hasPending_) {
      if (all) queue_.FlushAll();
      return;
    }
    hasPending_ = false;
    if (sim_ != nullptr) {
      starts_.push_back({ChainTickNow(*sim_), pendingLine_});
    }
    if (all) {
      queue_.FlushAll();
    } else {
      queue_.FlushSettled();
    }
    ++result_.Moves;
    counts_.push_back(CountedSteps);
    for (int i = 1; i <= 3; ++i) {
      const int32_t made = Axis(CountedSteps, i) - (TakeUpMade(i) - takeUp0_[i - 1]);
      const double wanted = Axis(pendingTarget_, i) * AxisStepsPerMm[i];
      if (!StepsMatch(made, wanted)) {
        Fail("line " + std::to_string(pendingLine_) + " (" + p_.Lines[static_cast<size_t>(pendingLine_)] +
             "): axis " + std::to_string(i) + " made " + std::to_string(made) + " steps for " + std::to_string(wanted));
        return;
      }
    }
  }

  // At the end every take-up is made: the play of the side each motor
  // pushes against, as the direction line shows it.
  void CheckTakeUpsDone() {
    for (int i = 1; i <= 3; ++i) {
      const int32_t side = (DirLine(PortByte, i) - dir0_[i - 1]) / 2 * static_cast<int32_t>(AxisBacklashSteps[i]);
      if (TakeUpMade(i) - takeUp0_[i - 1] != side) {
        Fail("axis " + std::to_string(i) + " ends with " + std::to_string(TakeUpMade(i) - takeUp0_[i - 1]) +
             " take-up steps for a play of " + std::to_string(side));
      }
    }
  }

  const TChainProgram& p_;
  TChainResult& result_;
  TInterpreter interp_;  // the program's own record, from the state every pass starts from
  int32_t feedPercent_;
  TArcTrackParam pending_;
  TBlockQueue queue_{pending_, Tangent};
  TPosition pendingTarget_;
  int32_t pendingLine_ = 0;
  bool hasPending_ = false;
  int dir0_[3] = {0, 0, 0};
  int32_t takeUp0_[3] = {0, 0, 0};
  std::vector<TPositionI> counts_;
  TBoardSimulator* sim_ = nullptr;
  std::vector<std::pair<int64_t, int32_t>> starts_;
};

// Speeds within each axis's limit and changes within its acceleration.
void CheckSpeeds(const std::vector<uint8_t>& bytes, const TChainRun& run, TChainResult& result) {
  const std::string failure = CheckChainSpeeds(bytes, {}, [&](int64_t tick) { return run.LineAt(tick); });
  if (!failure.empty()) {
    result.Ok = false;
    result.Failure = failure;
  }
}

std::string Number(double v, int decimals) {
  std::array<char, 64> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  std::string s(buf.data(), r.ptr);
  if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) s = "0";
  return s;
}

double Parse(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

}  // namespace

int64_t ChainTickNow(const TBoardSimulator& sim) {
  return (sim.MotionPackets() + RingWaiting()) * kPortBytesPerPacket + (SlotPos - kFirstPortByte);
}

bool ChainStepsMatch(int32_t made, double targetMm, double stepsPerMm) { return StepsMatch(made, targetMm * stepsPerMm); }

std::string CheckChainSpeeds(const std::vector<uint8_t>& bytes, const std::vector<TChainJoin>& joins,
                             const std::function<std::string(int64_t)>& where) {
  const auto n = static_cast<int64_t>(bytes.size());
  for (int i = 1; i <= 3; ++i) {
    const TAxisStream s = ReadAxis(bytes, i, Ust.OutActive);
    const double spm = AxisStepsPerMm[i];
    const double limitMmS = AxisSpeedLimit(i);
    const auto place = [&](int64_t tick) {
      return "axis " + std::to_string(i) + " at tick " + std::to_string(tick) + " (" + where(tick) + ")";
    };

    // Every single interval: a step rhythm is what a drive sees, and a
    // jump within it is lost in any average.
    const double minIntervalTicks = 1.0 / (limitMmS * spm * kTickS) - 1.0 - kIntervalTolerance;
    for (size_t k = 1; k < s.StepTicks.size(); ++k) {
      const int64_t interval = s.StepTicks[k] - s.StepTicks[k - 1];
      if (static_cast<double>(interval) < minIntervalTicks) {
        return place(s.StepTicks[k]) + ": step interval " + std::to_string(interval) + " ticks, the limit allows " +
               Number(minIntervalTicks, 2);
      }
    }

    // Speed over windows that slide one tick, with standstill before and
    // after the stream, and its change over one window's time. One step of
    // quantisation in a window; two between two windows.
    const auto at = [&](int64_t t) -> int32_t {
      if (t <= 0) return 0;
      return t >= n ? s.Net : s.Position[static_cast<size_t>(t - 1)];
    };
    for (const int64_t w : kWindowTicks) {
      const double windowS = static_cast<double>(w) * kTickS;
      const double quantMmS = 1.0 / (spm * windowS);
      // The take-up of an axis's play is rounded to whole steps on its own,
      // on top of the path's rounding: one more quantum, two for a change.
      const double takeUpQuantMmS = AxisBacklashSteps[i] > 0.0 ? quantMmS : 0.0;
      const double speedMmS = limitMmS + quantMmS + takeUpQuantMmS + kSpeedToleranceMmS;
      const double changeMmS =
          AxisAccel[i] * windowS + 2 * (quantMmS + takeUpQuantMmS) + kFloorJumpMmS + kSpeedToleranceMmS;
      size_t nextJoin = 0;
      for (int64_t t = 1; t <= n + 2 * w; ++t) {
        const double v = (at(t) - at(t - w)) / (spm * windowS);
        if (std::fabs(v) > speedMmS) {
          return place(t) + ": " + Number(v, 2) + " mm/s over " + std::to_string(w) + " ticks, above the limit " +
                 Number(limitMmS, 2);
        }
        const double before = (at(t - w) - at(t - 2 * w)) / (spm * windowS);
        // A join's jump falls into the change of the windows around it.
        while (nextJoin < joins.size() && joins[nextJoin].Tick < t - 2 * w) ++nextJoin;
        double joinMmS = 0.0;
        for (size_t j = nextJoin; j < joins.size() && joins[j].Tick < t; ++j) joinMmS += Axis(joins[j].JumpMmS, i);
        if (std::fabs(v - before) > changeMmS + joinMmS) {
          return place(t) + ": speed " + Number(before, 2) + " -> " + Number(v, 2) + " mm/s over " +
                 std::to_string(w) + " ticks, beyond " + Number(changeMmS + joinMmS, 2);
        }
      }
    }
  }
  return {};
}

TChainMachine MakeChainMachine(TPosition stepsPerMm, TPosition maxFeedMmMin, TPosition accelMmS2, TPosition backlashSteps) {
  TChainMachine m;
  m.StepsPerMm = stepsPerMm;
  m.MaxFeedMmMin = maxFeedMmMin;
  m.AccelMmS2 = accelMmS2;
  m.BacklashSteps = backlashSteps;
  return m;
}

void ApplyChainMachine(const TChainMachine& m) {
  Ust.StepsPerMm = m.StepsPerMm;
  Ust.MaxFeed = m.MaxFeedMmMin;
  Ust.Accel = m.AccelMmS2;
  Ust.Backlash = m.BacklashSteps;
  PutMotionInForce(Ust);
}

TChainResult RunChain(const TChainProgram& p) {
  TChainResult result;
  std::vector<TPositionI> connected;
  TPositionI board;
  {
    TSimulatedBoardScope scope;
    TBoardSimulator& sim = scope.Board();
    UseTestMachineSettings();  // mixed step and direction polarities
    ApplyChainMachine(p.Machine);
    if (!USBOpen()) {
      result.Ok = false;
      result.Failure = "the simulated board does not open";
      return result;
    }
    SendSettings();
    sim.RecordPortBytes(true);
    // The worker's pass runs wherever the producer waits: deterministic, no
    // thread.
    Hooks.ProcessMessages = [] { WorkerPass(); };
    TChainRun run(p, result);
    run.Watch(&sim);
    run.Run();
    for (int guard = 0; guard < 1000000 && !RingIsEmpty(); ++guard) WorkerPass();
    sim.RunUntilIdle();
    Hooks.ProcessMessages = nullptr;
    connected = run.Counts();
    board = sim.Counters();
    result.Ticks = sim.TicksReplayed();
    const std::vector<std::string> errors = sim.ProtocolErrors();
    if (result.Ok && !errors.empty()) {
      result.Ok = false;
      result.Failure = "board: " + errors.front() + " (" + std::to_string(errors.size()) + " errors)";
    }
    if (result.Ok && !(board == CountedSteps)) {
      result.Ok = false;
      result.Failure = "the board counted other steps than the port bytes";
    }
    if (result.Ok) CheckSpeeds(sim.ReplayedBytes(), run, result);
  }
  if (!result.Ok) return result;
  {
    TSimulatedBoardScope scope;  // not opened: demonstration mode
    UseTestMachineSettings();
    ApplyChainMachine(p.Machine);
    TChainResult demo;
    TChainRun run(p, demo);
    run.Run();
    if (!demo.Ok) {
      result.Ok = false;
      result.Failure = "demonstration mode: " + demo.Failure;
    } else if (run.Counts() != connected) {
      result.Ok = false;
      result.Failure = "demonstration mode counted other steps than the board run";
    } else if (!(PosSteps == board)) {
      result.Ok = false;
      result.Failure = "demonstration mode ended elsewhere than the board";
    }
  }
  return result;
}

double TChoices::LogRange(double lo, double hi) { return lo * std::pow(hi / lo, Unit()); }

uint32_t TByteChoices::Next(uint32_t n) {
  if (n <= 1) return 0;
  uint32_t v = 0;
  const int bytes = n <= 256 ? 1 : n <= 65536 ? 2 : 3;
  for (int k = 0; k < bytes; ++k) v = (v << 8) | (pos_ < size_ ? data_[pos_++] : 0u);
  return v % n;
}

namespace {

// Writes a program move by move, keeping the position as the interpreter
// will read it back (from the printed numbers).
class TProgramWriter {
 public:
  TProgramWriter(TChoices& c, TChainProgram& p) : c_(c), p_(p) {}

  void Header() {
    inch_ = c_.Next(4) == 0;
    relative_ = c_.Next(3) == 0;
    feedMmMin_ = c_.LogRange(20, 4000);
    Emit(std::string(inch_ ? "G20" : "G21") + (relative_ ? " G91" : " G90") + " F" + FeedWord());
  }

  void Move() {
    switch (c_.Next(11)) {
      case 0: Rapid(); break;
      case 1: Feed(); break;
      case 2: Line(Toward(Span())); break;
      case 3: Arc(); break;
      case 4: Circle(c_.LogRange(0.001, 1.0) * Span(), c_.Next(2) == 0 ? 0.0 : c_.Range(-0.5, 0.5) * Span()); break;
      case 5: TangentChain(); break;
      case 6: SubStep(); break;
      case 7: Reversal(); break;
      case 8: Circle(c_.LogRange(0.001, 0.05), -Reach(std::min(RapidMmS(), FeedMmS()))); break;  // a steep helix
      case 9: Collinear(); break;
      default: ModeChange(); break;
    }
  }

 private:
  // Distance (mm) covered in a fraction of a second at up to speedMmS, from
  // standstill on the slowest axis's acceleration: a program of a dozen
  // moves runs a second or two on any machine.
  double Reach(double speedMmS) {
    const TPosition& a = p_.Machine.AccelMmS2;
    const double t = c_.Range(0.02, 0.3);
    return std::max(0.005, std::min(speedMmS, std::min({a.X, a.Y, a.Z}) * t) * t);
  }
  double Span() { return Reach(FeedMmS()); }
  double FeedMmS() const { return feedMmMin_ * p_.FeedOverride / 60.0; }

  // A point about `len` away, heading back to the origin when far out.
  TPosition Toward(double len) {
    const double a = c_.Range(0, kTwoPi);
    TPosition d{len * std::cos(a), len * std::sin(a), c_.Next(3) == 0 ? c_.Range(-0.5, 0.5) * len : 0.0};
    if (std::hypot(pos_.X + d.X, pos_.Y + d.Y) > 40) d = TPosition{-pos_.X * 0.5, -pos_.Y * 0.5, d.Z};
    if (std::fabs(pos_.Z + d.Z) > 20) d.Z = -pos_.Z * 0.5;
    return PosAdd(pos_, d);
  }

  // The slowest axis's rapid speed (mm/s).
  double RapidMmS() const {
    const TPosition& f = p_.Machine.MaxFeedMmMin;
    return std::min({f.X, f.Y, f.Z}) / 60.0;
  }

  void Rapid() {
    const TPosition t = Toward(Reach(RapidMmS()));
    Emit("G0" + Xyz(t, true));
  }

  void Feed() {
    feedMmMin_ = c_.LogRange(20, 4000);
    Emit("F" + FeedWord());
  }

  void Line(const TPosition& t) { Emit("G1" + Xyz(t, true)); }

  void Collinear() {
    const TPosition d = PosSub(Toward(Span()), pos_);
    const TPosition mid = PosAdd(pos_, PosScale(d, 0.5));
    Line(mid);
    Line(PosAdd(mid, PosScale(d, 0.5)));
  }

  void SubStep() {
    const double tinyMm = c_.Range(0.05, 0.6) / p_.Machine.StepsPerMm.X;
    TPosition t = pos_;
    if (c_.Next(2) == 0) t.X += c_.Next(2) == 0 ? tinyMm : -tinyMm;
    if (c_.Next(2) == 0) t.Y += tinyMm;
    if (c_.Next(3) == 0) t.Z -= tinyMm;
    Line(t);
  }

  void Reversal() {
    const double len = c_.Next(3) == 0 ? c_.Range(0.0005, 0.01) : Span() * 0.5;
    TPosition t = pos_;
    const int axis = static_cast<int>(c_.Next(3));
    (axis == 0 ? t.X : axis == 1 ? t.Y : t.Z) += len;
    Line(t);
    (axis == 0 ? t.X : axis == 1 ? t.Y : t.Z) -= len * c_.Range(0.5, 2.0);
    Line(t);
  }

  void ModeChange() {
    switch (c_.Next(3)) {
      case 0: relative_ = !relative_; Emit(relative_ ? "G91" : "G90"); break;
      case 1: inch_ = !inch_; Emit(std::string(inch_ ? "G20" : "G21") + " F" + FeedWord()); break;
      default: Feed(); break;
    }
  }

  // An arc of the given sweep about a centre `r` away from the start.
  void ArcPiece(bool cw, const TPosition& centre, double sweep, double dz, bool fullCircle) {
    const double r = std::hypot(pos_.X - centre.X, pos_.Y - centre.Y);
    const double a0 = std::atan2(pos_.Y - centre.Y, pos_.X - centre.X);
    const double a1 = a0 + (cw ? -sweep : sweep);
    TPosition t{centre.X + r * std::cos(a1), centre.Y + r * std::sin(a1), pos_.Z + dz};
    if (fullCircle) t = TPosition{pos_.X, pos_.Y, pos_.Z + dz};
    const std::string ij = " I" + Units(centre.X - pos_.X) + " J" + Units(centre.Y - pos_.Y);
    Emit(std::string(cw ? "G2" : "G3") + Xyz(t, dz != 0.0 || c_.Next(2) == 0) + ij);
  }

  void Arc() {
    const double r = c_.LogRange(0.002, 1.0) * Span() + 0.001;
    const double a = c_.Range(0, kTwoPi);
    const TPosition centre{pos_.X + r * std::cos(a), pos_.Y + r * std::sin(a), 0};
    ArcPiece(c_.Next(2) == 0, centre, c_.Range(0.05, kTwoPi - 0.05), c_.Next(4) == 0 ? c_.Range(-0.5, 0.5) * Span() : 0.0, false);
  }

  void Circle(double r, double dz) {
    r = std::max(r, 0.0005);
    const double a = c_.Range(0, kTwoPi);
    const TPosition centre{pos_.X + r * std::cos(a), pos_.Y + r * std::sin(a), 0};
    ArcPiece(c_.Next(2) == 0, centre, kTwoPi, dz, true);
  }

  // A circle in two to four arcs, each tangent to the next: joined, and an
  // axis turns round at some of the joints.
  void TangentChain() {
    const double r = std::max(0.05, Span() / 3);
    const double a = 0.5 * kPi * static_cast<double>(c_.Next(4));  // start on an axis: turns at the joints
    const TPosition centre{pos_.X - r * std::cos(a), pos_.Y - r * std::sin(a), 0};
    const bool cw = c_.Next(2) == 0;
    const int pieces = 2 + static_cast<int>(c_.Next(3));
    for (int k = 0; k < pieces; ++k) ArcPiece(cw, centre, kTwoPi / pieces, 0.0, false);
  }

  // " X.. Y.. Z..": absolute or relative, in the program's units, and the
  // position as the interpreter will read it back.
  std::string Xyz(const TPosition& t, bool allAxes) {
    std::string s;
    double* cur[3] = {&pos_.X, &pos_.Y, &pos_.Z};
    const double want[3] = {t.X, t.Y, t.Z};
    for (int i = 0; i < 3; ++i) {
      if (!allAxes && want[i] == *cur[i]) continue;
      const double unit = inch_ ? kMmPerInch : 1.0;
      const double value = relative_ ? (want[i] - *cur[i]) : want[i];
      const std::string text = Num(value / unit);
      s += std::string(" ") + kAxisLetters[i] + text;
      *cur[i] = relative_ ? *cur[i] + Parse(text) * unit : Parse(text) * unit;
    }
    return s;
  }

  std::string Num(double value) const { return Number(value, inch_ ? 7 : 6); }
  // The F word keeps whole units per minute (TGCommand's F is an integer);
  // the feed is what the interpreter will read back.
  std::string FeedWord() {
    const double unit = inch_ ? kMmPerInch : 1.0;
    const double perMin = std::max(1.0, std::round(feedMmMin_ / unit));
    feedMmMin_ = perMin * unit;
    return Number(perMin, 0);
  }
  // Millimetres in the program's units.
  std::string Units(double mm) const { return Num(inch_ ? mm / kMmPerInch : mm); }

  void Emit(std::string line) { p_.Lines.push_back(std::move(line)); }

  TChoices& c_;
  TChainProgram& p_;
  TPosition pos_;
  bool inch_ = false;
  bool relative_ = false;
  double feedMmMin_ = 600;
};

}  // namespace

TChainProgram RandomProgram(TChoices& c) {
  TChainProgram p;
  TChainMachine& m = p.Machine;
  double spm[3], feed[3], accel[3], play[3];
  for (int i = 0; i < 3; ++i) {
    spm[i] = std::round(c.LogRange(50, 3200) * 100) / 100;
    feed[i] = c.LogRange(200, 6000);
    accel[i] = c.LogRange(20, 2000);
    play[i] = c.Next(2) == 0 ? 0.0 : static_cast<double>(1 + c.Next(40));
  }
  m.StepsPerMm = TPosition{spm[0], spm[1], spm[2]};
  m.MaxFeedMmMin = TPosition{feed[0], feed[1], feed[2]};
  m.AccelMmS2 = TPosition{accel[0], accel[1], accel[2]};
  m.BacklashSteps = TPosition{play[0], play[1], play[2]};
  p.FeedOverride = c.Next(3) == 0 ? c.Range(0.2, 2.0) : 1.0;
  TProgramWriter w(c, p);
  w.Header();
  const int moves = 4 + static_cast<int>(c.Next(10));
  for (int k = 0; k < moves; ++k) w.Move();
  return p;
}

namespace {

std::string AxisWords(int majorAxis, double major, double minor) {
  const double x = majorAxis == 1 ? major : minor;
  const double y = majorAxis == 1 ? minor : major;
  return "G1 X" + Number(x, 6) + " Y" + Number(y, 6);
}

std::string ShapeHeader(double feedMmMin) { return "G21 G90 F" + Number(std::max(1.0, std::round(feedMmMin)), 0); }

}  // namespace

std::vector<std::string> LineInPieces(double pieceMm, double slope, double feedMmMin, int pieces, int majorAxis) {
  std::vector<std::string> lines{ShapeHeader(feedMmMin)};
  for (int k = 1; k <= pieces; ++k) lines.push_back(AxisWords(majorAxis, k * pieceMm, k * pieceMm * slope));
  return lines;
}

std::vector<std::string> Zigzag(double pieceMm, double riseMm, double feedMmMin, int pieces, int majorAxis) {
  std::vector<std::string> lines{ShapeHeader(feedMmMin)};
  for (int k = 1; k <= pieces; ++k) lines.push_back(AxisWords(majorAxis, k * pieceMm, k % 2 == 1 ? riseMm : 0.0));
  return lines;
}

TChainProgram RandomShapeProgram(TChoices& c) {
  TChainProgram p;
  TChainMachine& m = p.Machine;
  const int major = 1 + static_cast<int>(c.Next(2));
  const int minor = 3 - major;
  double spm[3], feed[3], accel[3], play[3];
  for (int i = 0; i < 3; ++i) {
    spm[i] = std::round(c.LogRange(80, 800) * 100) / 100;
    feed[i] = c.LogRange(1000, 6000);
    accel[i] = c.LogRange(100, 1000);
    play[i] = 0.0;
  }
  const bool pieces = c.Next(2) == 0;
  double feedMmMin = 0.0;
  if (pieces) {
    // Mostly without play, where nothing may cost time; now and then with.
    if (c.Next(4) == 0) {
      for (double& b : play) b = static_cast<double>(c.Next(12));
    }
    const double pieceMm = c.LogRange(0.1, 5.0);
    const double minorSteps = c.Range(0.6, 2.4);
    const double slope = std::min(0.2, minorSteps / (spm[minor - 1] * pieceMm));
    feedMmMin = c.LogRange(300, 6000);
    // About a second of motion at most.
    const double feedMmS = std::min(feedMmMin, feed[major - 1]) / 60.0;
    const int count = std::clamp(static_cast<int>(c.Range(0.2, 1.0) * feedMmS / pieceMm), 6, 60);
    p.Lines = LineInPieces(pieceMm, slope, feedMmMin, count, major);
  } else {
    // The side axis slow, with play (up to the 63 steps machines have),
    // and the turn small enough for the run to join it.
    feed[minor - 1] = c.LogRange(20, 120);
    accel[minor - 1] = c.LogRange(20, 500);
    play[minor - 1] = static_cast<double>(1 + c.Next(63));
    if (c.Next(3) == 0) play[major - 1] = static_cast<double>(1 + c.Next(20));
    const double angle = c.LogRange(0.2, 5.5) * kPi / 180.0;
    feedMmMin = c.LogRange(0.3, 1.0) * feed[major - 1];
    // The path's speed is what the side axis leaves it; pieces sized so
    // that the program runs a second or two.
    const double sideMmS = 0.75 * feed[minor - 1] / 60.0;
    const double pathMmS = std::min(feedMmMin / 60.0, sideMmS / std::sin(angle));
    const double pieceMm = std::min(c.LogRange(0.2, 3.0), std::max(0.05, 0.3 * pathMmS));
    const int count = 4 + static_cast<int>(c.Next(9));
    p.Lines = Zigzag(pieceMm, pieceMm * std::tan(angle), feedMmMin, count, major);
  }
  m.StepsPerMm = TPosition{spm[0], spm[1], spm[2]};
  m.MaxFeedMmMin = TPosition{feed[0], feed[1], feed[2]};
  m.AccelMmS2 = TPosition{accel[0], accel[1], accel[2]};
  m.BacklashSteps = TPosition{play[0], play[1], play[2]};
  return p;
}

std::vector<TNamedProgram> ShapesThatOnceFailed() {
  const auto machine = MakeChainMachine;
  const auto program = [](const TChainMachine& m, std::vector<std::string> lines) {
    TChainProgram p;
    p.Machine = m;
    p.Lines = std::move(lines);
    return p;
  };
  return {
      // X fell from 44.6 to 29.9 mm/s in 6 ms at a join (1.76 times its
      // acceleration) and the program ran 14 % longer than it had.
      {"a line of slope 0.003 in 2 mm pieces, 1.2 Y steps each",
       program(machine({200, 200, 200}, {6000, 6000, 2400}, {1000, 1000, 200}, {0, 0, 0}),
               LineInPieces(2.0, 0.003, 6000, 60, 1))},
      {"a line in 2.38 mm pieces, 1.15 Y steps each (4.6 times the acceleration)",
       program(machine({124.76, 124.76, 124.76}, {2736, 2736, 2736}, {228, 228, 228}, {0, 0, 0}),
               LineInPieces(2.383907, 0.009226 / 2.383907, 3715, 40, 1))},
      {"a line in 4.9 mm pieces, 0.89 Y steps each",
       program(machine({263.39, 263.39, 263.39}, {3209.5, 3209.5, 3209.5}, {476.9, 476.9, 476.9}, {0, 0, 0}),
               LineInPieces(4.909340, 0.003363 / 4.909340, 2117, 17, 1))},
      {"a line along Y in 0.3 mm pieces, 1.5 X steps each, with play",
       program(machine({400, 400, 400}, {3000, 3000, 600}, {300, 300, 100}, {4, 4, 0}),
               LineInPieces(0.3, 0.0125, 3000, 60, 2))},
      // X stood 196 ticks at the end of a joined line, then restarted at
      // full speed, while Y (34.4 mm/min, 63 steps of play) caught up.
      {"a 1.9 degree zigzag at a slow Y with 63 steps of play",
       program(machine({124.15, 119.63, 186.09}, {1836.5, 34.4, 875.3}, {1167.6, 124.5, 467.8}, {11, 63, 0}),
               Zigzag(0.830124, 0.013963, 1619, 10, 1))},
      {"a 1 degree zigzag at a Y of 20 mm/min with 5 steps of play",
       program(machine({80, 80, 80}, {1500, 20, 600}, {500, 50, 100}, {0, 5, 0}), Zigzag(1.0, 0.018, 822, 10, 1))},
      {"a 3 degree zigzag along Y at a slow X with play on both",
       program(machine({320, 250, 400}, {60, 4000, 600}, {80, 800, 100}, {30, 6, 0}), Zigzag(0.5, 0.026, 3000, 12, 2))},
  };
}

TChainProgram SeededProgram(uint64_t seed) {
  TSeededChoices choices(seed);
  return seed % 3 == 0 ? RandomShapeProgram(choices) : RandomProgram(choices);
}

std::string ChainListing(const TChainProgram& p) {
  const auto xyz = [](const TPosition& v) {
    return std::to_string(v.X) + " " + std::to_string(v.Y) + " " + std::to_string(v.Z);
  };
  std::string s = "steps/mm " + xyz(p.Machine.StepsPerMm) + ", max feed " + xyz(p.Machine.MaxFeedMmMin) + ", accel " +
                  xyz(p.Machine.AccelMmS2) + ", backlash " + xyz(p.Machine.BacklashSteps) + ", override " +
                  std::to_string(p.FeedOverride) + "\n";
  for (const std::string& l : p.Lines) s += "  " + l + "\n";
  return s;
}

namespace {

int64_t EnvNumber(const char* name, int64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  return std::strtoll(v, nullptr, 10);
}

}  // namespace

std::vector<std::string> RunRandomPrograms(int64_t count,
                                           const std::function<std::string(const TChainProgram&, int64_t&)>& check) {
  count = EnvNumber("CNC_RANDOM_PROGRAMS", count);
  const int64_t seed = EnvNumber("CNC_RANDOM_SEED", 20261214);
  std::vector<std::string> failures;
  int64_t ticks = 0;
  for (int64_t k = 0; k < count && failures.size() < 3; ++k) {
    const TChainProgram p = SeededProgram(static_cast<uint64_t>(seed + k));
    const std::string failure = check(p, ticks);
    if (!failure.empty()) failures.push_back("seed " + std::to_string(seed + k) + ": " + failure + "\n" + ChainListing(p));
  }
  std::printf("%lld programs, %.1f s of motion\n", static_cast<long long>(count), static_cast<double>(ticks) * kTickS);
  return failures;
}

}  // namespace cnc::testing
