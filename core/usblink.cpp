#include "usblink.h"

#include "board.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

namespace cnc {

namespace {

libusb_device* Dev(TUsbDevice* d) { return reinterpret_cast<libusb_device*>(d); }
libusb_device_handle* Hnd(TUsbHandle* h) { return reinterpret_cast<libusb_device_handle*>(h); }

class TLibUsb final : public TUsbApi {
 public:
  int Init() override { return libusb_init(nullptr); }
  void Exit() override { libusb_exit(nullptr); }
  int GetDeviceList(std::vector<TUsbDevice*>& devices) override {
    devices.clear();
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(nullptr, &list);
    if (n < 0) return static_cast<int>(n);
    list_ = list;
    for (ssize_t i = 0; i < n; ++i) devices.push_back(reinterpret_cast<TUsbDevice*>(list[i]));
    return static_cast<int>(n);
  }
  void FreeDeviceList(std::vector<TUsbDevice*>& devices) override {
    if (list_ != nullptr) libusb_free_device_list(list_, 1);
    list_ = nullptr;
    devices.clear();
  }
  int GetDeviceIds(TUsbDevice* dev, uint16_t& vendorId, uint16_t& productId) override {
    libusb_device_descriptor desc{};
    const int rc = libusb_get_device_descriptor(Dev(dev), &desc);
    if (rc < 0) return rc;
    vendorId = desc.idVendor;
    productId = desc.idProduct;
    return 0;
  }
  int Open(TUsbDevice* dev, TUsbHandle*& handle) override {
    libusb_device_handle* h = nullptr;
    const int rc = libusb_open(Dev(dev), &h);
    handle = reinterpret_cast<TUsbHandle*>(h);
    return rc;
  }
  void Close(TUsbHandle* handle) override { libusb_close(Hnd(handle)); }
  int KernelDriverActive(TUsbHandle* handle, int iface) override {
    return libusb_kernel_driver_active(Hnd(handle), iface);
  }
  int DetachKernelDriver(TUsbHandle* handle, int iface) override {
    return libusb_detach_kernel_driver(Hnd(handle), iface);
  }
  int AttachKernelDriver(TUsbHandle* handle, int iface) override {
    return libusb_attach_kernel_driver(Hnd(handle), iface);
  }
  int SetConfiguration(TUsbHandle* handle, int config) override {
    return libusb_set_configuration(Hnd(handle), config);
  }
  int ClaimInterface(TUsbHandle* handle, int iface) override {
    return libusb_claim_interface(Hnd(handle), iface);
  }
  int ReleaseInterface(TUsbHandle* handle, int iface) override {
    return libusb_release_interface(Hnd(handle), iface);
  }
  int GetStringDescriptorAscii(TUsbHandle* handle, uint8_t index, uint8_t* data, int length) override {
    return libusb_get_string_descriptor_ascii(Hnd(handle), index, data, length);
  }
  int ControlTransfer(TUsbHandle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                      uint16_t index, uint8_t* data, uint16_t length, unsigned int timeoutMs) override {
    return libusb_control_transfer(Hnd(handle), requestType, request, value, index, data, length,
                                   timeoutMs);
  }

