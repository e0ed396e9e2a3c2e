#include "rira.h"

#include "calctexts.h"
#include "numtext.h"

#include <cmath>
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
  return ReadOne(sg1[rowDiameter], w.Diameter, texts::kBadDiameter, l1) &&
         ReadOne(sg1[rowFlutes], w.Flutes, texts::kBadFlutes, l1) &&
         ReadOne(sg1[rowCutSpeed], w.CutSpeed, texts::kBadSpeed, l1) &&
         ReadOne(sg1[rowToothFeed], w.ToothFeed, texts::kBadToothFeed, l1);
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
  ReadCutterInputs(sg1, w, l1);  // may stop early; the old values then stand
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

void ShowCutterInputs(const TWork& w, TCutterCells& sg1) {
  sg1[rowDiameter] = numtext::FormatGeneral(w.Diameter);
  sg1[rowFlutes] = numtext::FormatGeneral(w.Flutes);
  sg1[rowCutSpeed] = numtext::FormatFixed(w.CutSpeed, 2);
  sg1[rowToothFeed] = numtext::FormatFixed(w.ToothFeed, 3);
}

// Backwards: a speed gives V = ns D pi * 6/100; a side feed gives
// Fz = F / (Nz ns 60), with ns as read from its cell. The new input is
// shown with 2 or 3 decimals and the results are recomputed from that
// text, so they can differ slightly from the number typed. A speed or feed
// the formulas cannot use leaves the inputs as they were.
void ReverseFromFeeds(int row, std::optional<double> enteredFeed, TCutterCells& sg1, TFeedCells& sg2,
                      TWork& w, TLine& l1) {
  ReadFeedInputs(sg2, w, l1);  // runs whether or not a value was entered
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
      w.HorizFeed = feed;
      w.ToothFeed = toothFeed;
      break;
    }
    default:  // the vertical feed is only noted
      return;
  }
  ShowCutterInputs(w, sg1);
  RiraFeeds(sg1, sg2, w, l1);
}

}  // namespace millcalc
