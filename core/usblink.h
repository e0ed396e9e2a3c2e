// The USB link to the controller board: find it by its IDs, open and claim
// it, move one 256-byte block to it and one 64-byte status block from it.
//
// Every libusb call goes through TUsbApi, whose production implementation is
// libusb itself. Tests install a board simulator with SetUsbApi(); nothing
// above this unit knows the difference.
//
// Threads: the GUI thread and the USB worker both use the one link record.
// Every routine here takes the link lock, and a caller that fills OutBuf and
// then sends it holds a TLinkGuard around both, so that the other thread can
// neither overwrite the buffer nor find the handle half closed in between.
//
// A transfer may hang for up to kTransferTimeoutMs. The GUI thread never
// waits that long, neither for the link nor for a transfer of its own: its
// commands go into the link's outbox and its status reads are asked for,
// and the link's courier thread makes those transfers while the GUI thread
// waits a short while for the outcome. Whoever holds the link sends the
// outbox, in order, as it takes the link and before it lets it go, so a
// queued command goes out right after the transfer in flight and before
// anything the holder sends next; a stop goes before everything queued.
//
// Nothing the board did not take is dropped: a block whose transfer fails
// stays first in line and is sent again (a command by whoever takes the
// link next, a motion packet by the worker's next pass) until the board
// takes it. A block the board took is never sent twice. Where that cannot
// hold, a write the board took only part of, or a board silent longer than
// BoardGoneMs, the link says so (LinkFaulted, BoardGoneNow) and the program
// stops what it runs: the machine's position is then not known for sure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "cncglobals.h"

namespace cnc {

// Opaque handles of the seam: libusb_device* and libusb_device_handle* in
// production, whatever the simulator likes in tests.
struct TUsbDevice;
struct TUsbHandle;

// The libusb calls the link needs, one to one; results are libusb's codes.
class TUsbApi {
 public:
  virtual ~TUsbApi() = default;
  virtual int Init() = 0;  // default context
  virtual void Exit() = 0;
  // Fills `devices` and returns their count, or a negative code. The list
  // holds a reference to each device until FreeDeviceList.
  virtual int GetDeviceList(std::vector<TUsbDevice*>& devices) = 0;
  virtual void FreeDeviceList(std::vector<TUsbDevice*>& devices) = 0;
  virtual int GetDeviceIds(TUsbDevice* dev, uint16_t& vendorId, uint16_t& productId) = 0;
  virtual int Open(TUsbDevice* dev, TUsbHandle*& handle) = 0;
  virtual void Close(TUsbHandle* handle) = 0;
  virtual int KernelDriverActive(TUsbHandle* handle, int iface) = 0;
  virtual int DetachKernelDriver(TUsbHandle* handle, int iface) = 0;
  virtual int AttachKernelDriver(TUsbHandle* handle, int iface) = 0;
  virtual int SetConfiguration(TUsbHandle* handle, int config) = 0;
  virtual int ClaimInterface(TUsbHandle* handle, int iface) = 0;
  virtual int ReleaseInterface(TUsbHandle* handle, int iface) = 0;
  virtual int GetStringDescriptorAscii(TUsbHandle* handle, uint8_t index, uint8_t* data, int length) = 0;
  virtual int ControlTransfer(TUsbHandle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                              uint16_t index, uint8_t* data, uint16_t length, unsigned int timeoutMs) = 0;
};

// libusb-1.0 itself.
TUsbApi& LibUsbApi();

// The API the link uses from now on; nullptr restores libusb. Call only while
// no link is open and no worker thread runs.
void SetUsbApi(TUsbApi* api);

// Board identity and transfer parameters.
inline constexpr uint16_t kBoardVendorId = 0x03EB;
inline constexpr uint16_t kBoardProductId = 0x204F;
inline constexpr int kBoardConfiguration = 1;
inline constexpr int kBoardInterface = 0;
inline constexpr uint8_t kOutRequestType = 0x40;  // vendor, host to device, device
inline constexpr uint8_t kOutRequest = 9;
inline constexpr uint8_t kInRequestType = 0xC0;   // vendor, device to host, device
inline constexpr uint8_t kInRequest = 1;
inline constexpr uint16_t kBlockSize = 256;
inline constexpr uint16_t kStatusSize = 64;
inline constexpr unsigned int kTransferTimeoutMs = 5000;

// The longest the GUI thread waits for the link or for a command's
// transfer the courier makes for it: a healthy transfer is over well within
// it, so one still running then is slow or hangs, and the command is left
// queued.
inline constexpr int32_t kLinkWaitMs = 10;
// The longest the GUI thread waits for the courier when no transfer hangs
// but a busy machine has not yet run it: a safety net, far above a healthy
// turn of the courier, so that a command is not left behind for nothing.
inline constexpr int32_t kGuiWaitCapMs = 200;
// A bounded wait found the link held by a hung transfer: nothing was
// transferred (libusb's busy code).
inline constexpr int32_t kLinkBusy = -6;
// A slow but live board answers a transfer within this: a status read the
// GUI thread needs waits this long (with the window's events running), and
// only a board that keeps a transfer or keeps failing longer is silent.
inline constexpr int32_t kSlowBoardMs = 500;
// A board silent this long is given up for the run: three of libusb's
// time-outs in a row. The tool stands meanwhile (the board has no packet
// to run), so an answer within it lets the job go on exactly; past it the
// operator must look at the machine.
inline constexpr int32_t kBoardGoneMs = 3 * static_cast<int32_t>(kTransferTimeoutMs);
// The stop command's code: the link sends it before everything queued.
// The other codes are the board layer's (board.h).
inline constexpr uint8_t kCmdStop = 0x0E;
// How soon the courier tries again a block the board did not take.
inline constexpr int32_t kRetryMs = 20;

// One 256-byte command block: command code, sub-byte, 254 data bytes.
// Multi-byte fields are little-endian. It is the layout of OutBuf and of each
// slot of the motion ring.
struct TFromHost {
  std::array<uint8_t, kBlockSize> Bytes{};

