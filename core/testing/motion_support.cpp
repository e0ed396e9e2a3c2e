/*
 * Gives the step-count check and the discarding board without the G-code run. StepsMatchTarget
 * compares a count with its target in steps. TDiscardingBoard answers USB calls as an always-ready
 * board and counts the out packets whose first byte is 0.
 */
#include "motion_support.h"

#include <cmath>

namespace cnc::testing {

bool StepsMatchTarget(int32_t n, double x) {
  // Far above the float noise of a sum of coordinates (about 1e-12 steps),
  // far below anything a program means.
  constexpr double kHalfStepTolerance = 1e-6;
  // Round(x) is tried first. Only when it differs does a target within 1e-6 of a half step accept
  // either neighbour: x = 197.4999999999 accepts 197 and 198, and rejects 196.
  if (n == Round(x)) return true;
  const double frac = x - std::floor(x);
  return std::fabs(frac - 0.5) < kHalfStepTolerance && (n == std::floor(x) || n == std::floor(x) + 1);
}

bool StepsMatchTarget(const TPositionI& n, const TPosition& mm, const f3g& stepsPerMm) {
  return StepsMatchTarget(n.X, mm.X * stepsPerMm[1]) && StepsMatchTarget(n.Y, mm.Y * stepsPerMm[2]) &&
         StepsMatchTarget(n.Z, mm.Z * stepsPerMm[3]);
}

// ---- TDiscardingBoard ---------------------------------------------------------

int TDiscardingBoard::GetDeviceList(std::vector<TUsbDevice*>& devices) {
  devices.assign(1, reinterpret_cast<TUsbDevice*>(&token_));
  return 1;
}

int TDiscardingBoard::GetDeviceIds(TUsbDevice*, uint16_t& vendorId, uint16_t& productId) {
  vendorId = kBoardVendorId;
  productId = kBoardProductId;
  return 0;
}

int TDiscardingBoard::Open(TUsbDevice*, TUsbHandle*& handle) {
  handle = reinterpret_cast<TUsbHandle*>(&token_);
  return 0;
}

int TDiscardingBoard::ControlTransfer(TUsbHandle*, uint8_t requestType, uint8_t, uint16_t, uint16_t,
                                      uint8_t* data, uint16_t length, unsigned int) {
  if (requestType == kInRequestType) {
    for (uint16_t i = 0; i < length; ++i) data[i] = 0;
    data[0] = 0x01;  // can take a packet, not busy
    return length;
  }
  // The full length means every write counts as taken whole.
  if (length > 0 && data[0] == 0x00) ++packets_;
  return length;
}

}  // namespace cnc::testing
