// The table's filter expressions: the text the grid builds from a clicked
// cell, a field name, "=", a blank and the cell's text in double quotes
// (MATERIAL= "Фторопласт"). An empty expression lets every row through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace millcalc {

struct TFilter {
  std::string Field;  // empty: every row passes
  std::string Value;  // compared whole with the field's text
};

// The expression a click on `field`'s cell holding `text` gives.
std::string FilterExpression(std::string_view field, std::string_view text);

// Parses an expression; nullopt when it is not of that form. The quoted
// value runs to the last double quote, so a cell text holding quotes of its
// own still means exactly that text and cannot change what is compared.
std::optional<TFilter> ParseFilter(std::string_view expression);

}  // namespace millcalc
