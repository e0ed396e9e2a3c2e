// The cutting-data formulas, forwards (cutter and material to spindle speed
// and feeds) and backwards (a typed speed or feed adjusts the inputs), on the
// texts of the two grids' value columns. Windows call these; tests too.
//
// Units: D in mm, V in m/min, v in mm/s, Fz in mm per tooth, n in rev/min,
// ns in rev/s, F and Fv in mm/min.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace millcalc {

// The input grid's value column: material, D, Nz, V, Fz, depth per pass.
using TCutterCells = std::array<std::string, 6>;
// The result grid's value column: n, ns, F, Fv.
using TFeedCells = std::array<std::string, 4>;

enum TCutterRow { rowMaterial = 0, rowDiameter, rowFlutes, rowCutSpeed, rowToothFeed, rowDepth };
enum TFeedRow { rowRpm = 0, rowRevPerSec, rowHorizFeed, rowVertFeed };

// The working values: what was last read or computed. They persist between
// entries; the backward formulas use the D, Nz and Fz of the last reading.
struct TWork {
  double Diameter = 0;   // D, mm
  double ToothFeed = 0;  // Fz, mm
  double SpeedMms = 0;   // v, mm/s
  double CutSpeed = 0;   // V, m/min
  double Flutes = 0;     // Nz
  double RevPerSec = 0;  // ns
  double Rpm = 0;        // n
  double HorizFeed = 0;  // F, mm/min
  double VertFeed = 0;   // Fv, mm/min
  // Whether D, Nz, V and Fz were ever read from a cell: until then their
  // zeros stand for nothing, and no result may be computed from them.
  std::array<bool, 4> CutterRead{};
};

// The one-line label's text: each failure replaces it, success leaves it.
using TLine = std::optional<std::string>;

// Reads D, Nz, V, Fz in that order; at the first text that is no number the
// label gets that value's message and the rest keep their old values.
// Returns false when it stopped early.
bool ReadCutterInputs(const TCutterCells& sg1, TWork& w, TLine& l1);
// Reads n, ns, F, Fv the same way.
bool ReadFeedInputs(const TFeedCells& sg2, TWork& w, TLine& l1);

// Reads the inputs, then computes n, ns, F, Fv and shows them: n, F and Fv
// rounded to whole numbers (halves to even), ns with one decimal. A text
// that is no number leaves the value read before it; when there was none,
// the results stay as they were. Inputs the formulas cannot use (a
// diameter of 0, values so large that a result is not finite) get their
// value's message, and the results stay as they were.
void RiraFeeds(const TCutterCells& sg1, TFeedCells& sg2, TWork& w, TLine& l1);

// Writes D and Nz in general form, V with 2 decimals and Fz with 3.
void ShowCutterInputs(const TWork& w, TCutterCells& sg1);

// After a value was entered in the result grid's row `row`: reads the
// results, then works backwards. Rev/min or rev/s set the cutting speed;
// the horizontal feed sets the feed per tooth (`enteredFeed` is the value
// confirmed in the dialog, if any); both then recompute forwards. The
// vertical feed only stands in its cell.
void ReverseFromFeeds(int row, std::optional<double> enteredFeed, TCutterCells& sg1, TFeedCells& sg2,
                      TWork& w, TLine& l1);

}  // namespace millcalc
