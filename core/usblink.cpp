#include "usblink.h"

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
  uint64_t SentSeq = 0;   // number of the last block sent
  uint64_t WaitSeq = 0;   // the block the GUI thread waits for
  int32_t WaitResult = 0; // its transfer's result
  uint64_t ReadsAsked = 0;
  uint64_t ReadsDone = 0;
  int32_t ReadResult = 0;
  std::array<uint8_t, kStatusSize> ReadBytes{};
  // The GUI thread was told that the board does not answer; cleared when
  // a transfer is over again.
  bool SilentReported = false;
  bool Answered = false;
};
TCourier g_courier;

// Threads that may wait on their own transfers (TOwnTransfers).
thread_local bool t_ownTransfers = false;

// How deep this thread holds the link: only the outermost guard sends the
// outbox, never in the middle of a holder's fill-and-send.
thread_local int t_linkDepth = 0;

TUsbApi* g_api = nullptr;  // under the link lock; nullptr means libusb

TUsbApi& Api() { return g_api != nullptr ? *g_api : LibUsbApi(); }

// When the transfer in flight began (steady clock, ns), 0 when none is:
// the GUI thread gives up waiting behind one that hangs. Transfers are one
// at a time under the link lock.
std::atomic<int64_t> g_transferSinceNs{0};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One control transfer on the open board. The link is held.
int Transfer(uint8_t requestType, uint8_t request, uint8_t* data, uint16_t length) {
  g_transferSinceNs = NowNs();
  const int r = Api().ControlTransfer(Link.Handle, requestType, request, 0, 0, data, length, kTransferTimeoutMs);
  g_transferSinceNs = 0;
  return r;
}

// Reads one string descriptor; a failed read gives an empty string.
std::string ReadAsciiString(TUsbHandle* h, uint8_t index) {
  std::array<uint8_t, 128> buf{};
  const int r = Api().GetStringDescriptorAscii(h, index, buf.data(), static_cast<int>(buf.size()));
  if (r <= 0) return {};
  const auto n = std::min<size_t>(static_cast<size_t>(r), buf.size());
  return std::string(reinterpret_cast<const char*>(buf.data()), n);
}

// A transfer is over: the board answers (or libusb gave up on it).
// OutboxMutex held.
void TransferOver() { g_courier.Answered = true; }

// Sends the outbox, oldest first. The link is held. Not connected, the
// blocks are dropped, as a send is then.
void SendOutbox() {
  while (g_outboxSize.load() != 0) {
    TQueuedBlock q;
    {
      std::lock_guard lock(OutboxMutex());
      if (g_outbox.empty()) return;
      q = g_outbox.front();
      g_outbox.pop_front();
      g_outboxSize = g_outbox.size();
    }
    int32_t r = -1;
    if (Connected && Link.Handle != nullptr) {
      // OutBuf keeps the last block sent, as the board commands that send
      // OutBuf itself expect.
      Link.OutBuf = q.Block;
      r = Transfer(kOutRequestType, kOutRequest, Link.OutBuf.Bytes.data(), kBlockSize);
    }
    std::lock_guard lock(OutboxMutex());
    g_courier.SentSeq = q.Seq;
    if (q.Seq == g_courier.WaitSeq) g_courier.WaitResult = r;
    TransferOver();
    g_courier.Changed.notify_all();
  }
}

void DropOutbox() {
  std::lock_guard lock(OutboxMutex());
  if (!g_outbox.empty()) g_courier.SentSeq = g_outbox.back().Seq;
  g_outbox.clear();
  g_outboxSize = 0;
  g_courier.Changed.notify_all();
}

// USBRead and the copy of the status out of InBuf. The link is held.
int32_t ReadHeld(std::array<uint8_t, kStatusSize>& status) {
  const int32_t r = USBRead();
  if (r > 0) std::copy_n(Link.InBuf.begin(), kStatusSize, status.begin());
  return r;
}

void CourierLoop() {
  std::unique_lock lock(OutboxMutex());
  for (;;) {
    g_courier.Changed.wait(lock, [] {
      return g_courier.Quit || !g_outbox.empty() || g_courier.ReadsAsked != g_courier.ReadsDone;
    });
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
        if (read) r = ReadHeld(status);
        break;
      }
      std::lock_guard quitLock(OutboxMutex());
      if (g_courier.Quit) return;
    }
    lock.lock();
    if (read) {
      g_courier.ReadsDone = reads;
      g_courier.ReadResult = r;
      g_courier.ReadBytes = status;
      TransferOver();
      g_courier.Changed.notify_all();
    }
  }
}

void StartCourier() {
  std::lock_guard lock(OutboxMutex());
  if (g_courier.Running) return;
  g_courier.Quit = false;
  g_courier.Running = true;
  g_courier.Thread = std::thread(CourierLoop);
}

