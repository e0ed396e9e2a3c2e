/*
 * Builds and reads back the grid's filter expressions. FilterExpression writes the field name, "=
 * " and the cell text in double quotes. ParseFilter trims spaces and tabs, reads a name of ASCII
 * letters, digits and underscores, then "=", then a value between the first and last characters,
 * which must both be double quotes.
 */
#include "filter.h"

namespace millcalc {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string FilterExpression(std::string_view field, std::string_view text) {
  std::string e(field);
  e += "= \"";
  e += text;
  e += '"';
  return e;
}

std::optional<TFilter> ParseFilter(std::string_view expression) {
  std::string_view s = Trim(expression);
  if (s.empty()) return TFilter{};
  size_t nameEnd = 0;
  while (nameEnd < s.size() && IsNameChar(s[nameEnd])) ++nameEnd;
  if (nameEnd == 0) return std::nullopt;  // no field name
  TFilter f{std::string(s.substr(0, nameEnd)), {}};
  s = Trim(s.substr(nameEnd));
  if (s.empty() || s.front() != '=') return std::nullopt;  // only equality is built
  s = Trim(s.substr(1));
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::nullopt;
  // Only the outer pair is stripped, so for D= "a""" the value is a"", with its inner quotes kept.
  f.Value = std::string(s.substr(1, s.size() - 2));
  return f;
}

}  // namespace millcalc
