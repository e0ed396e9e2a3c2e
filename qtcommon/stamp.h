// The local clock for the stamp that G-code writers put into a program's
// first line (the stamp's text form is numtext::FormatStamp).
#pragma once

#include "numtext.h"

namespace qtc {

numtext::TStamp NowStamp();

}  // namespace qtc
