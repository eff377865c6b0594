// A stand-in USB device for the USB driver tests: a handle that records
// every transfer and answers reads from per-endpoint reply queues, plus a
// listed device that opens such handles. A test scripts the device through
// the shared FakeUsb record, which outlives the handles (so a test can see
// whether a dropped handle was closed or left open).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dac/usb/endpoints.hpp"

namespace quorvexia::dac::testing {

struct UsbCall {
  enum class Kind : std::uint8_t {
    WriteBulk,
    ReadBulk,
    WriteInterrupt,
    ReadInterrupt,
    ClearHalt,
    Release,
    Claim
  };
  Kind kind;
  std::uint8_t endpoint = 0;  // the interface number for Claim and Release
  std::vector<std::uint8_t> data;
  Duration timeout{};
};

struct FakeUsb {
  std::recursive_mutex mutex;
  std::vector<UsbCall> calls;
  std::map<std::uint8_t, std::deque<UsbResult<std::vector<std::uint8_t>>>> replies;
  // Answers a write instead of "all bytes taken"; may queue replies.
  std::function<UsbResult<std::size_t>(FakeUsb&, std::uint8_t, std::span<const std::uint8_t>, Duration)>
      on_write;
  // Answers control requests (descriptor reads).
  std::function<UsbResult<std::vector<std::uint8_t>>(std::uint8_t request, std::uint16_t value)> on_control;
  std::optional<UsbError> open_error;
  std::optional<UsbError> claim_error;
  int opens = 0;
  int closes = 0;
  bool left_open = false;
  std::vector<int> released_at_close;

  void reply(std::uint8_t endpoint, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex);
    replies[endpoint].push_back(std::move(bytes));
  }
  void reply_error(std::uint8_t endpoint, UsbError e) {
    std::lock_guard lock(mutex);
    replies[endpoint].push_back(std::unexpected(e));
  }
  std::vector<UsbCall> calls_copy() {
    std::lock_guard lock(mutex);
    return calls;
  }
  // The data of every write to `endpoint`, in order.
  std::vector<std::vector<std::uint8_t>> writes_to(std::uint8_t endpoint) {
    std::lock_guard lock(mutex);
    std::vector<std::vector<std::uint8_t>> out;
    for (const UsbCall& c : calls) {
      if ((c.kind == UsbCall::Kind::WriteBulk || c.kind == UsbCall::Kind::WriteInterrupt) &&
          c.endpoint == endpoint)
        out.push_back(c.data);
    }
    return out;
  }
  int count(UsbCall::Kind kind) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const UsbCall& c : calls) n += c.kind == kind;
    return n;
  }
};

class FakeUsbHandle final : public UsbDeviceHandle {
 public:
  explicit FakeUsbHandle(std::shared_ptr<FakeUsb> usb) : usb_(std::move(usb)) {}
  ~FakeUsbHandle() override {
    std::lock_guard lock(usb_->mutex);
    if (usb_->left_open) return;
    for (int i : claimed_) {
      usb_->released_at_close.push_back(i);
    }
    ++usb_->closes;
  }

