#include "numtext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace numtext {
namespace {

constexpr int kGeneralDigits = 15;
// Decimal exponents (of the rounded value) written without exponent
// notation: 1E-5 <= |v| < 1E15.
constexpr int kPlainExpMin = -5;
constexpr int kPlainExpMax = 14;

std::string NonFinite(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Inf" : "Inf";
}

std::string_view TrimBlanks(std::string_view s) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The text that from_chars must take whole: blanks trimmed, one leading "+"
// dropped (from_chars itself refuses it), but never "+-".
std::optional<std::string_view> NumberBody(std::string_view text) {
  std::string_view s = TrimBlanks(text);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  return s;
}

}  // namespace

std::string FormatInt(int64_t v) {
  std::array<char, 24> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return std::string(buf.data(), r.ptr);
}

// The value is rounded to 15 significant digits once, by to_chars in
// scientific form; the choice between plain and exponent notation is made on
// the rounded exponent, so 9.999999999999999E14 becomes 1E15, not
// 1000000000000000.
std::string FormatGeneral(double v) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (v == 0.0) return "0";
  std::array<char, 40> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific,
                         kGeneralDigits - 1);
  std::string_view s(buf.data(), static_cast<size_t>(r.ptr - buf.data()));
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  // s is now d.dddddddddddddde[+-]x...
  const size_t ePos = s.find('e');
  std::string digits;
  digits += s[0];
  digits.append(s.substr(2, ePos - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string_view expText = s.substr(ePos + 1);
  if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
  int exp = 0;
  std::from_chars(expText.data(), expText.data() + expText.size(), exp);

  std::string out = negative ? "-" : "";
  if (exp < kPlainExpMin || exp > kPlainExpMax) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += FormatInt(exp);
  } else if (exp >= 0) {
    const size_t intLen = static_cast<size_t>(exp) + 1;
    if (digits.size() <= intLen) {
      out += digits;
      out.append(intLen - digits.size(), '0');
    } else {
      out.append(digits, 0, intLen);
      out += '.';
      out.append(digits, intLen);
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
  }
  return out;
}

std::string FormatPlain(double v) {
  std::string general = FormatGeneral(v);
  if (!std::isfinite(v) || general.find('E') == std::string::npos) return general;
  std::string out = FormatFixed(v, std::fabs(v) < 1.0 ? kPlainTinyDecimals : 0);
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out == "-0" ? "0" : out;
}

std::string FormatFixed(double v, int decimals) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (decimals < 0) decimals = 0;
  if (decimals > kMaxFixedDecimals) decimals = kMaxFixedDecimals;
  // The largest double has 309 integer digits.
  std::array<char, 320 + kMaxFixedDecimals> buf{};
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  std::string out(buf.data(), r.ptr);
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

std::optional<double> ParseFloat(std::string_view text) {
  const auto body = NumberBody(text);
  if (!body) return std::nullopt;
  double v = 0.0;
  const auto [end, ec] =
      std::from_chars(body->data(), body->data() + body->size(), v, std::chars_format::general);
  if (ec != std::errc{} || end != body->data() + body->size()) return std::nullopt;
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  const auto body = NumberBody(text);
  if (!body) return std::nullopt;
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(body->data(), body->data() + body->size(), v);
  if (ec != std::errc{} || end != body->data() + body->size()) return std::nullopt;
  return v;
}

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

// Comments follow the interpreter's rule: ( or [ opens one, the next ) or ]
// closes it, an open one runs to the end; ; ends the line.
bool HasExponentNumber(std::string_view line) {
  // Most lines have no E at all, and the loader asks of every line.
  if (line.find_first_of("Ee") == std::string_view::npos) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  bool inComment = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inComment) {
      inComment = c != ')' && c != ']';
    } else if (c == '(' || c == '[') {
      inComment = true;
    } else if (c == ';') {
      return false;
    } else if ((c == 'E' || c == 'e') && i > 0 && (digit(line[i - 1]) || line[i - 1] == '.') &&
               i + 1 < line.size() && (digit(line[i + 1]) || line[i + 1] == '-' || line[i + 1] == '+')) {
      return true;
    }
  }
  return false;
}

}  // namespace numtext
