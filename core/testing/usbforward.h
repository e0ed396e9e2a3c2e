// A USB seam that hands every call to the simulated board. Tests derive from
// it to watch or pace the transfers they care about and forward the rest.
#pragma once

#include "boardsim.h"

namespace cnc::testing {

// Passes every TUsbApi call, with its arguments unchanged, to the simulator it was given and
// returns the simulator's result, so installed in its place it behaves as the simulator itself. A
// test overrides only the calls it watches, such as ControlTransfer, and calls the base method to
// forward the rest.
class TSimulatorForward : public TUsbApi {
 public:
  explicit TSimulatorForward(TBoardSimulator& sim) : sim_(sim) {}
  int Init() override { return sim_.Init(); }
  void Exit() override { sim_.Exit(); }
  int GetDeviceList(std::vector<TUsbDevice*>& d) override { return sim_.GetDeviceList(d); }
  void FreeDeviceList(std::vector<TUsbDevice*>& d) override { sim_.FreeDeviceList(d); }
  int GetDeviceIds(TUsbDevice* dev, uint16_t& v, uint16_t& p) override { return sim_.GetDeviceIds(dev, v, p); }
  int Open(TUsbDevice* dev, TUsbHandle*& h) override { return sim_.Open(dev, h); }
  void Close(TUsbHandle* h) override { sim_.Close(h); }
  int KernelDriverActive(TUsbHandle* h, int i) override { return sim_.KernelDriverActive(h, i); }
  int DetachKernelDriver(TUsbHandle* h, int i) override { return sim_.DetachKernelDriver(h, i); }
  int AttachKernelDriver(TUsbHandle* h, int i) override { return sim_.AttachKernelDriver(h, i); }
  int SetConfiguration(TUsbHandle* h, int c) override { return sim_.SetConfiguration(h, c); }
  int ClaimInterface(TUsbHandle* h, int i) override { return sim_.ClaimInterface(h, i); }
  int ReleaseInterface(TUsbHandle* h, int i) override { return sim_.ReleaseInterface(h, i); }
  int GetStringDescriptorAscii(TUsbHandle* h, uint8_t i, uint8_t* d, int n) override {
    return sim_.GetStringDescriptorAscii(h, i, d, n);
  }
  int ControlTransfer(TUsbHandle* h, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                      uint8_t* data, uint16_t length, unsigned int timeoutMs) override {
    return sim_.ControlTransfer(h, requestType, request, value, index, data, length, timeoutMs);
  }

 protected:
  // A reference, not a copy: the simulator must outlive the forwarder. Being protected, it lets
  // derived tests reach the simulator directly.
  TBoardSimulator& sim_;
};

}  // namespace cnc::testing