  UsbResult<std::size_t> write_bulk(std::uint8_t ep, std::span<const std::uint8_t> data,
                                    Duration t) override {
    return write(UsbCall::Kind::WriteBulk, ep, data, t);
  }
  UsbResult<std::size_t> read_bulk(std::uint8_t ep, std::span<std::uint8_t> buf, Duration t) override {
    return read(UsbCall::Kind::ReadBulk, ep, buf, t);
  }
  UsbResult<std::size_t> write_interrupt(std::uint8_t ep, std::span<const std::uint8_t> data,
                                         Duration t) override {
    return write(UsbCall::Kind::WriteInterrupt, ep, data, t);
  }
  UsbResult<std::size_t> read_interrupt(std::uint8_t ep, std::span<std::uint8_t> buf, Duration t) override {
    return read(UsbCall::Kind::ReadInterrupt, ep, buf, t);
  }
  UsbResult<> clear_halt(std::uint8_t ep) override {
    std::lock_guard lock(usb_->mutex);
    usb_->calls.push_back({UsbCall::Kind::ClearHalt, ep, {}, {}});
    return {};
  }
  UsbResult<> release_interface(int i) override {
    std::lock_guard lock(usb_->mutex);
    usb_->calls.push_back({UsbCall::Kind::Release, static_cast<std::uint8_t>(i), {}, {}});
    std::erase(claimed_, i);
    return {};
  }
  void leave_open() override {
    std::lock_guard lock(usb_->mutex);
    usb_->left_open = true;
  }
  UsbResult<> claim_interface(int i) override {
    std::lock_guard lock(usb_->mutex);
    usb_->calls.push_back({UsbCall::Kind::Claim, static_cast<std::uint8_t>(i), {}, {}});
    if (usb_->claim_error) return std::unexpected(*usb_->claim_error);
    claimed_.push_back(i);
    return {};
  }
  UsbResult<> set_alt_setting(int, int) override { return {}; }
  UsbResult<std::size_t> control_in(std::uint8_t, std::uint8_t request, std::uint16_t value, std::uint16_t,
                                    std::span<std::uint8_t> buffer, Duration) override {
    std::lock_guard lock(usb_->mutex);
    if (!usb_->on_control) return std::unexpected(UsbError::Pipe);
    auto bytes = usb_->on_control(request, value);
    if (!bytes) return std::unexpected(bytes.error());
    const std::size_t n = std::min(bytes->size(), buffer.size());
    std::copy_n(bytes->begin(), n, buffer.begin());
    return n;
  }

 private:
  // The answer runs outside the lock, so a script may block in it while the
  // test reads the record; a script that touches the record locks it.
  UsbResult<std::size_t> write(UsbCall::Kind kind, std::uint8_t ep, std::span<const std::uint8_t> data,
                               Duration t) {
    std::function<UsbResult<std::size_t>(FakeUsb&, std::uint8_t, std::span<const std::uint8_t>, Duration)>
        answer;
    {
      std::lock_guard lock(usb_->mutex);
      usb_->calls.push_back({kind, ep, {data.begin(), data.end()}, t});
      answer = usb_->on_write;
    }
    if (answer) return answer(*usb_, ep, data, t);
    return data.size();
  }
  UsbResult<std::size_t> read(UsbCall::Kind kind, std::uint8_t ep, std::span<std::uint8_t> buf, Duration t) {
    std::lock_guard lock(usb_->mutex);
    usb_->calls.push_back({kind, ep, {}, t});
    auto& queue = usb_->replies[ep];
    if (queue.empty()) return std::unexpected(UsbError::Timeout);
    auto next = std::move(queue.front());
    queue.pop_front();
    if (!next) return std::unexpected(next.error());
    const std::size_t n = std::min(next->size(), buf.size());
    std::copy_n(next->begin(), n, buf.begin());
    return n;
  }

  std::shared_ptr<FakeUsb> usb_;
  std::vector<int> claimed_;
};

class FakeUsbDevice final : public UsbDevice {
 public:
  FakeUsbDevice(std::shared_ptr<FakeUsb> usb, std::uint8_t bus, std::uint8_t address,
                std::vector<std::uint8_t> ports, UsbDeviceDescriptor descriptor = {})
      : usb_(std::move(usb)),
        bus_(bus),
        address_(address),
        ports_(std::move(ports)),
        descriptor_(descriptor) {}

  std::uint8_t bus_number() const override { return bus_; }
  std::uint8_t address() const override { return address_; }
  std::vector<std::uint8_t> port_numbers() const override { return ports_; }
  UsbResult<UsbDeviceDescriptor> descriptor() const override { return descriptor_; }
  UsbResult<std::unique_ptr<UsbDeviceHandle>> open() override {
    std::lock_guard lock(usb_->mutex);
    if (usb_->open_error) return std::unexpected(*usb_->open_error);
    ++usb_->opens;
    return std::make_unique<FakeUsbHandle>(usb_);
  }

 private:
  std::shared_ptr<FakeUsb> usb_;
  std::uint8_t bus_;
  std::uint8_t address_;
  std::vector<std::uint8_t> ports_;
  UsbDeviceDescriptor descriptor_;
};

}  // namespace quorvexia::dac::testing
