// The programs keep their texts (Russian included) as UTF-8 byte strings;
// the widgets take QString.
#pragma once

#include <QString>

namespace qtc {

inline QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace qtc