 private:
  libusb_device** list_ = nullptr;
};

std::recursive_mutex& LinkMutex() {
  static std::recursive_mutex m;
  return m;
}

// How often a bounded wait for the link looks again. A plain mutex polled
// rather than a timed one: ThreadSanitizer does not see a timed lock taken.
constexpr auto kLinkPoll = std::chrono::microseconds(100);

// The outbox: command blocks of the GUI thread on their way to the board,
// oldest first, each with its number in the order of sending. Under its own
// lock, taken after the link's; the courier's state is under it too.
std::mutex& OutboxMutex() {
  static std::mutex m;
  return m;
}
struct TQueuedBlock {
  TFromHost Block;
  uint64_t Seq = 0;
  // Send the last block sent with the bytes of Block that Mask names put
  // over it, instead of Block.
  bool OverLast = false;
  uint16_t Mask = 0;
};
std::deque<TQueuedBlock> g_outbox;
std::atomic<size_t> g_outboxSize{0};  // a look without the lock

// The courier: the thread that makes the GUI thread's transfers, so that
// a board that does not answer keeps the courier waiting, not the window.
// It runs while a board is open. Contract: every member under OutboxMutex;
// the GUI thread asks and waits on Changed, the courier and whoever sends
// the outbox report there.
struct TCourier {
  std::condition_variable Changed;
  std::thread Thread;
  bool Running = false;
  bool Quit = false;
  uint64_t NextSeq = 1;   // number of the next block queued
  uint64_t WaitSeq = 0;   // the block the GUI thread waits for
  bool WaitDone = false;  // it left the outbox
  int32_t WaitResult = 0; // its transfer's result
  uint64_t ReadsAsked = 0;
  uint64_t ReadsDone = 0;
  int32_t ReadResult = 0;
  std::array<uint8_t, kStatusSize> ReadBytes{};
  // No courier thread lives (one left inside a transfer at a close still
  // does until the transfer ends).
  bool Ended = true;
};
TCourier g_courier;

// Threads that may wait on their own transfers (TOwnTransfers).
thread_local bool t_ownTransfers = false;

// How deep this thread holds the link: only the outermost guard sends the
// outbox, never in the middle of a holder's fill-and-send.
thread_local int t_linkDepth = 0;
// The board did not take the outbox's first block during this hold: the
// hold does not try again (each try may wait out libusb's time-out).
thread_local bool t_outboxFailed = false;

TUsbApi* g_api = nullptr;  // under the link lock; nullptr means libusb

TUsbApi& Api() { return g_api != nullptr ? *g_api : LibUsbApi(); }

// When the transfer in flight began (steady clock, ns), 0 when none is:
// the GUI thread gives up waiting behind one that hangs. Transfers are one
// at a time under the link lock.
std::atomic<int64_t> g_transferSinceNs{0};
// Since when transfers of each direction (0 out, 1 in) fail, 0 while the
// last one was answered. A board that takes no writes but answers its
// status is silent all the same.
std::array<std::atomic<int64_t>, 2> g_failingSinceNs{};
// The board took part of a block.
std::atomic<bool> g_partialWrite{false};
// The board did not take the outbox's first block at its last try.
std::atomic<bool> g_outboxStuck{false};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One control transfer on the open board. The link is held.
int Transfer(uint8_t requestType, uint8_t request, uint8_t* data, uint16_t length) {
  g_transferSinceNs = NowNs();
  const int r = Api().ControlTransfer(Link.Handle, requestType, request, 0, 0, data, length, kTransferTimeoutMs);
  const bool in = requestType == kInRequestType;
  std::atomic<int64_t>& failing = g_failingSinceNs[in ? 1 : 0];
  // A block the board took only part of may have acted or not: it is not
  // sent again, and the machine's position is no longer known for sure.
  if (!in && r >= 0 && r < length) g_partialWrite = true;
  if (r >= 0) {
    // Most transfers find nothing failing: a look is cheaper than a store.
    if (failing.load(std::memory_order_relaxed) != 0) failing = 0;
  } else if (failing.load() == 0) {
    failing = g_transferSinceNs.load();
  }
  g_transferSinceNs = 0;
  return r;
}

// How long the board has not answered: since the oldest of the transfer in
// flight and the first failure of a direction still failing; 0 when it
// answers.
int64_t SilenceMs() {
  int64_t since = 0;
  for (int64_t t : {g_transferSinceNs.load(), g_failingSinceNs[0].load(), g_failingSinceNs[1].load()}) {
    if (t != 0 && (since == 0 || t < since)) since = t;
  }
  return since == 0 ? 0 : (NowNs() - since) / 1000000;
}

void ClearSilence() {
  g_failingSinceNs[0] = 0;
  g_failingSinceNs[1] = 0;
}

// Reads one string descriptor; a failed read gives an empty string.
std::string ReadAsciiString(TUsbHandle* h, uint8_t index) {
  std::array<uint8_t, 128> buf{};
  const int r = Api().GetStringDescriptorAscii(h, index, buf.data(), static_cast<int>(buf.size()));
  if (r <= 0) return {};
  const auto n = std::min<size_t>(static_cast<size_t>(r), buf.size());
  return std::string(reinterpret_cast<const char*>(buf.data()), n);
}

// Commands that move the machine on their own.
bool StartsAMove(uint8_t code) { return code == kCmdNudge || code == kCmdAxisMove || code == kCmdSingleStep; }

void PutOver(TFromHost& last, const TFromHost& patch, uint16_t mask) {
  for (size_t k = 0; k < 16; ++k) {
    if ((mask >> k) & 1u) last[k] = patch[k];
  }
}

// A block left the outbox with this result. OutboxMutex held.
void BlockDone(uint64_t seq, int32_t r) {
  for (auto it = g_outbox.begin(); it != g_outbox.end(); ++it) {
    if (it->Seq != seq) continue;
    g_outbox.erase(it);
    break;
  }
  g_outboxSize = g_outbox.size();
  if (seq == g_courier.WaitSeq) {
    g_courier.WaitDone = true;
    g_courier.WaitResult = r;
  }
  g_courier.Changed.notify_all();
}

// Sends the outbox, first block first. The link is held. A block the board
// does not take stays first and ends the sending for this hold; one it took
// only part of is not sent again (the board may have acted on it) and
// marks the link as faulted. Not connected, the blocks are dropped, as a
// send is then.
void SendOutbox() {
  while (!t_outboxFailed && g_outboxSize.load() != 0) {
    TQueuedBlock q;
    {
      std::lock_guard lock(OutboxMutex());
      if (g_outbox.empty()) return;
      q = g_outbox.front();
    }
    int32_t r = -1;
    if (Connected && Link.Handle != nullptr) {
      // OutBuf keeps the last block the board took, as the board commands
      // that send OutBuf itself expect.
      const TFromHost last = Link.OutBuf;
      if (q.OverLast) {
        PutOver(Link.OutBuf, q.Block, q.Mask);
      } else {
        Link.OutBuf = q.Block;
      }
      r = Transfer(kOutRequestType, kOutRequest, Link.OutBuf.Bytes.data(), kBlockSize);
      if (r < 0) {
        Link.OutBuf = last;
        t_outboxFailed = true;
        g_outboxStuck = true;
        return;
      }
      g_outboxStuck = false;
    }
    std::lock_guard lock(OutboxMutex());
    BlockDone(q.Seq, r);
  }
}

void DropOutbox() {
  std::lock_guard lock(OutboxMutex());
  g_outbox.clear();
  g_outboxSize = 0;
  g_courier.WaitDone = true;
  g_courier.WaitResult = -1;
  g_courier.Changed.notify_all();
}

// USBRead and the copy of the status out of InBuf. The link is held.
int32_t ReadHeld(std::array<uint8_t, kStatusSize>& status) {
  const int32_t r = USBRead();
  if (r > 0) std::copy_n(Link.InBuf.begin(), kStatusSize, status.begin());
  return r;
}

void CourierBody() {
  std::unique_lock lock(OutboxMutex());
  bool retry = false;  // the board did not take the first block last time
  for (;;) {
    const auto work = [] {
      return g_courier.Quit || !g_outbox.empty() || g_courier.ReadsAsked != g_courier.ReadsDone;
    };
    if (retry) {
      // A block the board did not take waits kRetryMs; a read asked or a
      // quit does not.
      g_courier.Changed.wait_for(lock, std::chrono::milliseconds(kRetryMs), [] {
        return g_courier.Quit || g_courier.ReadsAsked != g_courier.ReadsDone;
      });
    }
    g_courier.Changed.wait(lock, work);
    if (g_courier.Quit) return;
    const uint64_t reads = g_courier.ReadsAsked;
    const bool read = reads != g_courier.ReadsDone;
    lock.unlock();
    std::array<uint8_t, kStatusSize> status{};
    int32_t r = 0;
    for (;;) {
      // Taking the link sends the outbox, so a read asked after a command
      // sees the board after that command. The wait for the link looks at
      // Quit now and then: a close may hold the link while it ends us.
      TLinkGuard guard(kLinkWaitMs);
      if (guard.Held()) {
        // A block the board has not taken yet is still to come: a status
        // read now would show the board before it, so the read fails and
        // its caller asks again.
        if (read) r = BlocksWaiting() != 0 ? kLinkBusy : ReadHeld(status);
        break;
      }
      std::lock_guard quitLock(OutboxMutex());
      if (g_courier.Quit) return;
    }
    lock.lock();
    retry = g_outboxStuck.load() && !g_outbox.empty();
    if (read) {
      g_courier.ReadsDone = reads;
      g_courier.ReadResult = r;
      g_courier.ReadBytes = status;
      g_courier.Changed.notify_all();
    }
  }
}

void CourierLoop() {
  CourierBody();
  std::lock_guard lock(OutboxMutex());
  g_courier.Ended = true;
  g_courier.Changed.notify_all();
}

void StartCourier() {
  std::unique_lock lock(OutboxMutex());
  if (g_courier.Running) return;
  // A courier left inside a transfer at the last close ends first: two
  // would send the outbox twice.
  g_courier.Changed.wait(lock, [] { return g_courier.Ended; });
  g_courier.Quit = false;
  g_courier.Running = true;
  g_courier.Ended = false;
  g_courier.Thread = std::thread(CourierLoop);
}

// Ends the courier; false when it is still inside a transfer after waitMs:
// it is then let go, to end when the transfer does.
bool StopCourier(int32_t waitMs) {
  std::thread t;
  {
    std::unique_lock lock(OutboxMutex());
    if (!g_courier.Running) return true;
    g_courier.Quit = true;
    g_courier.Running = false;
    t = std::move(g_courier.Thread);
    g_courier.Changed.notify_all();
    if (!g_courier.Changed.wait_for(lock, std::chrono::milliseconds(waitMs), [] { return g_courier.Ended; })) {
      t.detach();
      return false;
    }
  }
  t.join();
  return true;
}

// Waits on the courier until done() (OutboxMutex held by `lock`). Gives up
// once a transfer that it waits behind has been in flight for hungMs, or
// the board has kept failing that long, and in any case after capMs: a
// courier merely not yet scheduled on a busy machine is waited for. With
// events, the window's events run every few milliseconds meanwhile (the
// lock released around them).
template <class Done>
bool WaitForCourier(std::unique_lock<std::mutex>& lock, int32_t hungMs, int32_t capMs, bool events,
                    const std::atomic<int64_t>& failing, Done done) {
  constexpr auto kSlice = std::chrono::milliseconds(1);
  // A healthy transfer is over before the first events run: a wait's
  // callers need not expect events from every read.
  constexpr auto kEventsAfter = std::chrono::milliseconds(2 * kLinkWaitMs);
  constexpr auto kEventsEvery = std::chrono::milliseconds(5);
  const int64_t hungNs = int64_t{hungMs} * 1000000;
  const auto start = std::chrono::steady_clock::now();
  const auto cap = start + std::chrono::milliseconds(capMs);
  auto nextEvents = start + kEventsAfter;
  while (!g_courier.Changed.wait_for(lock, kSlice, done)) {
    const int64_t since = g_transferSinceNs.load();
    if (since != 0 && NowNs() - since >= hungNs) return false;
    if (failing.load() != 0) return false;  // the board is not taking these now
    // Transfers keep failing after their time-outs: the courier may not
    // even get the link between the worker's tries.
    if (SilenceMs() >= hungMs) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= cap) return false;
    if (events && now >= nextEvents) {
      lock.unlock();
      Hooks.ProcessMessages();
      lock.lock();
      nextEvents = std::chrono::steady_clock::now() + kEventsEvery;
    }
  }
  return true;
}

}  // namespace

