#include "settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "board.h"
#include "cncglobals.h"
#include "ctlglobals.h"
#include "motionsettings.h"
#include "numtext.h"
#include "planner.h"
#include "qnumtext.h"
#include "qtext.h"
#include "refpoints.h"
#include "savefile.h"
#include "ctltexts.h"

namespace cncctl {

namespace tx = texts;

namespace {

constexpr int kSpindleRows = 3;   // speed, PWM, spin-up time
constexpr int kInputRows = 7;
constexpr int kStepDirRows = 6;   // rows 1..6 of sgSignals
constexpr int kLastSignalRow = 12;
// Bit 3 of the input byte is not wired; it never counts as idle-high.
constexpr uint8_t kUnusedInputBit = 0x08;

using qtc::Text;

void Say(const QString& text) { cnc::Hooks.ShowMessage(text.toStdString()); }

QString CellText(const cnc::TGridTable& grid, int col, int row) {
  return QString::fromStdString(grid.Cell(col, row));
}

// The file's lines, a last line without its line feed included, each
// without the line end (LF or CRLF). nullopt when it cannot be read.
std::optional<QStringList> ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  QStringList lines;
  qsizetype start = 0;
  while (start < data.size()) {
    qsizetype end = data.indexOf('\n', start);
    const qsizetype next = end < 0 ? data.size() : end + 1;
    if (end < 0) end = data.size();
    qsizetype len = end - start;
    if (len > 0 && data[start + len - 1] == '\r') --len;
    lines << QString::fromUtf8(data.constData() + start, len);
    start = next;
  }
  return lines;
}

QString ColumnFileBase(const QString& gridName, int col) {
  if (col == 0) return gridName + Text(tx::kTitleFileSuffix);
  return gridName + "." + qtc::FormatIntQ(col);
}

// Read every file first, then fill: a grid is never left half from the
// files and half from before. A column file shorter than the grid would
// leave empty cells that the apply reads as zeros (and the next save would
// write back), so it is refused as a damaged table; the file stays as it is.
bool LoadColumns(cnc::TGridTable& grid, const QString& name, const QString& dir, int firstCol) {
  const int rows = grid.RowCount();
  std::vector<std::pair<int, QStringList>> columns;
  for (int c = firstCol; c < grid.ColCount(); ++c) {
    const QString path = dir + ColumnFileBase(name, c);
    std::optional<QStringList> lines = ReadLines(path);
    if (!lines) {
      Say(Text(tx::kTableCannotRead) + path);
      return false;
    }
    if (c > 0 && lines->size() < rows) {
      Say(Text(tx::kShortFileHead) + path + Text(tx::kShortFileLines) +
          qtc::FormatIntQ(lines->size()) + Text(tx::kShortFileOf) +
          qtc::FormatIntQ(rows) + Text(tx::kShortFileTail));
      return false;
    }
    columns.emplace_back(c, std::move(*lines));
  }
  for (const auto& [c, lines] : columns) {
    for (int r = 0; r < rows; ++r) grid.SetCell(c, r, r < lines.size() ? lines[r].toStdString() : std::string());
  }
  return true;
}

bool SaveColumns(const cnc::TGridTable& grid, const QString& name, const QString& dir,
                 QStringList* unsaved = nullptr) {
  for (int c = 1; c < grid.ColCount(); ++c) {
    QByteArray data;
    for (int r = 0; r < grid.RowCount(); ++r) {
      data += grid.Cell(c, r);
      data += '\n';
    }
    const QString path = dir + ColumnFileBase(name, c);
    if (const std::optional<QString> error = qtc::SaveFileAtomically(path, data)) {
      if (unsaved == nullptr) {
        Say(*error);
        return false;
      }
      for (int rest = c; rest < grid.ColCount(); ++rest) *unsaved << dir + ColumnFileBase(name, rest);
      return false;
    }
  }
  return true;
}

double& AxisOf(cnc::TPosition& p, int axis) { return axis == 1 ? p.X : axis == 2 ? p.Y : p.Z; }
double AxisOf(const cnc::TPosition& p, int axis) { return axis == 1 ? p.X : axis == 2 ? p.Y : p.Z; }

// A polarity cell: anything but empty or exactly "0" is active. The cell is
// rewritten as "1" or "0".
bool NormalisePolarity(cnc::TGridTable& grid, int row) {
  const bool active = !grid.Cell(1, row).empty() && grid.Cell(1, row) != "0";
  grid.SetCell(1, row, active ? "1" : "0");
  return active;
}

int TruncToInt(double v) {
  if (!(v > std::numeric_limits<int>::min())) return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

}  // namespace

QString ReserveDir() { return UstDir + Text(tx::kReserveFolder); }

QString TableFileName(const QString& gridName, int col) { return UstDir + ColumnFileBase(gridName, col); }

QString ReserveFileName(const QString& gridName, int col) {
  return ReserveDir() + ColumnFileBase(gridName, col);
}

bool LoadTable(cnc::TGridTable& grid, const QString& gridName) { return LoadColumns(grid, gridName, UstDir, 0); }

bool LoadTableReserve(cnc::TGridTable& grid, const QString& gridName) {
  return LoadColumns(grid, gridName, ReserveDir(), 1);
}

bool SaveTable(const cnc::TGridTable& grid, const QString& gridName) { return SaveColumns(grid, gridName, UstDir); }

bool SaveTable(const cnc::TGridTable& grid, const QString& gridName, QStringList& unsaved) {
  return SaveColumns(grid, gridName, UstDir, &unsaved);
}

bool SaveTableReserve(const cnc::TGridTable& grid, const QString& gridName) {
  const QString dir = ReserveDir();
  if (!QDir().mkpath(dir)) {
    Say(Text(tx::kCannotCreateFolder) + dir);
    return false;
  }
  return SaveColumns(grid, gridName, dir);
}

// The apply reads every table in a fixed order and fills the record as it
// goes, so a rejected spindle row leaves what was read before it in force
// (the board and the status display only ever see whole applies, because
// Apply sends nothing after a rejection). The one check that comes before
// anything is written is the planner's: a zero or negative step count or
// feed would divide by zero in every move, so such a table changes nothing.
//
// Reads the grids; writes Ust, FixPoints, AxisStepsPerMm/AxisAccel/
// AxisRapidSpeed, TickUs, byte 3 of StatusBlock. GUI thread.
std::optional<TAppliedControls> ApplySettings(TSetupGrids& k) {
  using cnc::Ust;
  TAppliedControls controls;

  // 1. Machine table: every bad cell is reported and counts as 0.
  std::array<cnc::TPosition, kRowSavedPos + 1> rowValues{};
  for (int r = 1; r <= kRowSavedPos; ++r) {
    for (int axis = 1; axis <= 3; ++axis) {
      std::string text = k.sgUst.Cell(axis, r);
      if (text.empty()) text = "0";
      const std::optional<double> v = numtext::ParseFloat(text);
      if (!v) Say(Text(tx::kBadMachineCell) + qtc::FormatIntQ(r) + " " + QString::fromStdString(text));
      AxisOf(rowValues[static_cast<size_t>(r)], axis) = v.value_or(0.0);
    }
  }
  const cnc::TPosition& steps = rowValues[kRowStepsPerMm];
  const cnc::TPosition& feeds = rowValues[kRowMaxFeed];
  for (int axis = 1; axis <= 3; ++axis) {
    const QString letter(QChar(cnc::kAxisLetters[axis - 1]));
    const double stepsPerMm = AxisOf(steps, axis);
    const double feedMmMin = AxisOf(feeds, axis);
    if (!(stepsPerMm > 0.0)) {
      Say(Text(tx::kZeroStepsHead) + letter + Text(tx::kZeroStepsTail));
      return std::nullopt;
    }
    if (!(cnc::FeedInForceMmMin(feedMmMin, stepsPerMm) > 0.0)) {
      Say(Text(tx::kZeroFeedHead) + letter + Text(tx::kZeroFeedTail));
      return std::nullopt;
    }
  }

  // 2. Fill from the machine table.
  Ust.SavedPos = rowValues[kRowSavedPos];
  Ust.TableMax = rowValues[kRowTableMax];
  Ust.TableMin = rowValues[kRowTableMin];
  Ust.StepsPerMm = steps;
  cnc::AxisStepsPerMm = cnc::f3g{{steps.X, steps.Y, steps.Z}};
  Ust.MaxFeed = feeds;
  Ust.Accel = rowValues[kRowAccel];
  Ust.Backlash = rowValues[kRowBacklash];
  for (size_t i = 0; i < cnc::FixPoints.size(); ++i) cnc::FixPoints[i] = rowValues[kRowFirstFix + i];

  // 3. Inputs: row r is bit kInputBitOfRow[r - 1] of the board's input byte.
  Ust.InActive = 0;
  for (int r = 1; r <= kInputRows; ++r) {
    if (NormalisePolarity(k.sgInput, r)) Ust.InActive |= static_cast<uint8_t>(1u << kInputBitOfRow[static_cast<size_t>(r - 1)]);
  }
  Ust.InIdle = static_cast<uint8_t>(~Ust.InActive & ~kUnusedInputBit);
  cnc::StatusBlock.SetInputs(Ust.InIdle);

  // 4. Outputs: step and direction lines, then the relays.
  Ust.OutActive = 0;
  for (int r = 1; r <= kStepDirRows; ++r) {
    if (NormalisePolarity(k.sgSignals, r)) Ust.OutActive |= static_cast<uint8_t>(1u << (r - 1));
  }
  Ust.OutIdle = static_cast<uint8_t>(~Ust.OutActive);
  Ust.RelayActive = 0;
  for (int r = kStepDirRows + 1; r <= kLastSignalRow; ++r) {
    if (NormalisePolarity(k.sgSignals, r)) Ust.RelayActive |= static_cast<uint8_t>(1u << (r - kStepDirRows - 1));
  }
  Ust.RelayIdle = static_cast<uint8_t>(~Ust.RelayActive);

  // 5. Spindle: whole numbers only; the first bad cell ends the apply, the
  // cells read before it stay in force.
  const std::array<cnc::TLimits*, kSpindleRows> spindleRows = {&Ust.Rpm, &Ust.Pwm, &Ust.SpinUpTime};
  for (int r = 1; r <= kSpindleRows; ++r) {
    for (int c = 1; c <= 2; ++c) {
      std::string text = k.sgSpindel.Cell(c, r);
      if (text.empty()) text = "0";
      const std::optional<int32_t> v = numtext::ParseInt32(text);
      if (!v) {
        Say(Text(tx::kBadSpindleCell) + CellText(k.sgSpindel, 0, r));
        return std::nullopt;
      }
      cnc::TLimits& limits = *spindleRows[static_cast<size_t>(r - 1)];
      (c == 1 ? limits.Min : limits.Max) = *v;
    }
  }
  // 6, 7. Equal limits pass; the PWM pair is not checked.
  if (Ust.Rpm.Max < Ust.Rpm.Min) {
    Say(Text(tx::kRpmMaxBelowMin));
    return std::nullopt;
  }
  if (Ust.SpinUpTime.Max < Ust.SpinUpTime.Min) {
    Say(Text(tx::kSpinUpMaxBelowMin));
    return std::nullopt;
  }

  // 8. PWM slope and the spindle speed control of the Joystick tab (the
  // window sets the range before the value, so that the value is not
  // clamped to the old range).
  Ust.PwmSlope = 0.0;
  if (Ust.Rpm.Max != Ust.Rpm.Min) {
    Ust.PwmSlope = static_cast<double>(Ust.Pwm.Max - Ust.Pwm.Min) /
                   (static_cast<double>(Ust.Rpm.Max) - static_cast<double>(Ust.Rpm.Min));
  }
  controls.SpindleMinRpm = Ust.Rpm.Min;
  controls.SpindleMaxRpm = Ust.Rpm.Max;

  // 9 to 14. The motion rows in force: feeds over the tick's step rate
  // lowered, accelerations at least 1 mm/s^2, the planner tables, the tick,
  // the board's ramps and step periods. A lowered feed is written back, so
  // that the next apply accepts it.
  const uint8_t lowered = cnc::PutMotionInForce(Ust);
  for (int axis = 1; axis <= 3; ++axis) {
    if ((lowered & (1u << (axis - 1))) == 0) continue;
    Say(Text(tx::kFeedTooHighHead) + QChar(cnc::kAxisLetters[axis - 1]) + Text(tx::kFeedTooHighTail));
    k.sgUst.SetCell(axis, kRowMaxFeed, numtext::FormatFixed(AxisOf(std::as_const(Ust.MaxFeed), axis), 0));
  }
  controls.JogSpeedMax = TruncToInt(Ust.MaxFeed.Z / 60.0);
  return controls;
}

void WriteSavedPos(cnc::TGridTable& sgUst, const cnc::TPosition& pos) {
  sgUst.SetCell(1, kRowSavedPos, numtext::FormatFixed(pos.X, 3));
  sgUst.SetCell(2, kRowSavedPos, numtext::FormatFixed(pos.Y, 3));
  sgUst.SetCell(3, kRowSavedPos, numtext::FormatFixed(pos.Z, 3));
}

std::optional<cnc::TPosition> ReadSavedPos(const cnc::TGridTable& sgUst) {
  cnc::TPosition pos;
  for (int axis = 1; axis <= 3; ++axis) {
    const std::string text = sgUst.Cell(axis, kRowSavedPos);
    const std::optional<double> v = numtext::ParseFloat(text.empty() ? std::string("0") : text);
    if (!v) return std::nullopt;
    AxisOf(pos, axis) = *v;
  }
  return pos;
}

bool SetTableLimit(cnc::TGridTable& sgUst, int axis, int row, const cnc::TPosition& pos) {
  const double v = AxisOf(pos, axis);
  if (!LimitKeepsOrder(sgUst, axis, row, v)) return false;
  // The operator has been told the limit was not saved: the grid and the
  // limit in force stay as they were, or the exit's save of the grid would
  // write it after all.
  cnc::TGridTable changed = sgUst;
  changed.SetCell(axis, row, numtext::FormatFixed(v, 3));
  if (!SaveTable(changed, "sgUst")) return false;
  sgUst = std::move(changed);
  AxisOf(row == kRowTableMax ? cnc::Ust.TableMax : cnc::Ust.TableMin, axis) = v;
  return true;
}

bool ApplyAndSaveTables(TSetupGrids& k, std::optional<TAppliedControls>& applied) {
  applied = ApplySettings(k);
  if (!applied) return false;
  cnc::Ust.SavedPos = cnc::CurPos;
  if (!SaveTable(k.sgSignals, "sgSignals") || !SaveTable(k.sgSpindel, "sgSpindel") ||
      !SaveTable(k.sgInput, "sgInput")) {
    return false;
  }
  WriteSavedPos(k.sgUst, cnc::CurPos);
  if (!SaveTable(k.sgUst, "sgUst")) return false;
  if (auto again = ApplySettings(k)) applied = again;
  cnc::SendSettings();
  return true;
}

bool ReloadTables(TSetupGrids& k) {
  return LoadTable(k.sgUst, "sgUst") && LoadTable(k.sgSignals, "sgSignals") && LoadTable(k.sgSpindel, "sgSpindel") &&
         LoadTable(k.sgInput, "sgInput");
}

bool SaveReserveTables(const TSetupGrids& k) {
  return SaveTableReserve(k.sgSignals, "sgSignals") && SaveTableReserve(k.sgInput, "sgInput") &&
         SaveTableReserve(k.sgSpindel, "sgSpindel") && SaveTableReserve(k.sgUst, "sgUst");
}

bool LoadReserveTables(TSetupGrids& k) {
  return LoadTableReserve(k.sgSignals, "sgSignals") && LoadTableReserve(k.sgInput, "sgInput") &&
         LoadTableReserve(k.sgSpindel, "sgSpindel") && LoadTableReserve(k.sgUst, "sgUst");
}

QString SetupHint(const QString& name, int col, int row) {
  const char* hint = "";
  if (name == "sgUst") {
    switch (row) {
      case kRowTableMax: hint = tx::kHintTableMax; break;
      case kRowTableMin: hint = tx::kHintTableMin; break;
      case kRowStepsPerMm: hint = tx::kHintStepsPerMm; break;
      case kRowMaxFeed: hint = tx::kHintMaxFeed; break;
      case kRowAccel: hint = tx::kHintAccel; break;
      case kRowBacklash: hint = tx::kHintBacklash; break;
      case kRowFirstFix: case kRowFirstFix + 1: case kRowFirstFix + 2: case kRowFirstFix + 3:
        hint = tx::kHintFixPoint;
        break;
      case kRowSavedPos: hint = tx::kHintSavedPos; break;
      default: break;
    }
  } else if (name == "sgSpindel") {
    static constexpr const char* kMin[] = {tx::kHintRpmMin, tx::kHintPwmMin, tx::kHintSpinUpMin};
    static constexpr const char* kMax[] = {tx::kHintRpmMax, tx::kHintPwmMax, tx::kHintSpinUpMax};
    if (row >= 1 && row <= kSpindleRows && (col == 1 || col == 2)) {
      hint = (col == 1 ? kMin : kMax)[row - 1];
    }
  } else if (name == "sgSignals") {
    if (row >= 1 && row <= 3) hint = tx::kHintStepLines;
    else if (row >= 4 && row <= 6) hint = tx::kHintDirLines;
    else if (row >= 7 && row <= 9) hint = tx::kHintRelayLines;
    else if (row == 10) hint = tx::kHintSpindleCw;
    else if (row == 11) hint = tx::kHintSpindleCcw;
    else if (row == kLastSignalRow) hint = tx::kHintCooling;
  } else if (name == "sgInput") {
    hint = tx::kHintInputs;
  }
  return Text(hint);
}

}  // namespace cncctl