// Waits for a transfer the courier makes for it (one that may hang), so
// the GUI thread is not the one inside a transfer.
void StopCourier() {
  std::thread t;
  {
    std::lock_guard lock(OutboxMutex());
    if (!g_courier.Running) return;
    g_courier.Quit = true;
    g_courier.Running = false;
    t = std::move(g_courier.Thread);
    g_courier.Changed.notify_all();
  }
  t.join();
}

// The GUI thread waited kLinkWaitMs for a transfer in vain: tell it once.
// OutboxMutex held by `lock`, released around the hook.
void ReportSilence(std::unique_lock<std::mutex>& lock) {
  if (g_courier.SilentReported && !g_courier.Answered) return;
  g_courier.SilentReported = true;
  g_courier.Answered = false;
  lock.unlock();
  Hooks.BoardSilent();
  lock.lock();
}

// Waits on the courier until done() (OutboxMutex held by `lock`). Gives up
// once a transfer that it waits behind has been in flight for kLinkWaitMs
// (the board does not answer), and in any case after kGuiWaitCapMs: a
// courier merely not yet scheduled on a busy machine is waited for.
template <class Done>
bool WaitForCourier(std::unique_lock<std::mutex>& lock, Done done) {
  constexpr auto kSlice = std::chrono::milliseconds(1);
  constexpr int64_t kHungNs = int64_t{kLinkWaitMs} * 1000000;
  const auto cap = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuiWaitCapMs);
  while (!g_courier.Changed.wait_for(lock, kSlice, done)) {
    const int64_t since = g_transferSinceNs.load();
    if (since != 0 && NowNs() - since >= kHungNs) return false;
    if (std::chrono::steady_clock::now() >= cap) return false;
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

TLinkGuard::TLinkGuard(int32_t waitMs) : lock_(LinkMutex(), std::defer_lock) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!lock_.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kLinkPoll);
  }
  Taken();
}

void TLinkGuard::Taken() {
  if (++t_linkDepth == 1) SendOutbox();
}

TLinkGuard::~TLinkGuard() {
  if (!Held()) return;
  if (t_linkDepth == 1) SendOutbox();
  --t_linkDepth;
}

bool USBOpen() {
  if (Connected) USBClose();
  TLinkGuard guard;
  Connected = false;
  DropOutbox();  // nothing meant for an earlier connection goes to this one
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
  // The courier first, outside the link: it may be waiting for it. What it
  // left in the outbox goes out as the guard below takes the link.
  StopCourier();
  TLinkGuard guard;
  if (Link.Handle != nullptr) {
    TUsbApi& api = Api();
    api.ReleaseInterface(Link.Handle, kBoardInterface);
    if (KernelDriverActive > 0) api.AttachKernelDriver(Link.Handle, kBoardInterface);
    api.Close(Link.Handle);
    api.Exit();
    Link.Handle = nullptr;
  }
  Connected = false;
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

int32_t SendBlock(const TFromHost& block) {
  if (!Connected) return -1;
  if (t_linkDepth > 0) {  // the link is this thread's: the outbox went out as it took it
    Link.OutBuf = block;
    return USBWrite();
  }
  std::unique_lock lock(OutboxMutex());
  if (!g_courier.Running) return -1;
  const uint64_t seq = g_courier.NextSeq++;
  g_outbox.push_back(TQueuedBlock{block, seq});
  g_outboxSize = g_outbox.size();
  g_courier.WaitSeq = seq;
  g_courier.Changed.notify_all();
  if (!WaitForCourier(lock, [seq] { return g_courier.SentSeq >= seq; })) {
    ReportSilence(lock);
    return 0;
  }
  return g_courier.WaitResult;
}

size_t BlocksWaiting() { return g_outboxSize.load(); }

int32_t ReadStatusBlock(std::array<uint8_t, kStatusSize>& status) {
  if (t_ownTransfers || t_linkDepth > 0) {
    // A hung transfer of the other thread holds the link: this read fails
    // rather than wait for it, and every caller tries again.
    TLinkGuard guard(kLinkWaitMs);
    if (!guard.Held()) return kLinkBusy;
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
  if (!WaitForCourier(lock, [asked] { return g_courier.ReadsDone >= asked; })) {
    ReportSilence(lock);
    return kLinkBusy;
  }
  status = g_courier.ReadBytes;
  return g_courier.ReadResult;
}

TOwnTransfers::TOwnTransfers() : was_(t_ownTransfers) { t_ownTransfers = true; }
TOwnTransfers::~TOwnTransfers() { t_ownTransfers = was_; }

}  // namespace cnc