TLinkState LinkState;

TUsbApi& LibUsbApi() {
  static TLibUsb api;
  return api;
}

void SetUsbApi(TUsbApi* api) {
  std::lock_guard lock(LinkMutex());
  g_api = api;
}

TLinkGuard::TLinkGuard() : lock_(LinkMutex()) { Taken(); }

TLinkGuard::TLinkGuard(int32_t waitMs, TOutbox outbox)
    : lock_(LinkMutex(), std::defer_lock), send_(outbox == TOutbox::Send) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!lock_.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kLinkPoll);
  }
  Taken();
}

void TLinkGuard::Taken() {
  if (++t_linkDepth == 1 && send_) {
    t_outboxFailed = false;
    SendOutbox();
  }
}

TLinkGuard::~TLinkGuard() {
  if (!Held()) return;
  if (t_linkDepth == 1 && send_) SendOutbox();
  --t_linkDepth;
}

namespace {

// Gives the board back. The link is held.
void ReleaseBoard() {
  if (Link.Handle == nullptr) return;
  TUsbApi& api = Api();
  api.ReleaseInterface(Link.Handle, kBoardInterface);
  if (KernelDriverActive > 0) api.AttachKernelDriver(Link.Handle, kBoardInterface);
  api.Close(Link.Handle);
  api.Exit();
  Link.Handle = nullptr;
}

}  // namespace

