// Vocabulary of the machine core: value types, the interpreted block, the
// settings record, the host hooks, the profile selector and the core's shared
// state. Everything here is GUI-thread state unless its comment says that the
// USB worker thread touches it too.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cnc {

// A point or vector in mm; also pixels or steps as floats where a caller
// needs them (scales, step ratios).
struct TPosition {
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  friend bool operator==(const TPosition&, const TPosition&) = default;
};

// Step counts and screen points.
struct TPositionI {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Z = 0;
  friend bool operator==(const TPositionI&, const TPositionI&) = default;
};

// Per-axis values indexed 1 (X) to 3 (Z), as the planner tables are written.
struct f3g {
  std::array<double, 3> v{};
  double& operator[](int axis) { return v[static_cast<size_t>(axis - 1)]; }
  double operator[](int axis) const { return v[static_cast<size_t>(axis - 1)]; }
  friend bool operator==(const f3g&, const f3g&) = default;
};

struct TLimits {
  int32_t Min = 0;
  int32_t Max = 0;
  friend bool operator==(const TLimits&, const TLimits&) = default;
};

// The two indices of the 16-slot motion-packet ring: the slot being filled
// and the next slot to send.
struct TRing {
  int32_t WriteIdx = 0;
  int32_t ReadIdx = 0;
};

// Motion code of a block that does not move.
inline constexpr uint8_t kNoMotion = 255;

// Bits of TGCommand::WordFlags.
inline constexpr int kWordToolChange = 0;  // M6
inline constexpr int kWordSpindle = 1;     // M3, M4, M5
inline constexpr int kWordCoolant = 2;     // M8, M9
inline constexpr int kWordF = 3;
inline constexpr int kWordS = 4;
inline constexpr int kWordD = 5;
inline constexpr int kWordProgramStop = 7;  // M0, M1, M2, M30

// Bits of TGCommand::AxisFlags.
inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;
inline constexpr int kAxisZ = 2;
inline constexpr int kAxisIK = 3;
inline constexpr int kAxisJ = 4;

// The letter of axis 1, 2, 3 at index 0, 1, 2.
inline constexpr char kAxisLetters[] = {'X', 'Y', 'Z'};

// Cutter compensation modes, as G40, G41 and G42 set them.
inline constexpr uint8_t kCompOff = 40;
inline constexpr uint8_t kCompLeft = 41;
inline constexpr uint8_t kCompRight = 42;

// One interpreted G-code line, held by value. A value-initialised block is
// all zero: Motion 0, Units 0 (read as mm) and DistMode 0 (read as absolute).
struct TGCommand {
  TPosition Start;       // caller sets it before interpreting; base of G91 words
  TPosition Target;      // modal per axis
  TPosition Delta;       // Target - Start (see the interpreter for when)
  TPosition IJK;         // arc centre offset from Start
  double StartAngle = 0.0;  // radians in [0, 2pi): tangent at Start
  double EndAngle = 0.0;    // radians in [0, 2pi): tangent at Target
  int32_t F = 0;         // mm/min
  int32_t S = 0;         // rpm
  uint8_t Motion = 0;    // 0..3 for G0..G3, kNoMotion for no move
  uint8_t Units = 0;     // 20 inch words, 21 mm words
  uint8_t DistMode = 0;  // 90 absolute, 91 relative
  uint8_t Comp = 0;      // kCompOff, kCompLeft or kCompRight
  uint8_t LenComp = 0;   // 43 or 44; stored only
  int32_t T = 0;
  int32_t LineNo = 0;    // set by the run, never by the interpreter
  uint8_t SpindleM = 0;  // 3, 4 or 5
  uint8_t CoolantM = 0;  // 8 or 9
  uint8_t WordFlags = 0;
  uint8_t AxisFlags = 0;
  // The last motion code 0..3 (G0..G3) the interpreter met in the program;
  // a line with axis words but no motion word moves with it. Kept in the
  // block so that it travels with every copy of the interpreter state, and
  // 0 (G0) in a fresh block, like Motion.
  uint8_t ModalMotion = 0;
  // The plane of arcs, as the last G17, G18 or G19 set it; 0 (none met yet)
  // is the XY plane, as G17. Modal like ModalMotion and kept for the same
  // reason: the moves are cut in XY only, so an arc programmed in another
  // plane must be recognised and refused, not swung in XY.
  uint8_t Plane = 0;
  // This line alone, like WordFlags: the G10, G52, G53 or G92 it holds (the
  // last one, 0 for none). Their axis words name a point of a coordinate
  // system (an offset to set, a machine position), not a move in the
  // work's coordinates, and this machine keeps no such systems: a line
  // that gives one axis words must be refused, not cut as a move.
  uint8_t CoordSystemG = 0;
  // This line alone: an M2 or M30 ends the program, where an M0 or M1 only
  // stops it (both set the program-stop word flag).
  bool ProgramEnd = false;
  friend bool operator==(const TGCommand&, const TGCommand&) = default;
};

