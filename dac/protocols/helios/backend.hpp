// HeliosBackend: a Helios DAC as a frame-swap driver. It converts and
// encodes each frame into buffers it reuses, polls the device's readiness,
// and sorts USB failures into permission problems, lost devices and passing
// errors. Used by one thread at a time (its opener, then the scheduler).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dac/backend/backend.hpp"
#include "dac/protocols/helios/native.hpp"

namespace quorvexia::dac::helios {

// Lists the Helios devices on a fresh USB context (what connect does when
// it has no device); tests hand in their own.
using HeliosLister = std::function<UsbResult<UsbDeviceList>()>;

// The production lister: a new libusb context and its Helios devices.
UsbResult<UsbDeviceList> list_helios_devices_fresh();

// A LaserPoint as the device takes it: both axes mirrored onto 0..4095
// (halves away from zero, not-a-number gives 0), channels onto 0..255
// (halves up).
HeliosPoint to_helios_point(const LaserPoint& p);

class HeliosBackend final : public FrameSwapBackend {
 public:
  static std::unique_ptr<HeliosBackend> from_dac(HeliosDac dac, const Clock& clock = system_clock(),
                                                 HeliosLister lister = list_helios_devices_fresh);
  ~HeliosBackend() override;

  DacType dac_type() const override { return DacFamily::Helios; }
  const DacCapabilities& caps() const override { return caps_; }
  Result<> connect() override;
  Result<> disconnect() override;
  bool is_connected() const override { return device_ && device_->is_open(); }
  Result<> stop() override;
  Result<> set_shutter(bool open) override;

  std::uint64_t frame_capacity() const override { return caps_.max_points_per_chunk; }
  bool is_ready_for_frame() override;
  Result<WriteOutcome> write_frame(std::uint32_t pps, std::span<const LaserPoint> points) override;
  Result<WriteOutcome> write_frame_after_ready(std::uint32_t pps,
                                               std::span<const LaserPoint> points) override;

  // Without a context: permission denied with the udev hint ("helios"),
  // disconnected "USB device error: {}", or a backend error.
  static Error map_err(const HeliosDacError& e);
  static Error map_err_with_context(std::string_view context, const HeliosDacError& e);

  const std::optional<std::string>& usb_location() const { return usb_location_; }
  std::uint32_t status_failures() const { return status_failures_; }
  std::uint32_t truncations() const { return truncations_; }
  std::uint32_t rate_clamps() const { return rate_clamps_; }
  bool disconnect_seen() const { return disconnect_seen_; }
  // The last encoded frame.
  const std::vector<std::uint8_t>& frame_bytes() const { return frame_; }

 private:
  HeliosBackend(HeliosDac dac, const Clock& clock, HeliosLister lister);

  Error fail_with(std::string_view context, const HeliosDacError& e);
  // Gives up the device: after a seen disconnect its handle is left open.
  void give_up_device();

  std::vector<HeliosPoint> points_;
  std::vector<std::uint8_t> frame_;
  std::optional<std::string> usb_location_;
  std::optional<HeliosDac> device_;
  DacCapabilities caps_;
  std::size_t device_index_ = 0;
  std::uint32_t status_failures_ = 0;
  std::uint32_t truncations_ = 0;
  std::uint32_t rate_clamps_ = 0;
  bool disconnect_seen_ = false;
  const Clock* clock_;
  HeliosLister lister_;
};

}  // namespace quorvexia::dac::helios