  uint8_t& operator[](size_t i) { return Bytes[i]; }
  uint8_t operator[](size_t i) const { return Bytes[i]; }
  void PutU16(size_t at, uint16_t v) {
    Bytes[at] = static_cast<uint8_t>(v & 0xFF);
    Bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void PutI32(size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (size_t k = 0; k < 4; ++k) Bytes[at + k] = static_cast<uint8_t>(u >> (8 * k));
  }
  void Clear() { Bytes.fill(0); }
};

// The board connection. Handle is meaningful only while Connected.
struct TLIBUSB {
  TUsbHandle* Handle = nullptr;
  TFromHost OutBuf;
  std::array<uint8_t, kBlockSize> InBuf{};  // USBRead fills bytes 0..63
  std::string Manufacturer;
  std::string Product;
};

// The board link.
// Contract: the link record is written by the open and the close (GUI
// thread, under the link lock); OutBuf and InBuf are touched by either
// thread only under a TLinkGuard. The outbox and the courier keep their own
// state under the outbox lock (usblink.cpp). Reset only while no link is
// open.
struct TLinkState {
  // The one link record.
  TLIBUSB Link;
  // The kernel-driver answer for interface 0 at the last open; nonzero
  // means the driver was detached and is given back at close.
  int32_t KernelDriverActive = 0;
  // The silence bounds in force (tests scale them with the transfer
  // time-out they simulate). GUI thread; set while no board is open.
  int32_t SlowBoardMs = kSlowBoardMs;
  int32_t BoardGoneMs = kBoardGoneMs;
  // The window was told of the present silence (WatchBoardSilence). GUI thread.
  bool SilenceTold = false;
  void Reset() { *this = {}; }
};
extern TLinkState LinkState;
inline TLIBUSB& Link = LinkState.Link;
inline int32_t& KernelDriverActive = LinkState.KernelDriverActive;

// Holds the link for one fill-and-send or read-and-copy. Re-entrant, so the
// transfers below may be called while it is held. Transfers are one at a
// time, as on the board's one control pipe: a command waits for a packet in
// flight. Lock order: link, then ring (the worker looks into the ring while
// it holds the link); never take the link while holding the ring lock.
//
// The outermost guard of a thread sends the outbox as it takes the link and
// again before it lets it go.
class TLinkGuard {
 public:
  // Waits as long as the link is held (the worker; open and close).
  TLinkGuard();
  // Waits at most waitMs; Held() tells whether the link was taken. The
  // close takes it keeping the outbox: nothing is sent from its thread.
  enum class TOutbox { Send, Keep };
  explicit TLinkGuard(int32_t waitMs, TOutbox outbox = TOutbox::Send);
  ~TLinkGuard();
  TLinkGuard(const TLinkGuard&) = delete;
  TLinkGuard& operator=(const TLinkGuard&) = delete;

