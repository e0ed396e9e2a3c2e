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

// Number characters start at `from`: the readers below walk them once,
// finding where they end and converting them on the way. What a reader
// returns is what std::from_chars makes of the whole run of characters:
// a value, or nothing when they are not one number.

// An optional '-' and at least one digit within 32 bits.
std::optional<int32_t> ReadInteger(std::string_view s, size_t from, size_t& end) {
  constexpr int64_t kLimit = int64_t{1} << 31;  // |INT32_MIN|
  const char* const begin = s.data();
  const char* const last = begin + s.size();
  const char* p = begin + from;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  int64_t value = 0;
  bool digits = false;
  bool stray = false;
  for (; p != last; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit <= 9) {
      // Past the limit the value only has to stay past it.
      if (value <= kLimit) value = value * 10 + digit;
      digits = true;
    } else if (*p == '-') {
      stray = true;  // a '-' after the first character
    } else {
      break;
    }
  }
  end = static_cast<size_t>(p - begin);
  if (!digits || stray) return std::nullopt;  // also a lone '-'
  if (negative) value = -value;
  if (value < -kLimit || value > kLimit - 1) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<double> ParseFloat(std::string_view text);

// Exact powers of ten: every one up to 1e22 is a double without rounding.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kLargestExactInteger = uint64_t{1} << 53;
constexpr int kMaxFastDigits = 19;  // 10^19 - 1 still fits 64 bits
constexpr int kMaxFastFractionDigits = 22;

// The decimals of a program ("12.345", "-0.5") are short. Their digits
// without the point form an integer m and the point stands k places from
// the end; when m is at most 2^53 and k at most 22, m and 10^k are exact
// doubles and one IEEE division rounds their quotient correctly: the very
// double std::from_chars gives (Clinger's fast path). Anything else (many
// digits, a misplaced '-' or a second '.', no digit at all) goes to
// ParseFloat.
std::optional<double> ReadDecimal(std::string_view s, size_t from, size_t& end) {
  const char* const begin = s.data();
  const char* const last = begin + s.size();
  const char* p = begin + from;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  uint64_t m = 0;
  int digits = 0;
  int fractionDigits = 0;
  bool point = false;
  bool fast = true;
  for (; p != last; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit <= 9) {
      if (++digits > kMaxFastDigits) fast = false;
      m = m * 10 + digit;  // wraps only when no longer fast
      fractionDigits += point ? 1 : 0;
    } else if (*p == '.') {
      fast = fast && !point;
      point = true;
    } else if (*p == '-') {
      fast = false;
    } else {
      break;
    }
  }
  end = static_cast<size_t>(p - begin);
  if (fast && digits > 0 && m <= kLargestExactInteger && fractionDigits <= kMaxFastFractionDigits) {
    const double value = static_cast<double>(m) / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
  }
  return ParseFloat(s.substr(from, end - from));
}