bool USBOpen() {
  if (Connected) USBClose();
  TLinkGuard guard;
  // A close that found the board inside a transfer left it open; the
  // transfer is over now that the link is ours.
  ReleaseBoard();
  Connected = false;
  DropOutbox();  // nothing meant for an earlier connection goes to this one
  ClearSilence();
  g_partialWrite = false;
  TUsbApi& api = Api();
  // Without a usable USB stack (no /dev/bus/usb in a container, for one)
  // there is no board to find; the default context does not exist then, so
  // nothing else may be called.
  if (api.Init() < 0) return false;

  std::vector<TUsbDevice*> devices;
  const int count = api.GetDeviceList(devices);
  for (int i = 0; i < count && i < static_cast<int>(devices.size()); ++i) {
    if (Connected) break;
    TUsbDevice* dev = devices[static_cast<size_t>(i)];
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    if (api.GetDeviceIds(dev, vendorId, productId) < 0) continue;
    if (vendorId != kBoardVendorId || productId != kBoardProductId) continue;

    TUsbHandle* handle = nullptr;
    if (api.Open(dev, handle) < 0 || handle == nullptr) continue;  // e.g. no access rights
    KernelDriverActive = api.KernelDriverActive(handle, kBoardInterface);
    const bool detached = KernelDriverActive > 0;
    if (detached) api.DetachKernelDriver(handle, kBoardInterface);
    // A failed set-configuration is harmless when the board already runs
    // configuration 1; the claim below decides whether the board is ours.
    api.SetConfiguration(handle, kBoardConfiguration);
    if (api.ClaimInterface(handle, kBoardInterface) < 0) {
      // Someone else holds the board: give everything back, try the next.
      if (detached) api.AttachKernelDriver(handle, kBoardInterface);
      api.Close(handle);
      KernelDriverActive = 0;
      continue;
    }
    Link.Manufacturer = ReadAsciiString(handle, 1);
    Link.Product = ReadAsciiString(handle, 2);
    Link.Handle = handle;
    Connected = true;
  }
  api.FreeDeviceList(devices);
  // Each open and close pair is self-contained: an open that found nothing
  // leaves libusb again, as a close would.
  if (!Connected) api.Exit();
  if (Connected) StartCourier();
  return Connected;
}

