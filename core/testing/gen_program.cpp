#include "gen_program.h"

#include <cmath>
#include <cstdint>
#include <random>

#include "numtext.h"

namespace cnc::bench {

namespace {

constexpr double kMmPerInch = 25.4;
// The tool's XY travel; arcs reach up to kCircleMaxRadiusMm beyond it, so the
// whole program stays inside 0..300 mm.
constexpr double kMinXYMm = 10.0;
constexpr double kMaxXYMm = 290.0;
constexpr double kCircleMaxRadiusMm = 5.0;
constexpr double kRowStepMm = 0.8;
constexpr double kSafeZMm = 5.0;

// Digits without a locale: the programs must read the same everywhere.
std::string Num(double v, int decimals) { return numtext::FormatFixed(v, decimals); }

class Generator {
 public:
  Generator(std::size_t lineCount, unsigned seed) : count_(lineCount), rng_(seed) {}

  std::vector<std::string> Run() {
    out_.reserve(count_ + 16);
    Header();
    // Sections repeat in a fixed rhythm with random lengths until the body
    // is full; the trailer always closes the program.
    while (Room() > 0) {
      MmPasses(Between(40, 160));
      if (Chance(0.5)) Circle();
      if (Chance(0.35)) RelativeBlock();
      if (Chance(0.3)) InchPasses(Between(20, 80));
      if (Chance(0.08)) SpindleStop();
    }
    Trailer();
    out_.resize(count_);
    return std::move(out_);
  }

 private:
  static constexpr std::size_t kTrailerLines = 5;

  std::ptrdiff_t Room() const {
    return static_cast<std::ptrdiff_t>(count_) - static_cast<std::ptrdiff_t>(kTrailerLines) -
           static_cast<std::ptrdiff_t>(out_.size());
  }
  void Emit(std::string line) { out_.push_back(std::move(line)); }

  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(rng_()) / 4294967296.0);
  }
  int Between(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<uint32_t>(hi - lo + 1)); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  // The surface being faced: gentle waves between about -2.8 and -0.2 mm.
  static double SurfaceZ(double x, double y) {
    return -1.5 + std::sin(x / 23.0) * std::cos(y / 31.0) + 0.3 * std::sin((x + y) / 11.0);
  }

  // Next point of the zig-zag: along X, then one row over in Y at the end of
  // a row, and back to the first row once the last one is done.
  void Advance() {
    const double step = Uniform(0.6, 1.4);
    x_ += dir_ * step;
    if (x_ > kMaxXYMm || x_ < kMinXYMm) {
      x_ = x_ > kMaxXYMm ? kMaxXYMm : kMinXYMm;
      dir_ = -dir_;
      y_ += kRowStepMm;
      if (y_ > kMaxXYMm) y_ = kMinXYMm;
    }
    z_ = SurfaceZ(x_, y_);
  }

  void Header() {
    Emit("%");
    Emit("(3D surfacing, ball nose D6)");
    Emit("G21 G90 G40 G17 ; metric, absolute");
    Emit("T6 M6");
    Emit("M3 S12000");
    Emit("M8");
    Emit("G0 Z" + Num(kSafeZMm, 3));
    Emit("G0 X" + Num(x_, 3) + " Y" + Num(y_, 3));
    z_ = SurfaceZ(x_, y_);
    Emit("G1 Z" + Num(z_, 4) + " F300");
  }

  void Trailer() {
    Emit("G0 Z" + Num(kSafeZMm, 3));
    Emit("M5");
    Emit("M9");
    Emit("M30");
    Emit("%");
  }

  void MmPasses(int n) {
    const int decimals = Chance(0.5) ? 3 : 4;
    Emit("(passes row " + Num(y_, 1) + ")");
    for (int i = 0; i < n && Room() > 0; ++i) {
      Advance();
      std::string line;
      if (i == 0) line = "G1 ";
      line += "X" + Num(x_, decimals) + " Y" + Num(y_, decimals) + " Z" + Num(z_, decimals);
      if (i == 0) line += " F" + std::to_string(Between(8, 15) * 100);
      if (i % 37 == 36) line += " ; check";
      Emit(std::move(line));
    }
  }

  void InchPasses(int n) {
    if (Room() < 2) return;
    Emit("G20 (inch section)");
    for (int i = 0; i < n && Room() > 1; ++i) {
      Advance();
      std::string line = "X" + Num(x_ / kMmPerInch, 4) + " Y" + Num(y_ / kMmPerInch, 4) +
                         " Z" + Num(z_ / kMmPerInch, 4);
      if (i == 0) line += " F" + std::to_string(Between(30, 60));
      Emit(std::move(line));
    }
    Emit("G21");
  }

  // A full circle in two halves around a point right of the tool, at the
  // current depth: to the far side and back, clockwise or counter-clockwise.
  void Circle() {
    if (Room() < 3) return;
    const double r = Uniform(2.0, kCircleMaxRadiusMm);
    const double x = x_;
    const double y = y_;
    const std::string g = Chance(0.5) ? "G2" : "G3";
    Emit(g + " X" + Num(x + 2 * r, 4) + " Y" + Num(y, 4) + " I" + Num(r, 4) + " J0");
    Emit(g + " X" + Num(x, 4) + " Y" + Num(y, 4) + " I" + Num(-r, 4) + " J0.0000");
    Emit("G1 X" + Num(x, 3) + " Y" + Num(y, 3));
  }

  // A small closed loop in relative words; it ends where it began.
  void RelativeBlock() {
    if (Room() < 6) return;
    const double a = Uniform(0.5, 3.0);
    const double b = Uniform(0.2, 1.5);
    Emit("G91");
    Emit("G1 X" + Num(a, 3) + " Y0.000");
    Emit("Y" + Num(b, 3) + " Z-0.100");
    Emit("X" + Num(-a, 3));
    Emit("Y" + Num(-b, 3) + " Z0.100");
    Emit("G90");
  }

  void SpindleStop() {
    if (Room() < 7) return;
    Emit("G0 Z" + Num(kSafeZMm, 3));
    Emit("M5 M9");
    Emit("(spindle stopped for inspection)");
    Emit("M3 S" + std::to_string(Between(80, 160) * 100));
    Emit("M8");
    Emit("G0 X" + Num(x_, 3) + " Y" + Num(y_, 3));
    Emit("G1 Z" + Num(z_, 4) + " F300");
  }

  std::size_t count_;
  std::mt19937 rng_;
  std::vector<std::string> out_;
  double x_ = kMinXYMm;
  double y_ = kMinXYMm;
  double z_ = 0.0;
  double dir_ = 1.0;
};

}  // namespace

std::vector<std::string> GenerateSurfacingProgram(std::size_t lineCount, unsigned seed) {
  return Generator(lineCount, seed).Run();
}

}  // namespace cnc::bench