  bool Held() const { return lock_.owns_lock(); }

 private:
  void Taken();
  std::unique_lock<std::recursive_mutex> lock_;
  bool send_ = true;
};

// Finds, opens and claims the first board with the two IDs and returns
// Connected. A board that cannot be opened or claimed is let go again: the
// link then stays in demonstration mode instead of sending to a dead handle.
// GUI thread; takes the link lock, so it never runs inside a transfer.
bool USBOpen();
// Same as USBOpen.
bool USBConnect();
// The longest the close waits for the outbox to go out and for a transfer
// in flight to end.
inline constexpr int32_t kCloseWaitMs = 500;
// Releases the board, leaves libusb and clears Connected. Always true; safe
// when nothing is open. Bounded: what the board has not taken within
// kCloseWaitMs is dropped (BlocksWaiting() before the close tells), and a
// board still inside a transfer then is left open rather than closed under
// the transfer, its courier left to end on its own.
bool USBClose();
// One IN transfer of 64 bytes into InBuf: -1 without a transfer while not
// connected, else libusb's result (bytes moved or a negative code).
int32_t USBRead();
// One OUT transfer of all 256 bytes of OutBuf; results as USBRead.
int32_t USBWrite();
// The GUI thread's send of a command block: the block goes into the outbox
// and the courier sends it; the result is the transfer's when it is over
// before a transfer it waits behind has hung for kLinkWaitMs (and within
// kGuiWaitCapMs), else 0 (nothing moved yet; the block goes out as soon
// as the board answers). A block never overtakes one queued before it,
// except a stop (command 0x0E), which goes before every block still
// queued. A thread that holds the link sends the block itself. -1 while
// not connected.
int32_t SendBlock(const TFromHost& block);
// Queues the last block the board took (or the one it will have taken by
// then) with the bytes of `patch` that `byteMask` names (bit k: byte k,
// k < 16) put over it: a command sent in the leftover bytes of the block
// before it. As SendBlock.
int32_t SendOverLastBlock(const TFromHost& patch, uint16_t byteMask);
// Blocks waiting in the outbox. Either thread.
size_t BlocksWaiting();
// Waits up to waitMs for the outbox to empty; true when it did. Runs no
// events. GUI thread.
bool DrainOutbox(int32_t waitMs);
// One status read into `status` (the first kStatusSize bytes of InBuf):
// USBRead's result. A thread that makes its own transfers (TOwnTransfers)
// waits at most kLinkWaitMs for the link; any other has the courier read
// and waits up to SlowBoardMs, processing the window's events meanwhile.
// kLinkBusy when the wait was not enough.
int32_t ReadStatusBlock(std::array<uint8_t, kStatusSize>& status);

// ---- The board's health -------------------------------------------------

// A transfer has been in flight, or transfers have failed, for SlowBoardMs
// or more, with no answer in that direction since. Either thread.
bool BoardSilentNow();
// The same for BoardGoneMs: the run is given up.
bool BoardGoneNow();
// The board took part of a block (its position is not known for sure),
// since the last ClearLinkFault. Either thread.
bool LinkFaulted();
void ClearLinkFault();
// Tells the window of a silence once (Hooks.BoardSilent) and of its end
// (Hooks.BoardAnswers). GUI thread, from wherever it waits.
void WatchBoardSilence();

// Marks the calling thread, for the scope's life, as one that may wait on
// its own transfers (the USB worker): its status reads go to the link
// directly instead of through the courier.
class TOwnTransfers {
 public:
  TOwnTransfers();
  ~TOwnTransfers();
  TOwnTransfers(const TOwnTransfers&) = delete;
  TOwnTransfers& operator=(const TOwnTransfers&) = delete;

 private:
  bool was_;
};

}  // namespace cnc