bool USBConnect() { return USBOpen(); }

bool USBClose() {
  // What is queued goes out first, sent by the courier while the board
  // takes it; the GUI thread makes no transfer here.
  if (Connected) DrainOutbox(kCloseWaitMs);
  // The courier next, outside the link: it may be waiting for it.
  const bool courierEnded = StopCourier(kCloseWaitMs);
  {
    TLinkGuard guard(courierEnded ? kCloseWaitMs : 0, TLinkGuard::TOutbox::Keep);
    if (guard.Held()) ReleaseBoard();
    Connected = false;
  }
  DropOutbox();
  return true;
}

int32_t USBRead() {
  TLinkGuard guard;
  if (!Connected || Link.Handle == nullptr) return -1;
  return Transfer(kInRequestType, kInRequest, Link.InBuf.data(), kStatusSize);
}

int32_t USBWrite() {
  TLinkGuard guard;
  if (!Connected || Link.Handle == nullptr) return -1;
  return Transfer(kOutRequestType, kOutRequest, Link.OutBuf.Bytes.data(), kBlockSize);
}

namespace {

// Queues a block and waits a short while for its transfer (SendBlock).
int32_t QueueBlock(TQueuedBlock q) {
  std::unique_lock lock(OutboxMutex());
  if (!g_courier.Running) return -1;
  const uint64_t seq = g_courier.NextSeq++;
  q.Seq = seq;
  const bool stop = !q.OverLast && q.Block[0] == kCmdStop;
  auto at = g_outbox.end();
  if (stop) {
    // The stop cancels the moves the board has not been given yet, as it
    // drops the ring's packets: each would start the machine again.
    std::erase_if(g_outbox, [](const TQueuedBlock& b) { return !b.OverLast && StartsAMove(b.Block[0]); });
    // Before everything queued but the stops already waiting: a stop that
    // waited behind a command the board does not take would let the board
    // run its buffered motion meanwhile.
    at = g_outbox.begin();
    while (at != g_outbox.end() && !at->OverLast && at->Block[0] == kCmdStop) ++at;
  }
  g_outbox.insert(at, q);
  g_outboxSize = g_outbox.size();
  g_courier.WaitSeq = seq;
  g_courier.WaitDone = false;
  g_courier.Changed.notify_all();
  if (!WaitForCourier(lock, kLinkWaitMs, kGuiWaitCapMs, false, g_failingSinceNs[0],
                      [] { return g_courier.WaitDone; })) {
    return 0;
  }
  return g_courier.WaitResult;
}

}  // namespace

