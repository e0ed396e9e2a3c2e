/*
 * Wraps numtext's std::string number formatters and parsers for QString callers, converting the
 * text around each call so the output and the parsing rules stay identical.
 */
#include "qnumtext.h"

namespace qtc {

QString FormatGeneralQ(double v) { return QString::fromStdString(numtext::FormatGeneral(v)); }

QString FormatFixedQ(double v, int decimals) { return QString::fromStdString(numtext::FormatFixed(v, decimals)); }

QString FormatIntQ(int64_t v) { return QString::fromStdString(numtext::FormatInt(v)); }

// toStdString hands the parser the text as UTF-8, the same bytes a std caller would pass.
std::optional<double> ParseFloat(const QString& text) { return numtext::ParseFloat(text.toStdString()); }

std::optional<int32_t> ParseInt32(const QString& text) { return numtext::ParseInt32(text.toStdString()); }

}  // namespace qtc
