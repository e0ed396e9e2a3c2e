// The date and time that the G-code writers put into a program's first line.
#pragma once

#include <string>

namespace qtc {

// Local date and time of writing.
struct TStamp {
  int Year = 2000, Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0;
};

// "13-12-26 21:05:09": day and month without leading zeros, two-digit year,
// then the 24-hour time with two digits per field.
std::string FormatStamp(const TStamp& when);

// The local clock now.
TStamp NowStamp();

}  // namespace qtc
