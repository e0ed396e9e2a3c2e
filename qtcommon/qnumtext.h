// The QString forms of the number texts (numtext.h) for the window
// programs: the same texts, the same rules, never the user's locale.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "numtext.h"

namespace qtc {

QString FormatGeneralQ(double v);
QString FormatFixedQ(double v, int decimals);
QString FormatIntQ(int64_t v);

std::optional<double> ParseFloat(const QString& text);
std::optional<int32_t> ParseInt32(const QString& text);

}  // namespace qtc
