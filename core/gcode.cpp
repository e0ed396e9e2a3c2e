#include "gcode.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace cnc {

namespace {

// Inch words are scaled in extended precision and only then stored as double,
// so that X1 in inch mode is the double nearest to 25.4 mm.
constexpr long double kMmPerInch = 25.4L;

constexpr uint8_t kUnitsInch = 20;
constexpr uint8_t kDistRelative = 91;

bool IsFloatChar(char c) { return IsNumberChar(c) || IsDecimalPoint(c); }

// Index one past the number characters that start at `from`.
size_t ScanNumber(std::string_view s, size_t from, bool allowPoint) {
  size_t end = from;
  while (end < s.size() && (allowPoint ? IsFloatChar(s[end]) : IsNumberChar(s[end]))) ++end;
  return end;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // Empty, lone '-', out of range, or a '-' after the first digit.
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

std::optional<double> ParseFloat(std::string_view text) {
  double value = 0.0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  // Text left over means a second '.' or a misplaced '-' (X1.2.3, X5-).
  if (ptr != last) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Only hundreds of zeros after the point get here without overflowing;
    // such a number is zero, not an error. Anything else is an overflow.
    const size_t digitsFrom = text.front() == '-' ? 1 : 0;
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(digitsFrom, point == std::string_view::npos
                                                               ? std::string_view::npos
                                                               : point - digitsFrom);
    if (whole.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    return digitsFrom ? -0.0 : 0.0;
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

// Converts a length word to mm; false when the scaled value is not finite.
bool LengthToMm(double value, double& mm) {
  if (CurrentCmd.Units == kUnitsInch) {
    mm = static_cast<double>(static_cast<long double>(value) * kMmPerInch);
  } else {
    mm = value;
  }
  return std::isfinite(mm);
}

// Hot-path stripping target: reused so that a line costs no allocation once
// the buffer has grown to the longest line seen.
thread_local std::string tStripped;

}  // namespace

void StripBlanksAndComments(std::string_view line, std::string& out) {
  out.clear();
  bool inComment = false;
  for (const char c : line) {
    if (inComment) {
      // Either closing bracket ends either kind; comments do not nest.
      if (c == ')' || c == ']') inComment = false;
    } else if (c == '(' || c == '[') {
      inComment = true;
    } else if (c != ' ') {
      out.push_back(c);
    }
  }
}

std::string StripBlanksAndComments(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  StripBlanksAndComments(line, out);
  return out;
}

std::optional<int32_t> ReadIntAt(std::string_view text, int32_t& pos) {
  // pos is 1-based on the letter, so the number starts at 0-based index pos.
  const size_t from = static_cast<size_t>(pos);
  if (pos < 0 || from > text.size()) return std::nullopt;
  const size_t end = ScanNumber(text, from, false);
  pos = static_cast<int32_t>(end);
  return ParseInt(text.substr(from, end - from));
}

std::optional<double> ReadFloatAt(std::string_view text, int32_t& pos) {
  const size_t from = static_cast<size_t>(pos);
  if (pos < 0 || from > text.size()) return std::nullopt;
  const size_t end = ScanNumber(text, from, true);
  pos = static_cast<int32_t>(end);
  return ParseFloat(text.substr(from, end - from));
}

void DoGWord(int32_t n) {
  switch (n) {
    case 0: case 1: case 2: case 3:
      CurrentCmd.Motion = static_cast<uint8_t>(n);
      CurrentCmd.ModalMotion = static_cast<uint8_t>(n);
      break;
    case 20: case 21:
      CurrentCmd.Units = static_cast<uint8_t>(n);
      break;
    case 40: case 41: case 42:
      CurrentCmd.Comp = static_cast<uint8_t>(n);
      break;
    case 43: case 44:
      CurrentCmd.LenComp = static_cast<uint8_t>(n);
      break;
    case 90: case 91:
      CurrentCmd.DistMode = static_cast<uint8_t>(n);
      break;
    default:
      break;  // G17, G49, G64 and the like: accepted, ignored
  }
}

void DoMWord(int32_t n) {
  auto setWord = [](int bit) { CurrentCmd.WordFlags |= static_cast<uint8_t>(1u << bit); };
  switch (n) {
    case 0: case 1: case 2: case 30:
      setWord(kWordProgramStop);
      break;
    case 3: case 4: case 5:
      CurrentCmd.SpindleM = static_cast<uint8_t>(n);
      setWord(kWordSpindle);
      break;
    case 6:
      setWord(kWordToolChange);
      break;
    case 8: case 9:
      CurrentCmd.CoolantM = static_cast<uint8_t>(n);
      setWord(kWordCoolant);
      break;
    default:
      break;
  }
}

void ResetInterpreter(const TPosition& start) {
  CurrentCmd = TGCommand{};
  CurrentCmd.Units = 21;
  CurrentCmd.Comp = 40;
  CurrentCmd.Start = start;
  CurrentCmd.Target = start;
}

// Words act one by one in the order they stand, each against the state the
// words before it left (G20 X1 is 25.4 mm, X1 G20 is 1 mm). A word whose
// number cannot be read ends the line at once with -1; what earlier words
// wrote stays. Only after the last word are Motion and Delta settled.
int32_t ParseGcodeLine(std::string_view line) {
  TGCommand& cmd = CurrentCmd;
  cmd.WordFlags = 0;
  cmd.AxisFlags = 0;
  if (CoreProfile == cpController) cmd.IJK = TPosition{};

  std::string& s = tStripped;
  StripBlanksAndComments(line, s);
  const std::string_view text(s);

  int32_t words = 0;
  size_t i = 0;
  auto readInt = [&]() -> std::optional<int32_t> {
    const size_t end = ScanNumber(text, i + 1, false);
    const auto v = ParseInt(text.substr(i + 1, end - i - 1));
    i = end;
    return v;
  };
  auto readFloat = [&]() -> std::optional<double> {
    const size_t end = ScanNumber(text, i + 1, true);
    const auto v = ParseFloat(text.substr(i + 1, end - i - 1));
    i = end;
    return v;
  };
  auto setAxis = [&](int bit) { cmd.AxisFlags |= static_cast<uint8_t>(1u << bit); };
  auto setWord = [&](int bit) { cmd.WordFlags |= static_cast<uint8_t>(1u << bit); };
  // X, Y, Z: relative to Start under G91, each axis on its own.
  auto axisWord = [&](double TPosition::*axis, int bit) -> bool {
    const auto v = readFloat();
    double mm = 0.0;
    if (!v || !LengthToMm(*v, mm)) return false;
    const double target = cmd.DistMode == kDistRelative ? cmd.Start.*axis + mm : mm;
    if (!std::isfinite(target)) return false;  // overflow while adding to Start
    cmd.Target.*axis = target;
    setAxis(bit);
    ++words;
    return true;
  };
  // I, J, K: always relative to Start, never scaled by G91.
  auto centreWord = [&](double TPosition::*axis, int bit) -> bool {
    const auto v = readFloat();
    double mm = 0.0;
    if (!v || !LengthToMm(*v, mm)) return false;
    cmd.IJK.*axis = mm;
    setAxis(bit);
    ++words;
    return true;
  };

  while (i < text.size()) {
    const char c = text[i];
    bool ok = true;
    switch (c) {
      case ';':
        i = text.size();
        continue;
      case 'N':
      case 'H':
        ok = readInt().has_value();  // read for validity only, not counted
        break;
      case 'G': {
        const auto n = readInt();
        if ((ok = n.has_value())) {
          DoGWord(*n);
          ++words;
        }
        break;
      }
      case 'M': {
        const auto n = readInt();
        if ((ok = n.has_value())) {
          cmd.Motion = kNoMotion;
          DoMWord(*n);
          ++words;
        }
        break;
      }
      case 'F': {
        const auto n = readInt();
        int32_t feed = 0;
        if (n) {
          if (cmd.Units == kUnitsInch) {
            // A feed that leaves 32 bits once scaled fails instead of wrapping.
            ok = RoundChecked(static_cast<double>(kMmPerInch * static_cast<long double>(*n)), feed);
          } else {
            feed = *n;
          }
        } else {
          ok = false;
        }
        if (ok) {
          cmd.F = feed;
          setWord(kWordF);
          ++words;
        }
        break;
      }
      case 'S': {
        const auto n = readInt();
        if ((ok = n.has_value())) {
          cmd.S = *n;
          setWord(kWordS);
          ++words;
        }
        break;
      }
      case 'T': {
        const auto n = readInt();
        if ((ok = n.has_value())) {
          cmd.T = *n;
          ++words;
        }
        break;
      }
      case 'D': {
        if ((ok = readInt().has_value())) {
          setWord(kWordD);
          ++words;
        }
        break;
      }
      case 'X': ok = axisWord(&TPosition::X, kAxisX); break;
      case 'Y': ok = axisWord(&TPosition::Y, kAxisY); break;
      case 'Z': ok = axisWord(&TPosition::Z, kAxisZ); break;
      case 'I': ok = centreWord(&TPosition::X, kAxisIK); break;
      case 'J': ok = centreWord(&TPosition::Y, kAxisJ); break;
      case 'K': ok = centreWord(&TPosition::Z, kAxisIK); break;
      default:
        // '%', lower-case letters, unknown letters, digits and signs: one
        // character at a time, so the number of an unknown word is skipped too.
        ++i;
        break;
    }
    if (!ok) return -1;
  }

  // A line with axis words moves with the program's modal motion even when
  // an M word or an earlier line without axis words cleared Motion: dropping
  // the move would leave the run's path end and the machine apart.
  if (cmd.AxisFlags != 0) cmd.Motion = cmd.ModalMotion;
  if (cmd.Motion >= 1 && cmd.Motion <= 3) cmd.Delta = PosSub(cmd.Target, cmd.Start);
  if (cmd.AxisFlags == 0) cmd.Motion = kNoMotion;
  return words;
}

}  // namespace cnc
