// What runs of the motion chain are checked with and run into: the step
// count a target must reach, and a packet sink that stands in for a board
// which takes every packet at once and discards it, for runs where only the
// PC side counts.
#pragma once

#include <cstdint>
#include <vector>

#include "cncglobals.h"
#include "usblink.h"

namespace cnc::testing {

// Whether a run's step count n is the target x (mm times steps per mm)
// rounded, halves to even. A decimal coordinate that lands exactly on a half
// step (0.9875 in at 200 steps/mm) reaches the binary sums a hair to either
// side, so at a half either neighbour is the target.
bool StepsMatchTarget(int32_t n, double x);
bool StepsMatchTarget(const TPositionI& n, const TPosition& mm, const f3g& stepsPerMm);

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
