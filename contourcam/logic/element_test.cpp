/*
 * Checks ElementToGcode against one table of cases: every element kind, the sign combinations of
 * the rectangle figures, a rounded rectangle's radius cut down, set to zero or negative, a
 * circle's direction under each compensation mode, binary noise written as a plain number, and
 * kinds outside the enumeration. A second test pins FormatMoveLine's arc words and the sign rule
 * of SignPlusMinus.
 */
#include "element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cam {
namespace {

using Lines = std::vector<std::string>;
using cnc::MakePos;

// One row of the table: `what` labels a failure, s, t and c are the start point, target point and
// ijk, `comp` is the compensation mode (40, 41 or 42) and `want` is the exact list of lines
// expected.
struct Case {
  const char* what;
  int32_t kind;
  cnc::TPosition s, t, c;
  int32_t comp;
  Lines want;
};

TEST(ElementToGcode, EveryKindAndSign) {
  // Value-initialised, so every coordinate is zero; used as the start point and as the ijk of
  // kinds that read none.
  const cnc::TPosition o{};
  const Case cases[] = {
      {"rapid", 0, o, MakePos(10, 5, 0), o, 40, {"G0 X10 Y5"}},
      {"line", 1, o, MakePos(-2.5, 0.125, 0), o, 40, {"G1 X-2.5 Y0.125"}},
      {"cw arc", 2, o, MakePos(10, 5, 0), MakePos(2.5, -1, 0), 40, {"G2 X10 Y5 I2.500 J-1.000"}},
      {"ccw arc", 3, o, MakePos(10, 5, 0), MakePos(2.5, -1, 0), 40, {"G3 X10 Y5 I2.500 J-1.000"}},
      {"rectangle, same signs", 4, o, MakePos(10, 5, 0), o, 40,
       {"G1 X10", "G1 Y5", "G1 X0", "G1 Y0"}},
      {"rectangle, both negative", 4, MakePos(5, 5, 0), MakePos(1, 2, 0), o, 40,
       {"G1 X1", "G1 Y2", "G1 X5", "G1 Y5"}},
      {"rectangle, signs differ", 4, o, MakePos(10, -5, 0), o, 40,
       {"G1 Y-5", "G1 X10", "G1 Y0", "G1 X0"}},
      {"rounded rectangle, same signs", 5, o, MakePos(20, 10, 0), MakePos(2, 0, 0), 40,
       {"G0 X0 Y2", "G1 Y8", "G2 X2 Y10 I2.000 J0.000", "G1 X18", "G2 X20 Y8 I0.000 J-2.000",
        "G1 Y2", "G2 X18 Y0 I-2.000 J0.000", "G1 X2", "G2 X0 Y2 I0.000 J2.000"}},
      {"rounded rectangle, signs differ", 5, o, MakePos(20, -10, 0), MakePos(2, 0, 0), 40,
       {"G0 X2 Y0", "G1 X18", "G2 X20 Y-2 I0.000 J-2.000", "G1 Y-8", "G2 X18 Y-10 I-2.000 J0.000",
        "G1 X2", "G2 X0 Y-8 I0.000 J2.000", "G1 Y-2", "G2 X2 Y0 I2.000 J0.000"}},
      {"rounded rectangle, both negative", 5, MakePos(20, 10, 0), o, MakePos(2, 0, 0), 40,
       {"G0 X20 Y8", "G1 Y2", "G2 X18 Y0 I-2.000 J0.000", "G1 X2", "G2 X0 Y2 I0.000 J2.000",
        "G1 Y8", "G2 X2 Y10 I2.000 J0.000", "G1 X18", "G2 X20 Y8 I0.000 J-2.000"}},
      // A radius beyond half the shorter side is cut down to it.
      {"rounded rectangle, radius too large", 5, o, MakePos(10, 4, 0), MakePos(5, 0, 0), 40,
       {"G0 X0 Y2", "G1 Y2", "G2 X2 Y4 I2.000 J0.000", "G1 X8", "G2 X10 Y2 I0.000 J-2.000",
        "G1 Y2", "G2 X8 Y0 I-2.000 J0.000", "G1 X2", "G2 X0 Y2 I0.000 J2.000"}},
      // Without a radius, no arcs: the plain clockwise rectangle.
      {"rounded rectangle, radius 0", 5, o, MakePos(20, 10, 0), o, 40,
       {"G0 X0 Y0", "G1 Y10", "G1 X20", "G1 Y0", "G1 X0"}},
      {"rounded rectangle, negative radius", 5, o, MakePos(20, 10, 0), MakePos(-3, 0, 0), 40,
       {"G0 X0 Y0", "G1 Y10", "G1 X20", "G1 Y0", "G1 X0"}},
      {"circle under G41", 6, o, MakePos(50, 50, 0), MakePos(10, 0, 0), 41,
       {"G0 X40 Y50", "G3 X60 I10.000 J0", "G3 X40 I-10.000 J0"}},
      {"circle under G40", 6, o, MakePos(50, 50, 0), MakePos(10, 0, 0), 40,
       {"G0 X40 Y50", "G2 X60 I10.000 J0", "G2 X40 I-10.000 J0"}},
      {"circle under G42", 6, o, MakePos(50, 50, 0), MakePos(10, 0, 0), 42,
       {"G0 X40 Y50", "G2 X60 I10.000 J0", "G2 X40 I-10.000 J0"}},
      // t.X - r is -5.55E-17 in doubles: written 0, never in exponent form.
      {"circle, noise at its left edge", 6, o, MakePos(0.3, 1, 0), MakePos(0.1 + 0.2, 0, 0), 40,
       {"G0 X0 Y1", "G2 X0.6 I0.300 J0", "G2 X0 I-0.300 J0"}},
      {"drill point", 7, o, MakePos(10, 5, 0), MakePos(3, 3, 0), 40, {"G0 X10 Y5"}},
      {"kind 8", 8, o, MakePos(10, 5, 0), o, 40, {}},
      {"kind -1", -1, o, MakePos(10, 5, 0), o, 40, {}},
  };
  for (const auto& c : cases) {
    // Seeded with a stray line so each case proves the call replaces `lines` instead of appending
    // to it; for kinds 8 and -1 the expected result is an empty list.
    Lines lines = {"left over"};
    ElementToGcode(c.kind, lines, c.s, c.t, c.c, c.comp);
    EXPECT_EQ(lines, c.want) << c.what;
  }
}

TEST(FormatMoveLine, ArcWordsOnlyAboveG1) {
  EXPECT_EQ(FormatMoveLine(0, 1, 2, 3, 4), "G0 X1 Y2");
  EXPECT_EQ(FormatMoveLine(1, 1, 2, 3, 4), "G1 X1 Y2");
  EXPECT_EQ(FormatMoveLine(3, 1, 2, -0.0004, 1.0005), "G3 X1 Y2 I0.000 J1.000");
  // Zero and negative zero both count as non-negative, while even -1e-300 gives -1.
  EXPECT_EQ(SignPlusMinus(0.0), 1);
  EXPECT_EQ(SignPlusMinus(-0.0), 1);
  EXPECT_EQ(SignPlusMinus(-1e-300), -1);
}

}  // namespace
}  // namespace cam
