#include "stamp.h"

#include "numtext.h"

#include <QDateTime>

namespace qtc {
namespace {

std::string TwoDigits(int v) {
  std::string s = FormatInt(v);
  if (s.size() < 2) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

std::string FormatStamp(const TStamp& when) {
  std::string out = FormatInt(when.Day);
  out += '-';
  out += FormatInt(when.Month);
  out += '-';
  out += TwoDigits(((when.Year % 100) + 100) % 100);
  out += ' ';
  out += TwoDigits(when.Hour);
  out += ':';
  out += TwoDigits(when.Minute);
  out += ':';
  out += TwoDigits(when.Second);
  return out;
}

TStamp NowStamp() {
  const QDateTime now = QDateTime::currentDateTime();
  return {now.date().year(), now.date().month(), now.date().day(),
          now.time().hour(), now.time().minute(), now.time().second()};
}

}  // namespace qtc
