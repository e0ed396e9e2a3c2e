// Runs G-code lines through the interpreter, the planner and pulse
// generation the way the controller's block executor does: one move pending,
// joined with the next when both are feed moves in the XY plane turning only
// slightly, and run when the next block arrives, at a synchronisation point
// (spindle, S word, program stop) or at the end.
//
// Two choices of the executor are made safe here, as the executor itself
// must make them: a rapid is never joined (it starts and ends at
// standstill), and a reversal is not a slight turn.
//
// And a packet sink that stands in for a board which takes every packet at
// once and discards it, for runs where only the PC side counts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cncglobals.h"
#include "planner.h"
#include "usblink.h"

namespace cnc::testing {

// The motion settings of a machine, applied as the settings apply does:
// Ust's rows, the derived ramp and step periods, and the planner tables.
struct TMotionMachine {
  TPosition StepsPerMm{400, 400, 400};
  TPosition MaxFeedMmMin{1800, 1800, 600};
  TPosition AccelMmS2{200, 200, 100};
  TPosition BacklashSteps{0, 0, 0};
};
void ApplyMotionMachine(const TMotionMachine& machine);

struct TMoveDone {
  TArcTrackParam Move;     // as it was run
  TPosition EndMm;         // where the machine should be: the sum of every accepted delta
  int32_t LineNo = 0;      // line of the block
};

class TProgramDriver {
 public:
  // Feed override as the Work tab's slider gives it (1.0 is 100 %).
  double FeedOverride = 1.0;
  // Called after each move has been run, with CountedSteps up to date.
  std::function<void(const TMoveDone&)> OnMoveRun;

  // A fresh run from the machine position startMm.
  void Begin(TPosition startMm = {});
  // One line; false when the line does not interpret or its move is refused
  // (the run must stop there).
  bool Line(const std::string& text);
  // Runs the pending move and flushes the ring.
  void Finish();

  int32_t LinesRun() const { return lineNo_; }
  int64_t MovesRun() const { return movesRun_; }
  std::string Failure() const { return failure_; }

 private:
  void Execute(TGCommand block);
  void RunPending();

  TArcTrackParam pending_;
  TMoveDone pendingDone_;
  bool hasPending_ = false;
  TPosition machineMm_;
  int32_t lineNo_ = 0;
  int64_t movesRun_ = 0;
  std::string failure_;
};

// Whether a run's step count n is the target x (mm times steps per mm)
// rounded, halves to even. A decimal coordinate that lands exactly on a half
// step (0.9875 in at 200 steps/mm) reaches the binary sums a hair to either
// side, so at a half either neighbour is the target.
bool StepsMatchTarget(int32_t n, double x);
bool StepsMatchTarget(const TPositionI& n, const TPosition& mm, const f3g& stepsPerMm);

// The sine of the turn from direction a to direction b (radians), 0 below
// the executor's noise floor.
double TurnSine(double fromAngle, double toAngle);

// A board that is always ready, never busy, and drops every packet it gets.
class TDiscardingBoard final : public TUsbApi {
 public:
  int64_t Packets() const { return packets_; }
  int Init() override { return 0; }
  void Exit() override {}
  int GetDeviceList(std::vector<TUsbDevice*>& devices) override;
  void FreeDeviceList(std::vector<TUsbDevice*>& devices) override { devices.clear(); }
  int GetDeviceIds(TUsbDevice*, uint16_t& vendorId, uint16_t& productId) override;
  int Open(TUsbDevice*, TUsbHandle*& handle) override;
  void Close(TUsbHandle*) override {}
  int KernelDriverActive(TUsbHandle*, int) override { return 0; }
  int DetachKernelDriver(TUsbHandle*, int) override { return 0; }
  int AttachKernelDriver(TUsbHandle*, int) override { return 0; }
  int SetConfiguration(TUsbHandle*, int) override { return 0; }
  int ClaimInterface(TUsbHandle*, int) override { return 0; }
  int ReleaseInterface(TUsbHandle*, int) override { return 0; }
  int GetStringDescriptorAscii(TUsbHandle*, uint8_t, uint8_t*, int) override { return 0; }
  int ControlTransfer(TUsbHandle*, uint8_t requestType, uint8_t, uint16_t, uint16_t, uint8_t* data,
                      uint16_t length, unsigned int) override;

 private:
  int token_ = 0;
  int64_t packets_ = 0;
};

}  // namespace cnc::testing