inline bool HasAxisWord(const TGCommand& c) { return c.AxisFlags != 0; }
inline bool HasXYWord(const TGCommand& c) { return (c.AxisFlags & 0x03) != 0; }
// An arc (G2/G3) that moves (an X, Y or Z word) in the XZ or YZ plane:
// nothing downstream can cut it, the planner and the drawing taking every
// arc in XY.
inline bool IsArcOutsideXYPlane(const TGCommand& c) {
  return (c.Motion == 2 || c.Motion == 3) && (c.AxisFlags & 0x07) != 0 && (c.Plane == 18 || c.Plane == 19);
}

// The machine settings record; the settings apply fills it from the setup
// tables, the core reads it.
struct TUst {
  TPosition TableMax;     // mm
  TPosition TableMin;     // mm
  TPosition SavedPos;     // mm, kept over program exit
  TPosition StepsPerMm;
  TPosition MaxFeed;      // mm/min
  TPosition Accel;        // as the planner uses it; at least 1.0
  TPosition Backlash;     // whole steps emitted on a reversal
  TLimits SpinUpTime;     // s at the lowest and highest speed
  TLimits Rpm;
  TLimits Pwm;            // PWM byte at the lowest and highest speed
  double PwmSlope = 0.0;  // (Pwm.Max - Pwm.Min) / (Rpm.Max - Rpm.Min), 0 for no span
  uint8_t OutActive = 0;  // bits 0-2 step X,Y,Z; bits 3-5 direction X,Y,Z
  uint8_t OutIdle = 0;    // complement of OutActive: the idle port byte
  uint8_t RelayActive = 0;
  uint8_t RelayIdle = 0;
  uint8_t InActive = 0;   // end switches bits 7..4, top/bottom 0/1, stop button 2
  uint8_t InIdle = 0;     // complement of InActive with bit 3 cleared
  TPositionI RampTicks;      // half-microseconds: first step from standstill
  TPositionI MinStepPeriod;  // 2x the shortest step period in us
  f3g MmPerStep;
  friend bool operator==(const TUst&, const TUst&) = default;
};

// A hook the host program may bind. Calling an unbound hook answers a safe
// default instead of throwing, so a program that binds only what it uses can
// still call any core routine.
template <typename Sig>
class THook;

template <typename R, typename... Args>
class THook<R(Args...)> {
 public:
  THook() = default;
  explicit THook(R fallback) : fallback_(std::move(fallback)) {}
  THook& operator=(std::function<R(Args...)> fn) {
    fn_ = std::move(fn);
    return *this;
  }
  void Unbind() { fn_ = nullptr; }
  bool Bound() const { return static_cast<bool>(fn_); }
  R operator()(Args... args) const {
    if (!fn_) return fallback_;
    return fn_(std::forward<Args>(args)...);
  }

 private:
  std::function<R(Args...)> fn_;
  R fallback_{};
};

template <typename... Args>
class THook<void(Args...)> {
 public:
  THook& operator=(std::function<void(Args...)> fn) {
    fn_ = std::move(fn);
    return *this;
  }
  void Unbind() { fn_ = nullptr; }
  bool Bound() const { return static_cast<bool>(fn_); }
  void operator()(Args... args) const {
    if (fn_) fn_(std::forward<Args>(args)...);
  }

 private:
  std::function<void(Args...)> fn_;
};

// What the core asks of the program that links it. Every member is called on
// the GUI thread only. Unbound members: no-op, height 0, false, speed 0.
struct THostHooks {
  THook<void()> ProcessMessages;
  THook<int32_t()> PreviewPanelHeight;
  THook<void(int axis, const std::string& text)> ShowStepResidue;
  THook<bool()> ZCorrectionPanelVisible;
  THook<bool()> FineModeDown;
  THook<bool()> WorkTabActive;
  THook<bool()> JoystickImageVisible;
  THook<bool()> DigitalModeDown;
  THook<int32_t()> JogSpeedSetting;  // mm/s
  THook<bool()> AlarmDialogVisible;
  // Shows a modal message box with this text (bad spindle-table cells).
  THook<void(const std::string& text)> ShowMessage;
  // The board has not answered for the link's slow-board bound: called
  // once per silence, from wherever the GUI thread waits.
  THook<void()> BoardSilent;
  // The board answers again after a silence that was reported.
  THook<void()> BoardAnswers;
};

