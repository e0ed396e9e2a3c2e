// The tables of cases the number texts are checked against: numtext's own
// test checks the std forms with them, qtcommon's test the QString forms.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace numtext::cases {

struct TGeneral { double in; const char* out; };
inline std::vector<TGeneral> General() {
  const double inf = std::numeric_limits<double>::infinity();
  return {
      {0.0, "0"}, {-0.0, "0"}, {12.0, "12"}, {-3.0, "-3"}, {0.25, "0.25"}, {100.0, "100"},
      // binary noise disappears at 15 digits
      {0.1, "0.1"}, {0.1 + 0.2, "0.3"}, {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"}, {-2.0 / 3.0, "-0.666666666666667"},
      // lower edge: 1E-5 is still plain, anything below is not
      {0.00001, "0.00001"}, {-0.0000123, "-0.0000123"}, {0.000009, "9E-6"},
      {1.5e-7, "1.5E-7"}, {-1e-300, "-1E-300"},
      // the decision is taken after rounding
      {9.9999999999999999e-6, "0.00001"}, {9.999999999999999e14, "1E15"},
      // upper edge
      {999999999999999.0, "999999999999999"}, {1e14, "100000000000000"}, {1e15, "1E15"},
      {123456789012345678.0, "1.23456789012346E17"}, {-2.5e20, "-2.5E20"},
      {std::nan(""), "NaN"}, {inf, "Inf"}, {-inf, "-Inf"},
  };
}

struct TFixed { double in; int decimals; const char* out; };
inline std::vector<TFixed> Fixed() {
  return {
      {100.0, 3, "100.000"}, {-0.25, 3, "-0.250"}, {100.0 / 34.0, 3, "2.941"},
      {100.0 / 12.0, 3, "8.333"}, {2.0 / 3.0, 3, "0.667"},
      // 1.0005 is stored just below the half, 0.0625 and 0.1875 are exact ties (to even)
      {1.0005, 3, "1.000"}, {0.0625, 3, "0.062"}, {0.1875, 3, "0.188"},
      {2.5, 0, "2"}, {3.5, 0, "4"},
      // a value that rounds to zero carries no minus sign
      {-0.0004, 3, "0.000"}, {-0.0, 3, "0.000"}, {-1e-17, 2, "0.00"}, {-0.0006, 3, "-0.001"},
      // no exponent fallback, however large or small
      {1e20, 2, "100000000000000000000.00"}, {9e-6, 3, "0.000"},
      {std::nan(""), 3, "NaN"},
  };
}

struct TInt { int64_t in; const char* out; };
inline std::vector<TInt> Int() {
  return {{0, "0"}, {333, "333"}, {-7, "-7"}, {1234567, "1234567"}, {INT64_MIN, "-9223372036854775808"}};
}

struct TFloatIn { const char* in; std::optional<double> out; };
inline std::vector<TFloatIn> FloatIn() {
  return {
      {"12.5", 12.5}, {"  -1 ", -1.0}, {"+3", 3.0}, {".5", 0.5}, {"5.", 5.0}, {"1e3", 1000.0},
      {"-0", -0.0},
      {"1,5", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt}, {"abc", std::nullopt},
      {"1.2.3", std::nullopt}, {"12mm", std::nullopt}, {"+-1", std::nullopt}, {"++1", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
      {"0x10", std::nullopt}, {"-", std::nullopt},
  };
}

struct TInt32In { const char* in; std::optional<int32_t> out; };
inline std::vector<TInt32In> Int32In() {
  return {
      {"1000", 1000}, {" -5 ", -5}, {"+7", 7}, {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"2147483648", std::nullopt}, {"12.5", std::nullopt}, {"1e3", std::nullopt},
      {"", std::nullopt}, {"F1000", std::nullopt},
  };
}

}  // namespace numtext::cases
