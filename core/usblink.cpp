#include "usblink.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// The outbox: command blocks that the GUI thread left behind a hung
// transfer, oldest first. Under its own lock, taken after the link's.
std::mutex& OutboxMutex() {
  static std::mutex m;
  return m;
}
std::deque<TFromHost> g_outbox;
std::atomic<size_t> g_outboxSize{0};  // a look without the lock

// How deep this thread holds the link: only the outermost guard sends the
// outbox, never in the middle of a holder's fill-and-send.
thread_local int t_linkDepth = 0;

TUsbApi* g_api = nullptr;  // under the link lock; nullptr means libusb

TUsbApi& Api() { return g_api != nullptr ? *g_api : LibUsbApi(); }

// Reads one string descriptor; a failed read gives an empty string.
std::string ReadAsciiString(TUsbHandle* h, uint8_t index) {
  std::array<uint8_t, 128> buf{};
  const int r = Api().GetStringDescriptorAscii(h, index, buf.data(), static_cast<int>(buf.size()));
  if (r <= 0) return {};
  const auto n = std::min<size_t>(static_cast<size_t>(r), buf.size());
  return std::string(reinterpret_cast<const char*>(buf.data()), n);
}

// Sends the outbox, oldest first. The link is held. Not connected, the
// blocks are dropped, as a send is then.
void SendOutbox() {
  while (g_outboxSize.load() != 0) {
    TFromHost block;
    {
      std::lock_guard lock(OutboxMutex());
      if (g_outbox.empty()) return;
      block = g_outbox.front();
      g_outbox.pop_front();
      g_outboxSize = g_outbox.size();
    }
    if (Connected && Link.Handle != nullptr) {
      Api().ControlTransfer(Link.Handle, kOutRequestType, kOutRequest, 0, 0, block.Bytes.data(), kBlockSize,
                            kTransferTimeoutMs);
    }
  }
}

void DropOutbox() {
  std::lock_guard lock(OutboxMutex());
  g_outbox.clear();
  g_outboxSize = 0;
}

}  // namespace

TLIBUSB Link;
int32_t KernelDriverActive = 0;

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
  TLinkGuard guard;
  if (Connected) USBClose();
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
  return Connected;
}

bool USBConnect() { return USBOpen(); }

bool USBClose() {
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
  return Api().ControlTransfer(Link.Handle, kInRequestType, kInRequest, 0, 0, Link.InBuf.data(), kStatusSize,
                               kTransferTimeoutMs);
}

int32_t USBWrite() {
  TLinkGuard guard;
  if (!Connected || Link.Handle == nullptr) return -1;
  return Api().ControlTransfer(Link.Handle, kOutRequestType, kOutRequest, 0, 0, Link.OutBuf.Bytes.data(),
                               kBlockSize, kTransferTimeoutMs);
}

int32_t SendBlock(const TFromHost& block) {
  {
    TLinkGuard guard(kLinkWaitMs);
    if (guard.Held()) {  // taking it sent whatever waited before this block
      Link.OutBuf = block;
      return USBWrite();
    }
  }
  {
    std::lock_guard lock(OutboxMutex());
    g_outbox.push_back(block);
    g_outboxSize = g_outbox.size();
  }
  // The holder may have let the link go between the wait and the queueing,
  // finding nothing to send: the block then goes with the next guard, and
  // if the link is free now, that is this one.
  TLinkGuard again(0);
  return 0;
}

size_t BlocksWaiting() { return g_outboxSize.load(); }

}  // namespace cnc
