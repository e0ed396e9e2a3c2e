#include "rira.h"

#include "calctexts.h"
#include "numtext.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace millcalc {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMMinToMmS = 100.0 / 6.0;  // 1 m/min = 1000 mm / 60 s
constexpr double kSecPerMin = 60.0;
constexpr double kVertFeedDivisor = 3.0;    // plunging at a third of the side feed

// One guarded conversion: the value changes only when the text is a number.
bool ReadOne(const std::string& text, double& value, const char* message, TLine& l1) {
  const auto v = numtext::ParseFloat(text);
  if (!v) {  // not a number: say which value, leave it
    l1 = message;
    return false;
  }
  value = *v;
  return true;
}

}  // namespace

bool ReadCutterInputs(const TCutterCells& sg1, TWork& w, TLine& l1) {
  struct TInput {
    int Row;
    double& Value;
    const char* Message;
  };
  const TInput inputs[] = {{rowDiameter, w.Diameter, texts::kBadDiameter},
                           {rowFlutes, w.Flutes, texts::kBadFlutes},
                           {rowCutSpeed, w.CutSpeed, texts::kBadSpeed},
                           {rowToothFeed, w.ToothFeed, texts::kBadToothFeed}};
  for (size_t i = 0; i < std::size(inputs); ++i) {
    if (!ReadOne(sg1[inputs[i].Row], inputs[i].Value, inputs[i].Message, l1)) return false;
    w.CutterRead[i] = true;
  }
  return true;
}

bool ReadFeedInputs(const TFeedCells& sg2, TWork& w, TLine& l1) {
  return ReadOne(sg2[rowRpm], w.Rpm, texts::kBadRpm, l1) &&
         ReadOne(sg2[rowRevPerSec], w.RevPerSec, texts::kBadRevPerSec, l1) &&
         ReadOne(sg2[rowHorizFeed], w.HorizFeed, texts::kBadHorizFeed, l1) &&
         ReadOne(sg2[rowVertFeed], w.VertFeed, texts::kBadVertFeed, l1);
}

// Forwards: v = V * 100/6, ns = v / (D * pi), n = 60 ns, F = Nz ns Fz 60,
// Fv = F / 3. Computed into locals first, so a result that is not finite
// (D = 0, or inputs near the largest double) never reaches the working
// values or the grid; the message names the input that caused it.
void RiraFeeds(const TCutterCells& sg1, TFeedCells& sg2, TWork& w, TLine& l1) {
  // May stop early; the values read before then stand, but zeros that
  // were never read would only give zeros.
  if (!ReadCutterInputs(sg1, w, l1) &&
      !std::all_of(w.CutterRead.begin(), w.CutterRead.end(), [](bool read) { return read; }))
    return;
  const double v = w.CutSpeed * kMMinToMmS;
  const double ns = v / (w.Diameter * kPi);
  const double n = ns * kSecPerMin;
  const double f = w.Flutes * ns * w.ToothFeed * kSecPerMin;
  const double fv = f / kVertFeedDivisor;
  if (!std::isfinite(v)) {
    l1 = texts::kBadSpeed;
    return;
  }
  if (w.Diameter == 0.0 || !std::isfinite(ns)) {
    l1 = texts::kBadDiameter;
    return;
  }
  if (!std::isfinite(n)) {
    l1 = texts::kBadSpeed;
    return;
  }
  if (!std::isfinite(f)) {
    l1 = std::isfinite(w.Flutes * ns) ? texts::kBadToothFeed : texts::kBadFlutes;
    return;
  }
  w.SpeedMms = v;
  w.RevPerSec = ns;
  w.Rpm = n;
  w.HorizFeed = f;
  w.VertFeed = fv;
  // The fixed form rounds to nearest with exact ties to even.
  sg2[rowRpm] = numtext::FormatFixed(n, 0);
  sg2[rowRevPerSec] = numtext::FormatFixed(ns, 1);
  sg2[rowHorizFeed] = numtext::FormatFixed(f, 0);
  sg2[rowVertFeed] = numtext::FormatFixed(fv, 0);
}

namespace {

// V and Fz are shown with 2 and 3 decimals, and with more, up to 5, where
// those would not hold the value: a feed per tooth of 0.000625 mm would
// otherwise show as 0.001, and every result recomputed from that text would
// be 60% off (or 0, for 0.0003).
constexpr int kCutSpeedDecimals = 2;
constexpr int kToothFeedDecimals = 3;
constexpr int kMostDecimals = 5;
// How far a shown value may lie from the one it stands for.
constexpr double kHoldTolerance = 0.01;

double Shown(double value, int decimals) {
  return numtext::ParseFloat(numtext::FormatFixed(value, decimals)).value_or(0.0);
}

// Within 1% of `exact`, and not rounded to 0 from a value that is not 0.
bool Holds(double shown, double exact) {
  return std::fabs(shown - exact) <= kHoldTolerance * std::fabs(exact) && (shown != 0.0 || exact == 0.0);
}

// The fewest decimals from `least` up to 5 whose text passes `exact`; else
// the fewest that hold the value within 1%; nullopt when none does.
template <class TExact, class THold>
std::optional<int> DecimalsFor(int least, TExact exact, THold hold) {
  for (int d = least; d <= kMostDecimals; ++d)
    if (exact(d)) return d;
  for (int d = least; d <= kMostDecimals; ++d)
    if (hold(d)) return d;
  return std::nullopt;
}

// A value read or computed that is only shown again: as many decimals as
// hold it.
int DecimalsToShow(double value, int least) {
  for (int d = least; d <= kMostDecimals; ++d)
    if (Holds(Shown(value, d), value)) return d;
  return kMostDecimals;
}

}  // namespace

