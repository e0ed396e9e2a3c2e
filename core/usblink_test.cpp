#include "usblink.h"

#include <gtest/gtest.h>

#include "boardsim.h"
#include "portring.h"

namespace cnc {
namespace {

using testing::TBoardSimulator;
using testing::TSimulatedBoardScope;

// The real libusb path, as CI runs it: no board on the bus (or no USB stack
// at all in a container) must end in demonstration mode, never in a crash.
TEST(UsbLinkLibusb, WithoutABoardStaysInDemonstrationMode) {
  ResetCoreGlobals();
  SetUsbApi(nullptr);
  Link.OutBuf[0] = 0x5A;
  Link.InBuf[0] = 0xA5;
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(USBOpen());
    EXPECT_FALSE(Connected);
    EXPECT_EQ(USBRead(), -1);
    EXPECT_EQ(USBWrite(), -1);
  }
  EXPECT_EQ(Link.OutBuf[0], 0x5A);
  EXPECT_EQ(Link.InBuf[0], 0xA5);
  EXPECT_TRUE(USBClose());  // harmless when nothing is open
  ResetCoreGlobals();
}

// Tests reset the core between cases, whatever a case left: an open link
// is closed (its handle is not state to forget: the board would stay
// claimed), and nothing of the ring or the worker's flags is kept.
TEST(UsbLink, CoreResetClosesAnOpenLinkAndEmptiesTheRing) {
  TSimulatedBoardScope scope;
  TBoardSimulator& sim = scope.Board();
  ASSERT_TRUE(USBOpen());
  HoldFlag = true;
  for (int i = 0; i < kPortBytesPerPacket + 5; ++i) PutPort(0);
  ASSERT_FALSE(RingIsEmpty());

  ResetCoreGlobals();

  EXPECT_FALSE(sim.IsOpen());
  EXPECT_EQ(Link.Handle, nullptr);
  EXPECT_FALSE(Connected);
  EXPECT_FALSE(HoldFlag);
  EXPECT_TRUE(RingIsEmpty());
  EXPECT_EQ(SlotPos, kFirstPortByte);
  EXPECT_EQ(CountedSteps, TPositionI{});
  ASSERT_TRUE(USBOpen());  // the board is free for the next case
  EXPECT_TRUE(sim.IsOpen());
}

TEST(UsbLink, OpensTheFirstBoardOnTheBusAndReadsItsStrings) {
  TSimulatedBoardScope scope;
  TBoardSimulator& sim = scope.Board();
  sim.SetBus({{0x1234, 0x204F}, {0x03EB, 0x0001}, {}, {}});
  sim.SetStrings("Maker", "Mill board");
  ASSERT_TRUE(USBOpen());
  EXPECT_TRUE(Connected);
  EXPECT_EQ(sim.OpenedDevice(), 2);  // the first of the two boards
  EXPECT_TRUE(sim.Claimed());
  EXPECT_EQ(Link.Manufacturer, "Maker");
  EXPECT_EQ(Link.Product, "Mill board");
  EXPECT_EQ(USBWrite(), 256);
  EXPECT_EQ(USBRead(), 64);
  EXPECT_TRUE(sim.ProtocolErrors().empty());
  EXPECT_TRUE(USBClose());
  EXPECT_FALSE(Connected);
  EXPECT_FALSE(sim.IsOpen());
  EXPECT_EQ(sim.InitCount(), sim.ExitCount());
  EXPECT_EQ(USBWrite(), -1);
  EXPECT_EQ(sim.HandleMisuse(), 0);
}

TEST(UsbLink, UnreadableStringsStillOpenTheBoard) {
  TSimulatedBoardScope scope;
  scope.Board().FailStrings(true);
  Link.Manufacturer = "old";
  ASSERT_TRUE(USBOpen());
  EXPECT_EQ(Link.Manufacturer, "");
  EXPECT_EQ(Link.Product, "");
}

TEST(UsbLink, KernelDriverIsDetachedAtOpenAndGivenBackAtClose) {
  struct Case {
    int answer;
    int detaches;
    int attaches;
  };
  for (const Case c : {Case{1, 1, 1}, Case{0, 0, 0}}) {
    TSimulatedBoardScope scope;
    scope.Board().SetKernelDriverActive(c.answer);
    ASSERT_TRUE(USBOpen());
    EXPECT_EQ(KernelDriverActive, c.answer);
    USBClose();
    EXPECT_EQ(scope.Board().KernelDetaches(), c.detaches) << c.answer;
    EXPECT_EQ(scope.Board().KernelAttaches(), c.attaches) << c.answer;
  }
}

TEST(UsbLink, OpenWhileConnectedClosesAndOpensAgain) {
  TSimulatedBoardScope scope;
  scope.Board().SetKernelDriverActive(1);
  ASSERT_TRUE(USBOpen());
  ASSERT_TRUE(USBOpen());
  EXPECT_TRUE(Connected);
  EXPECT_EQ(scope.Board().KernelAttaches(), 1);  // given back once, in the close between
  EXPECT_EQ(scope.Board().InitCount(), 2);
  EXPECT_EQ(scope.Board().ExitCount(), 1);
  EXPECT_EQ(scope.Board().HandleMisuse(), 0);
}

// A board that cannot be opened or claimed leaves the link in demonstration
// mode: no transfer may go to a handle that is not ours.
TEST(UsbLink, FailuresToFindOpenOrClaimLeaveTheLinkClosed) {
  struct Case {
    const char* name;
    void (*inject)(TBoardSimulator&);
  };
  const Case cases[] = {
      {"init", [](TBoardSimulator& s) { s.FailInit(testing::kUsbErrorOther); }},
      {"device list", [](TBoardSimulator& s) { s.FailDeviceList(testing::kUsbErrorIo); }},
      {"empty bus", [](TBoardSimulator& s) { s.SetBus({}); }},
      {"foreign devices only", [](TBoardSimulator& s) { s.SetBus({{0x03EB, 0x2050}, {0x1111, 0x204F}}); }},
      {"open", [](TBoardSimulator& s) { s.FailOpen(testing::kUsbErrorAccess); }},
      {"claim", [](TBoardSimulator& s) { s.FailClaim(testing::kUsbErrorBusy); }},
      {"unplugged", [](TBoardSimulator& s) { s.Disconnect(); }},
  };
  for (const Case& c : cases) {
    TSimulatedBoardScope scope;
    TBoardSimulator& sim = scope.Board();
    sim.SetKernelDriverActive(1);
    c.inject(sim);
    EXPECT_FALSE(USBOpen()) << c.name;
    EXPECT_FALSE(Connected) << c.name;
    EXPECT_EQ(USBWrite(), -1) << c.name;
    EXPECT_EQ(USBRead(), -1) << c.name;
    EXPECT_FALSE(sim.IsOpen()) << c.name;
    EXPECT_EQ(sim.KernelDetaches(), sim.KernelAttaches()) << c.name;
    // Every successful init is left again; a failed init has nothing to leave.
    const int inits = sim.InitCount() - (std::string(c.name) == "init" ? 1 : 0);
    EXPECT_EQ(inits, sim.ExitCount()) << c.name;
    EXPECT_EQ(sim.HandleMisuse(), 0) << c.name;
  }
}

TEST(UsbLink, ClaimFailureOnTheFirstBoardTriesTheNext) {
  TSimulatedBoardScope scope;
  TBoardSimulator& sim = scope.Board();
  sim.SetBus({{}, {}});
  sim.FailClaim(testing::kUsbErrorBusy, 1);
  EXPECT_TRUE(USBOpen());
  EXPECT_EQ(sim.OpenedDevice(), 1);
  EXPECT_EQ(sim.HandleMisuse(), 0);
}

// An unplugged board is not noticed by the link: transfers return libusb's
// error, Connected stays, and closing still gives everything back.
TEST(UsbLink, UnpluggedBoardFailsTransfersAndClosesCleanly) {
  TSimulatedBoardScope scope;
  ASSERT_TRUE(USBOpen());
  scope.Board().Disconnect();
  EXPECT_EQ(USBWrite(), testing::kUsbErrorNoDevice);
  EXPECT_EQ(USBRead(), testing::kUsbErrorNoDevice);
  EXPECT_TRUE(Connected);
  EXPECT_TRUE(USBClose());
  EXPECT_FALSE(Connected);
  EXPECT_EQ(USBRead(), -1);
  EXPECT_EQ(scope.Board().HandleMisuse(), 0);
}

}  // namespace
}  // namespace cnc