enum class TCoreProfile { cpController, cpCamEditor };
using enum TCoreProfile;

struct TProgramBox {
  double MinX = 0.0, MaxX = 0.0;
  double MinY = 0.0, MaxY = 0.0;
  double MinZ = 0.0, MaxZ = 0.0;
};

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline constexpr int kToolCount = 1024;

// ---- Shared state of the core -------------------------------------------
// The core's state lives in a few groups by owner and thread, one struct
// each: its start values are written once, in the member initialisers, and
// Reset() returns to them. ResetCoreGlobals() resets every group of the core
// (these below and those beside their units: the link, the ring, the status
// block, the spindle frames, the jog, the pulse stream). The names the code
// uses are references to the members; bound at compile time, they cost no
// indirection.

// An atomic a state group can hold and still reset by assignment: the copy
// loads and stores, each sequentially consistent, as assigning a plain value
// to the atomic does. Everything else goes through std::atomic itself, with
// the memory orders its callers state.
template <typename T>
struct TResettableAtomic : std::atomic<T> {
  constexpr TResettableAtomic() noexcept : std::atomic<T>(T{}) {}
  constexpr TResettableAtomic(T v) noexcept : std::atomic<T>(v) {}  // NOLINT: reads as a plain value
  TResettableAtomic(const TResettableAtomic& o) noexcept : std::atomic<T>(o.load()) {}
  TResettableAtomic& operator=(const TResettableAtomic& o) noexcept {
    this->store(o.load());
    return *this;
  }
  using std::atomic<T>::operator=;
};

// The machine as the settings describe it.
// Contract: GUI thread only. Written by the settings apply and the tool
// table load (tests: their machine setup); read by the interpreter, the
// planner, pulse generation and the board commands.
struct TMachineSettings {
  TUst Ust;
  uint16_t TickUs = 32;    // one output-port tick in us
  uint16_t TickWord = 64;  // 2 x TickUs, the tick field of board commands
  std::array<double, kToolCount> ToolRadius{};  // mm per tool number
  // Per-axis planner tables (index 1 = X), filled by LoadPlannerTables.
  f3g AxisStepsPerMm;     // steps per mm
  f3g AxisAccel;          // mm/s^2, at least 1.0
  f3g AxisRapidSpeed;     // mm/s, the axis's maximum feed
  f3g AxisBacklashSteps;  // whole steps of play taken up on a reversal
  void Reset() { *this = {}; }
};
extern TMachineSettings MachineSettings;

// Where the machine stands and whether the operator stopped it.
// Contract: GUI thread only. CurPos and PosSteps are written by the status
// read, demonstration mode's port stream and the run; StopFlag by the stop
// commands and whoever starts a motion; FixPoints by the reference points;
// StepResidual by the planner.
struct TMotionState {
  TPosition CurPos;
  TPositionI PosSteps;
  bool StopFlag = false;
  std::array<TPosition, 4> FixPoints{};
  // mm per axis: what earlier planned moves did not make in whole steps.
  f3g StepResidual;
  void Reset() { *this = {}; }
};
extern TMotionState MotionState;

// The two flags the USB worker thread reads without a lock.
// Contract: written by the GUI thread (Connected by the link's open and
// close, HoldFlag by pause and resume), read by the worker thread; every
// access states its memory order, as before they were grouped.
struct TWorkerFlags {
  // While set the worker sends no motion packet.
  TResettableAtomic<bool> HoldFlag{false};
  // The board is open.
  TResettableAtomic<bool> Connected{false};
  void Reset() { *this = {}; }
};
extern TWorkerFlags WorkerFlags;

// The program in memory.
// Contract: GUI thread only. Written by the loader (and the programs that
// build a program: the CAM editor, the tests); read by the check, the run,
// the resume and the drawing.
struct TProgramState {
  std::vector<std::string> ProgramLines;
  std::vector<TGCommand> CmdArray;  // the interpreted blocks, one per line
  TProgramBox ProgramBox;
  // Where the program stands for the block grid and the step-through: the
  // loader's and the preview's end state, the run's last block, the
  // resume's moves (written by each of those, read by the displays).
  TGCommand CurrentCmd;
  void Reset() { *this = {}; }
};
extern TProgramState ProgramState;

// The CAM editor's view (CoreProfile cpCamEditor); see preview.h.
struct TCamView {
  TPosition ViewScale{5.0, 5.0, 0.0};  // pixels per mm; X and Y equal
  TPositionI ViewPan{-50, -50, 0};     // pixels; X and Y used
  TRect ViewRect{0, 0, 2000, 2000};    // what ClearCanvas paints
  double CamStartHeight = 0.0;         // mm: depths are coloured relative to it
  double DepthFloor = 0.0;             // mm below the start height: full blue
  void Reset() { *this = {}; }
};

