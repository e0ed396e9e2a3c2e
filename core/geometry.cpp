#include "geometry.h"

#include <cmath>

namespace cnc {

// An angle this close below 2pi is taken as 0, so that a tangent computed
// from floating-point input lands on one side of the wrap consistently.
static constexpr double kWrapTolerance = 0.0001;

double WrapAngle(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0.0 ? a + kTwoPi : a;
}

double AngleFromCos(double x, double y, double r) {
  const double q = x / r;
  if (q > 1.0) return 0.0;
  if (q < -1.0) return kPi;
  if (std::isnan(q)) return 0.0;  // r = 0 or a non-finite input has no direction
  const double t = std::acos(q);
  return y >= 0.0 ? t : kTwoPi - t;
}

double VectorAngle(double x, double y) {
  const double r = std::sqrt(x * x + y * y);
  if (r == 0.0) return 0.0;
  return AngleFromCos(x, y, r);
}

double ArcTangentAngle(double theta, int motion) {
  double a = theta;
  if (motion == 2) a = theta - kPi / 2.0;
  if (motion == 3) a = theta + kPi / 2.0;
  if (a < 0.0) a += kTwoPi;
  if (a >= kTwoPi - kWrapTolerance) a -= kTwoPi;
  return a;
}

double RampDistance(double v, double a) { return v * (v / a); }

}  // namespace cnc
