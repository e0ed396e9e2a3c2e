// Angle and ramp helpers shared by the planner, the compensation and the
// preview. Angles are radians in [0, 2pi); speeds in mm/s, accelerations in
// mm/s^2 as the planner uses them.
#pragma once

namespace cnc {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// The angle a brought into [0, 2pi).
double WrapAngle(double a);
// Polar angle of (x, y) from its cosine x / r; r is the caller's radius, so a
// point off the circle is projected by its x and the sign of its y.
double AngleFromCos(double x, double y, double r);
// Direction of the vector (x, y); 0 for the zero vector.
double VectorAngle(double x, double y);
// Direction of travel on a G2 (motion 2) or G3 (motion 3) arc at the point
// whose polar angle is theta.
double ArcTangentAngle(double theta, int motion);
// Distance to accelerate from standstill to v and brake back at a.
double RampDistance(double v, double a);

}  // namespace cnc
