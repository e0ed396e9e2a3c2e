// Numbers as text for every program and the core: the written forms and the
// reading of typed numbers, in standard C++ only. None of it follows the
// user's locale: the decimal separator is always "." (a Russian desktop
// would otherwise give a comma, which the controller's interpreter cannot
// read). The window programs' QString forms are in qtcommon/qnumtext.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numtext {

// General form: up to 15 significant digits after rounding, no trailing
// zeros, no point for a whole number (12, -3, 0.25). Exponent notation only
// for a non-zero magnitude below 0.00001 or at or above 1E15: the mantissa
// without trailing zeros, "E", the exponent with "-" only when negative and
// no leading zeros (9E-6, 1.5E15). Zero, also negative zero, is "0".
// Not finite: "NaN", "Inf", "-Inf".
std::string FormatGeneral(double v);

// The form every G-code writer uses: the general form, but never with an
// exponent, which the controller's interpreter stops at (a depth written
// -2.77555756156289E-17 would be read as -2.77555756156289 and cut that much
// too deep). Below 1E-5 in magnitude the value is written with
// kPlainTinyDecimals decimals, so the float noise of repeated subtraction
// comes out "0"; from 1E15 up it is written as a whole number.
inline constexpr int kPlainTinyDecimals = 6;
std::string FormatPlain(double v);

// Whole numbers in plain decimal, "-" only when negative (F333, 2026).
std::string FormatInt(int64_t v);

// Fixed form: exactly `decimals` decimals (0 to kMaxFixedDecimals), rounded
// to nearest with exact ties to even; never an exponent. A value that rounds
// to zero carries no minus sign (0.000). Not finite: as FormatGeneral.
inline constexpr int kMaxFixedDecimals = 30;
std::string FormatFixed(double v, int decimals);

// A typed number: blanks around it are ignored, a leading "+" is allowed,
// "." is the only decimal separator, an exponent is accepted. nullopt for
// anything else, and for infinities and NaN, which no field can mean.
std::optional<double> ParseFloat(std::string_view text);

// A typed whole number in the 32-bit range, same blanks and sign rules.
std::optional<int32_t> ParseInt32(std::string_view text);

// True when a number on a G-code line runs straight into an exponent: an E
// or e right after a digit or point and followed by a digit or sign (X1E1,
// Y2.5e-3), outside comments in parentheses or brackets and before a ";"
// comment. The controller's interpreter reads such a number only up to the
// E, so the controller refuses the line.
bool HasExponentNumber(std::string_view line);

// The date and time a G-code writer puts into a program's first line.
struct TStamp {
  int Year = 2000, Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0;
};

// "13-12-26 21:05:09": day and month without leading zeros, two-digit year,
// then the 24-hour time with two digits per field.
std::string FormatStamp(const TStamp& when);

}  // namespace numtext