void ShowCutterInputs(const TWork& w, TCutterCells& sg1) {
  sg1[rowDiameter] = numtext::FormatGeneral(w.Diameter);
  sg1[rowFlutes] = numtext::FormatGeneral(w.Flutes);
  sg1[rowCutSpeed] = numtext::FormatFixed(w.CutSpeed, DecimalsToShow(w.CutSpeed, kCutSpeedDecimals));
  sg1[rowToothFeed] = numtext::FormatFixed(w.ToothFeed, DecimalsToShow(w.ToothFeed, kToothFeedDecimals));
}

// Backwards: a speed gives V = ns D pi * 6/100; a side feed gives
// Fz = F / (Nz ns 60), with ns as read from its cell. The new input is
// shown with 2 or 3 decimals and the results are recomputed from that
// text, so they could differ from the number typed: the input gets more
// decimals (up to 5) until the recomputed result shows the typed value
// again, or at least lies within 1% of it and is not 0. A speed or feed
// the formulas cannot use, or one no 5 decimals can hold, leaves the
// inputs as they were.
void ReverseFromFeeds(int row, std::optional<double> enteredFeed, TCutterCells& sg1, TFeedCells& sg2,
                      TWork& w, TLine& l1) {
  ReadFeedInputs(sg2, w, l1);  // runs whether or not a value was entered
  // Backwards needs the D, Nz and Fz of a reading, and shows all four
  // inputs again: zeros that were never read would replace their texts.
  static constexpr const char* kUnread[] = {texts::kBadDiameter, texts::kBadFlutes, texts::kBadSpeed,
                                            texts::kBadToothFeed};
  for (size_t i = 0; i < w.CutterRead.size() && row != rowVertFeed; ++i) {
    if (!w.CutterRead[i]) {
      l1 = kUnread[i];
      return;
    }
  }
  double typed = 0;
  switch (row) {
    case rowRpm:
    case rowRevPerSec: {
      const double ns = row == rowRpm ? w.Rpm / kSecPerMin : w.RevPerSec;
      const double n = row == rowRpm ? w.Rpm : w.RevPerSec * kSecPerMin;
      const double v = ns * w.Diameter * kPi;
      const double cutSpeed = v / kMMinToMmS;
      if (!std::isfinite(n) || !std::isfinite(cutSpeed)) {
        l1 = row == rowRpm ? texts::kBadRpm : texts::kBadRevPerSec;
        return;
      }
      typed = row == rowRpm ? n : ns;
      w.RevPerSec = ns;
      w.Rpm = n;
      w.SpeedMms = v;
      w.CutSpeed = cutSpeed;
      break;
    }
    case rowHorizFeed: {
      const double feed = enteredFeed.value_or(w.HorizFeed);
      const double perMin = w.Flutes * w.RevPerSec * kSecPerMin;
      const double toothFeed = feed / perMin;
      if (w.Flutes == 0.0) {  // no teeth to share the feed
        l1 = texts::kBadFlutes;
        return;
      }
      if (!std::isfinite(toothFeed)) {  // the spindle stands, or nearly
        l1 = texts::kBadRevPerSec;
        return;
      }
      typed = feed;
      w.HorizFeed = feed;
      w.ToothFeed = toothFeed;
      break;
    }
    default:  // the vertical feed is only noted
      return;
  }
  TCutterCells shown = sg1;
  ShowCutterInputs(w, shown);
  const int inputRow = row == rowHorizFeed ? rowToothFeed : rowCutSpeed;
  const double input = row == rowHorizFeed ? w.ToothFeed : w.CutSpeed;
  // The other input was read from its cell: it keeps the decimals that
  // give it back exactly, so that the result typed before stays as shown.
  const int otherRow = row == rowHorizFeed ? rowCutSpeed : rowToothFeed;
  const double other = row == rowHorizFeed ? w.CutSpeed : w.ToothFeed;
  const int otherLeast = row == rowHorizFeed ? kCutSpeedDecimals : kToothFeedDecimals;
  for (int d = otherLeast; d <= kMostDecimals; ++d) {
    if (Shown(other, d) == other) {
      shown[otherRow] = numtext::FormatFixed(other, d);
      break;
    }
  }
  const int least = row == rowHorizFeed ? kToothFeedDecimals : kCutSpeedDecimals;
  // The result row as the forward step would show it from `decimals`, or
  // the forward step's message.
  const auto recomputed = [&](int decimals) -> std::pair<std::string, TLine> {
    TCutterCells cells = shown;
    cells[inputRow] = numtext::FormatFixed(input, decimals);
    TFeedCells feeds = sg2;
    TWork work = w;
    TLine line;
    RiraFeeds(cells, feeds, work, line);
    return {feeds[row], line};
  };
  int decimals = least;
  // Inputs the forward step refuses (D = 0) go on to its message.
  if (!recomputed(least).second) {
    const int typedDecimals = row == rowRevPerSec ? 1 : 0;
    // An input rounded to 0 would give a 0 however the typed value shows.
    const auto nonZero = [&](int d) { return Shown(input, d) != 0.0 || input == 0.0; };
    const auto chosen = DecimalsFor(
        least,
        [&](int d) { return nonZero(d) && recomputed(d).first == numtext::FormatFixed(typed, typedDecimals); },
        [&](int d) {
          return nonZero(d) && Holds(numtext::ParseFloat(recomputed(d).first).value_or(0.0), typed);
        });
    if (!chosen) {  // too fine for 5 decimals: the inputs stay as they were
      l1 = row == rowHorizFeed ? texts::kToothFeedTooFine : texts::kCutSpeedTooFine;
      return;
    }
    decimals = *chosen;
  }
  shown[inputRow] = numtext::FormatFixed(input, decimals);
  sg1 = shown;
  RiraFeeds(sg1, sg2, w, l1);
}

}  // namespace millcalc