// The general case of a decimal, through std::from_chars.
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
bool LengthToMm(uint8_t units, double value, double& mm) {
  if (units == kUnitsInch) {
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
  // Written through a pointer into room for the whole line, then cut to
  // what was kept: every character is stored, and a blank is overwritten by
  // the next, which costs less than a branch or a push_back per character.
  out.resize(line.size());
  char* const first = out.data();
  char* o = first;
  const size_t n = line.size();
  for (size_t k = 0; k < n; ++k) {
    const char c = line[k];
    if (c == '(' || c == '[') {
      // Either closing bracket ends either kind; comments do not nest, and
      // one left open runs to the end of the line.
      do {
        ++k;
      } while (k < n && line[k] != ')' && line[k] != ']');
      continue;
    }
    *o = c;
    o += c != ' ' ? 1 : 0;
  }
  out.resize(static_cast<size_t>(o - first));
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
  size_t end = from;
  const auto value = ReadInteger(text, from, end);
  pos = static_cast<int32_t>(end);
  return value;
}

std::optional<double> ReadFloatAt(std::string_view text, int32_t& pos) {
  const size_t from = static_cast<size_t>(pos);
  if (pos < 0 || from > text.size()) return std::nullopt;
  size_t end = from;
  const auto value = ReadDecimal(text, from, end);
  pos = static_cast<int32_t>(end);
  return value;
}

void DoGWord(TGCommand& record, int32_t n) {
  switch (n) {
    case 0: case 1: case 2: case 3:
      record.Motion = static_cast<uint8_t>(n);
      record.ModalMotion = static_cast<uint8_t>(n);
      break;
    case 17: case 18: case 19:
      record.Plane = static_cast<uint8_t>(n);
      break;
    case 10: case 52: case 53: case 92:
      record.CoordSystemG = static_cast<uint8_t>(n);
      break;
    case 20: case 21:
      record.Units = static_cast<uint8_t>(n);
      break;
    case 40: case 41: case 42:
      record.Comp = static_cast<uint8_t>(n);
      break;
    case 43: case 44:
      record.LenComp = static_cast<uint8_t>(n);
      break;
    case 90: case 91:
      record.DistMode = static_cast<uint8_t>(n);
      break;
    default:
      break;  // G49, G54, G64 and the like: accepted, ignored
  }
}

void DoMWord(TGCommand& record, int32_t n) {
  auto setWord = [&record](int bit) { record.WordFlags |= static_cast<uint8_t>(1u << bit); };
  switch (n) {
    case 0: case 1:
      setWord(kWordProgramStop);
      break;
    case 2: case 30:
      setWord(kWordProgramStop);
      record.ProgramEnd = true;
      break;
    case 3: case 4: case 5:
      record.SpindleM = static_cast<uint8_t>(n);
      setWord(kWordSpindle);
      break;
    case 6:
      setWord(kWordToolChange);
      break;
    case 8: case 9:
      record.CoolantM = static_cast<uint8_t>(n);
      setWord(kWordCoolant);
      break;
    default:
      break;
  }
}

void TInterpreter::Reset(const TPosition& start) {
  record_ = TGCommand{};
  record_.Units = 21;
  record_.Comp = kCompOff;
  record_.Start = start;
  record_.Target = start;
}

// Words act one by one in the order they stand, each against the state the
// words before it left (G20 X1 is 25.4 mm, X1 G20 is 1 mm). A word whose
// number cannot be read ends the line at once with -1; what earlier words
// wrote stays. Only after the last word are Motion and Delta settled.
int32_t ParseGcodeLine(TGCommand& cmd, std::string_view line) {
  cmd.WordFlags = 0;
  cmd.AxisFlags = 0;
  cmd.CoordSystemG = 0;
  cmd.ProgramEnd = false;
  if (CoreProfile == cpController) cmd.IJK = TPosition{};

  std::string& s = tStripped;
  StripBlanksAndComments(line, s);
  const std::string_view text(s);

  int32_t words = 0;
  size_t i = 0;
  auto readInt = [&]() -> std::optional<int32_t> { return ReadInteger(text, i + 1, i); };
  auto readFloat = [&]() -> std::optional<double> { return ReadDecimal(text, i + 1, i); };
  auto setAxis = [&](int bit) { cmd.AxisFlags |= static_cast<uint8_t>(1u << bit); };
  auto setWord = [&](int bit) { cmd.WordFlags |= static_cast<uint8_t>(1u << bit); };
  // X, Y, Z: relative to Start under G91, each axis on its own.
  auto axisWord = [&](double TPosition::*axis, int bit) -> bool {
    const auto v = readFloat();
    double mm = 0.0;
    if (!v || !LengthToMm(cmd.Units, *v, mm)) return false;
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
    if (!v || !LengthToMm(cmd.Units, *v, mm)) return false;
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
          DoGWord(cmd, *n);
          ++words;
        }
        break;
      }
      case 'M': {
        const auto n = readInt();
        if ((ok = n.has_value())) {
          cmd.Motion = kNoMotion;
          DoMWord(cmd, *n);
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