int32_t SendBlock(const TFromHost& block) {
  if (!Connected) return -1;
  if (t_linkDepth > 0) {  // the link is this thread's: the outbox went out as it took it
    Link.OutBuf = block;
    return USBWrite();
  }
  TQueuedBlock q;
  q.Block = block;
  return QueueBlock(q);
}

int32_t SendOverLastBlock(const TFromHost& patch, uint16_t byteMask) {
  if (!Connected) return -1;
  if (t_linkDepth > 0) {
    PutOver(Link.OutBuf, patch, byteMask);
    return USBWrite();
  }
  TQueuedBlock q;
  q.Block = patch;
  q.OverLast = true;
  q.Mask = byteMask;
  return QueueBlock(q);
}

size_t BlocksWaiting() { return g_outboxSize.load(); }

bool DrainOutbox(int32_t waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  std::unique_lock lock(OutboxMutex());
  return g_courier.Changed.wait_until(lock, end, [] { return g_outbox.empty(); });
}

int32_t ReadStatusBlock(std::array<uint8_t, kStatusSize>& status) {
  if (t_ownTransfers || t_linkDepth > 0) {
    // A hung transfer of the other thread holds the link: this read fails
    // rather than wait for it, and every caller tries again.
    TLinkGuard guard(kLinkWaitMs);
    if (!guard.Held() || BlocksWaiting() != 0) return kLinkBusy;
    return ReadHeld(status);
  }
  std::unique_lock lock(OutboxMutex());
  if (!Connected || !g_courier.Running) return -1;
  // Every ask is counted, never joined to a read already under way: that
  // read may have left before a block this caller sent, and a wait for the
  // board must see the board after its block. The courier serves all asks
  // made before it takes the link with one read, so asks do not pile up.
  const uint64_t asked = ++g_courier.ReadsAsked;
  g_courier.Changed.notify_all();
  // A slow board is waited for, the window alive meanwhile; the cap only
  // guards against a courier that never gets its turn.
  const int32_t slowMs = LinkState.SlowBoardMs;
  // A failed read comes back with its code: it is not cut short.
  static const std::atomic<int64_t> kReadsWaitedFor{0};
  if (!WaitForCourier(lock, slowMs, slowMs + kGuiWaitCapMs, true, kReadsWaitedFor,
                      [asked] { return g_courier.ReadsDone >= asked; })) {
    return kLinkBusy;
  }
  status = g_courier.ReadBytes;
  return g_courier.ReadResult;
}

bool BoardSilentNow() { return Connected && SilenceMs() >= LinkState.SlowBoardMs; }
bool BoardGoneNow() { return Connected && SilenceMs() >= LinkState.BoardGoneMs; }
bool LinkFaulted() { return g_partialWrite.load(); }
void ClearLinkFault() { g_partialWrite = false; }

void WatchBoardSilence() {
  const bool silent = BoardSilentNow();
  if (silent == LinkState.SilenceTold) return;
  LinkState.SilenceTold = silent;
  if (silent) {
    Hooks.BoardSilent();
  } else {
    Hooks.BoardAnswers();
  }
}

TOwnTransfers::TOwnTransfers() : was_(t_ownTransfers) { t_ownTransfers = true; }
TOwnTransfers::~TOwnTransfers() { t_ownTransfers = was_; }

}  // namespace cnc
