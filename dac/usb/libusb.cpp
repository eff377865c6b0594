#include "dac/usb/libusb.hpp"

#include <array>
#include <climits>
#include <cstddef>
#include <utility>

#include <libusb.h>

#include "dac/usb/transfer.hpp"

namespace quorvexia::dac {

class LibusbContext {
 public:
  explicit LibusbContext(libusb_context* ctx) : ctx_(ctx) {}
  LibusbContext(const LibusbContext&) = delete;
  LibusbContext& operator=(const LibusbContext&) = delete;
  ~LibusbContext() { libusb_exit(ctx_); }
  libusb_context* get() const { return ctx_; }

 private:
  libusb_context* ctx_;
};

namespace {

int clamp_length(std::size_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

class LibusbDeviceHandle final : public UsbDeviceHandle {
 public:
  LibusbDeviceHandle(libusb_device_handle* handle, std::shared_ptr<LibusbContext> context)
      : handle_(handle), context_(std::move(context)) {}
  LibusbDeviceHandle(const LibusbDeviceHandle&) = delete;
  LibusbDeviceHandle& operator=(const LibusbDeviceHandle&) = delete;

  ~LibusbDeviceHandle() override {
    if (!handle_) return;
    for (const int i : claimed_.take_all()) (void)libusb_release_interface(handle_, i);
    libusb_close(handle_);
  }

  UsbResult<std::size_t> write_bulk(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                    Duration timeout) override {
    return transfer(UsbTransferType::Bulk, true, endpoint, const_cast<std::uint8_t*>(data.data()),
                    data.size(), timeout);
  }
  UsbResult<std::size_t> read_bulk(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                                   Duration timeout) override {
    return transfer(UsbTransferType::Bulk, false, endpoint, buffer.data(), buffer.size(), timeout);
  }
  UsbResult<std::size_t> write_interrupt(std::uint8_t endpoint, std::span<const std::uint8_t> data,
                                         Duration timeout) override {
    return transfer(UsbTransferType::Interrupt, true, endpoint, const_cast<std::uint8_t*>(data.data()),
                    data.size(), timeout);
  }
  UsbResult<std::size_t> read_interrupt(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                                        Duration timeout) override {
    return transfer(UsbTransferType::Interrupt, false, endpoint, buffer.data(), buffer.size(), timeout);
  }

  UsbResult<> clear_halt(std::uint8_t endpoint) override {
    return status(libusb_clear_halt(handle_, endpoint));
  }

  UsbResult<> release_interface(int interface_number) override {
    auto r = status(libusb_release_interface(handle_, interface_number));
    if (r) claimed_.remove(interface_number);
    return r;
  }

  void leave_open() override {
    handle_ = nullptr;
    (void)claimed_.take_all();
  }

  UsbResult<> claim_interface(int interface_number) override {
    auto r = status(libusb_claim_interface(handle_, interface_number));
    if (r) claimed_.add(interface_number);
    return r;
  }

  UsbResult<> set_alt_setting(int interface_number, int alt_setting) override {
    return status(libusb_set_interface_alt_setting(handle_, interface_number, alt_setting));
  }

  UsbResult<std::size_t> control_in(std::uint8_t request_type, std::uint8_t request, std::uint16_t value,
                                    std::uint16_t index, std::span<std::uint8_t> buffer,
                                    Duration timeout) override {
    const std::uint16_t length = buffer.size() > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(buffer.size());
    const int r = libusb_control_transfer(handle_, request_type, request, value, index, buffer.data(), length,
                                          usb_timeout_ms(timeout));
    if (r < 0) return std::unexpected(usb_error_from_code(r));
    return static_cast<std::size_t>(r);
  }

 private:
  static UsbResult<> status(int code) {
    if (code < 0) return std::unexpected(usb_error_from_code(code));
    return {};
  }

  UsbResult<std::size_t> transfer(UsbTransferType type, bool is_write, std::uint8_t endpoint,
                                  std::uint8_t* data, std::size_t size, Duration timeout) {
    return run_transfer(type, is_write, endpoint, [&] {
      int transferred = 0;
      const auto call = type == UsbTransferType::Bulk ? libusb_bulk_transfer : libusb_interrupt_transfer;
      const int code =
          call(handle_, endpoint, data, clamp_length(size), &transferred, usb_timeout_ms(timeout));
      return RawTransfer{code, transferred > 0 ? static_cast<std::size_t>(transferred) : 0};
    });
  }

  libusb_device_handle* handle_;
  std::shared_ptr<LibusbContext> context_;
  ClaimedInterfaces claimed_;
};

class LibusbDevice final : public UsbDevice {
 public:
  // Takes over one reference on `device`.
  LibusbDevice(libusb_device* device, std::shared_ptr<LibusbContext> context)
      : device_(device), context_(std::move(context)) {}
  LibusbDevice(const LibusbDevice&) = delete;
  LibusbDevice& operator=(const LibusbDevice&) = delete;
  ~LibusbDevice() override { libusb_unref_device(device_); }

  std::uint8_t bus_number() const override { return libusb_get_bus_number(device_); }
  std::uint8_t address() const override { return libusb_get_device_address(device_); }

  std::vector<std::uint8_t> port_numbers() const override {
    std::array<std::uint8_t, 7> ports{};
    const int n = libusb_get_port_numbers(device_, ports.data(), static_cast<int>(ports.size()));
    if (n <= 0) return {};
    return {ports.begin(), ports.begin() + n};
  }

  UsbResult<UsbDeviceDescriptor> descriptor() const override {
    libusb_device_descriptor d{};
    if (const int r = libusb_get_device_descriptor(device_, &d); r < 0) {
      return std::unexpected(usb_error_from_code(r));
    }
    return UsbDeviceDescriptor{d.idVendor, d.idProduct, d.iSerialNumber};
  }

  UsbResult<std::unique_ptr<UsbDeviceHandle>> open() override {
    libusb_device_handle* handle = nullptr;
    if (const int r = libusb_open(device_, &handle); r < 0) return std::unexpected(usb_error_from_code(r));
    if (!handle) return std::unexpected(UsbError::NoDevice);
    return std::make_unique<LibusbDeviceHandle>(handle, context_);
  }

 private:
  libusb_device* device_;
  std::shared_ptr<LibusbContext> context_;
};

}  // namespace

UsbResult<std::shared_ptr<LibusbContext>> make_libusb_context() {
  libusb_context* ctx = nullptr;
  if (const int r = libusb_init(&ctx); r < 0) return std::unexpected(usb_error_from_code(r));
  return std::make_shared<LibusbContext>(ctx);
}

UsbResult<UsbDeviceList> list_libusb_devices(const std::shared_ptr<LibusbContext>& context,
                                             std::uint16_t vendor_id, std::uint16_t product_id,
                                             UnreadableDescriptor unreadable) {
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context->get(), &list);
  if (count < 0) return std::unexpected(usb_error_from_code(static_cast<int>(count)));
  UsbDeviceList kept;
  UsbResult<UsbDeviceList> result;
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device* device = libusb_ref_device(list[i]);
    auto wrapped = std::make_unique<LibusbDevice>(device, context);
    auto descriptor = wrapped->descriptor();
    if (!descriptor) {
      if (unreadable == UnreadableDescriptor::FailListing) {
        result = std::unexpected(descriptor.error());
        break;
      }
      continue;
    }
    if (descriptor->vendor_id == vendor_id && descriptor->product_id == product_id) {
      kept.push_back(std::move(wrapped));
    }
  }
  libusb_free_device_list(list, 1);
  if (!result) return result;
  return kept;
}

}  // namespace quorvexia::dac