// How programs are drawn and positions shown.
// Contract: GUI thread only. Written by the windows (zoom, pan, resize, the
// editor's view) and by the drawing routines named on each in preview.h;
// read by the drawing.
struct TViewState {
  TPosition PreviewScale;  // pixels per mm; X and Y equal, Z 0
  int32_t PanX = 0;
  int32_t PanY = 0;
  int32_t DisplayDigits = 3;
  TRect PreviewRect{0, 0, 2000, 2000};
  TRect WorkRect;
  TRect MapRect;
  TCamView Cam;
  void Reset() { *this = {}; }
};
extern TViewState ViewState;

// What the program that links the core told it about itself.
// Contract: GUI thread only. Written once at start by the program (tests:
// their setup); read by the core wherever it asks the host.
struct THostState {
  TCoreProfile CoreProfile = cpController;
  THostHooks Hooks;
  void Reset() { *this = {}; }
};
extern THostState HostState;

inline TUst& Ust = MachineSettings.Ust;
inline uint16_t& TickUs = MachineSettings.TickUs;
inline uint16_t& TickWord = MachineSettings.TickWord;
inline std::array<double, kToolCount>& ToolRadius = MachineSettings.ToolRadius;
inline TPosition& CurPos = MotionState.CurPos;
inline TPositionI& PosSteps = MotionState.PosSteps;
inline bool& StopFlag = MotionState.StopFlag;
inline std::array<TPosition, 4>& FixPoints = MotionState.FixPoints;
inline std::atomic<bool>& HoldFlag = WorkerFlags.HoldFlag;
inline std::atomic<bool>& Connected = WorkerFlags.Connected;
inline std::vector<std::string>& ProgramLines = ProgramState.ProgramLines;
inline TProgramBox& ProgramBox = ProgramState.ProgramBox;
inline TGCommand& CurrentCmd = ProgramState.CurrentCmd;
inline TPosition& PreviewScale = ViewState.PreviewScale;
inline int32_t& PanX = ViewState.PanX;
inline int32_t& PanY = ViewState.PanY;
inline int32_t& DisplayDigits = ViewState.DisplayDigits;
inline TRect& PreviewRect = ViewState.PreviewRect;
inline TRect& WorkRect = ViewState.WorkRect;
inline TRect& MapRect = ViewState.MapRect;
inline TCoreProfile& CoreProfile = HostState.CoreProfile;
inline THostHooks& Hooks = HostState.Hooks;

// Puts every group of the core's state back to its start values, closing
// the board link first (an open handle is not state to forget). Tests call
// it between cases. Call it only while no worker thread runs.
void ResetCoreGlobals();

// ---- Numbers -------------------------------------------------------------

// Nearest 32-bit integer, halves to the even neighbour; values beyond the
// range saturate and NaN gives 0, so no conversion is ever undefined.
int32_t Round(double x);

// Same, but reports a value that does not fit instead of saturating.
bool RoundChecked(double x, int32_t& out);

// Round for the hot loops (pulse ticks, drawn pixels): the same result at a
// fraction of the cost. Adding and removing 1.5 * 2^52 leaves a double with
// no fraction bits, rounded by the FPU in the process's default mode (to
// nearest, ties to even), which no part of these programs changes. Exact
// for |v| < 2^51; values beyond 32 bits and NaN go to Round itself.
inline int32_t RoundFast(double v) {
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
  constexpr double kLimit = 2147483647.0;
  if (!(v > -kLimit && v < kLimit)) return Round(v);
  return static_cast<int32_t>((v + kShift) - kShift);
}

// ---- Vector helpers --------------------------------------------------------

TPosition MakePos(double x, double y, double z);
TPositionI MakePosI(int32_t x, int32_t y, int32_t z);
TPosition PosCopy(const TPosition& p);
// Inline: the preview's redraw takes a difference per line, and a call per
// line cost it a tenth of its time.
inline TPosition PosAdd(const TPosition& a, const TPosition& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline TPosition PosSub(const TPosition& a, const TPosition& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TPosition PosMul(const TPosition& a, const TPosition& b);
TPosition PosScale(const TPosition& a, double k);
double PosLength(const TPosition& p);
double F3gLength(const f3g& v);
TPositionI PosRound(const TPosition& p);
TPositionI PosToSteps(const TPosition& p, const TPosition& factor);
// Divisors below 1.0 count as 1.0: an unset StepsPerMm never divides by zero.
TPosition StepsToPos(const TPositionI& s, const TPosition& divisor);

}  // namespace cnc
