#include "dac/protocols/helios/backend.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "dac/usb/libusb.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::helios {

namespace {

const engine::log::Logger& backend_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::helios::backend");
  return l;
}

std::uint16_t axis_value(float v) {
  if (std::isnan(v)) return 0;
  const float u = std::clamp((1.0f - v) / 2.0f, 0.0f, 1.0f);
  return static_cast<std::uint16_t>(std::round(u * 4095.0f));
}

std::uint8_t channel_value(std::uint16_t v) {
  return static_cast<std::uint8_t>((std::uint32_t{v} * 255 * 2 + 65535) / (2 * 65535));
}

}  // namespace

UsbResult<UsbDeviceList> list_helios_devices_fresh() {
  auto context = make_libusb_context();
  if (!context) return std::unexpected(context.error());
  return list_libusb_devices(*context, kVendorId, kProductId, UnreadableDescriptor::SkipDevice);
}

HeliosPoint to_helios_point(const LaserPoint& p) {
  return HeliosPoint{axis_value(p.x),    axis_value(p.y),    channel_value(p.r),
                     channel_value(p.g), channel_value(p.b), channel_value(p.intensity)};
}

HeliosBackend::HeliosBackend(HeliosDac dac, const Clock& clock, HeliosLister lister)
    : usb_location_(dac.location()),
      device_(std::move(dac)),
      caps_(caps_for_dac_type(DacFamily::Helios)),
      clock_(&clock),
      lister_(std::move(lister)) {}

std::unique_ptr<HeliosBackend> HeliosBackend::from_dac(HeliosDac dac, const Clock& clock,
                                                       HeliosLister lister) {
  return std::unique_ptr<HeliosBackend>(new HeliosBackend(std::move(dac), clock, std::move(lister)));
}

HeliosBackend::~HeliosBackend() {
  if (!device_ || !device_->is_open()) return;
  if (disconnect_seen_) {
    backend_logger().debug("helios: leaving USB handle open at teardown (device was seen disconnected)");
    device_->leave_handle_open();
  }
  // Otherwise dropping the device releases interface 0 and closes its
  // handle, so the device can be opened again in this process.
}

Error HeliosBackend::map_err(const HeliosDacError& e) {
  if (e.is_usb(UsbError::Access)) return Error::permission_denied(usb_access_denied_text("helios"));
  if (e.is_usb_disconnect()) return Error::disconnected(fmt::format("USB device error: {}", e.message()));
  return Error::backend(e.message());
}

Error HeliosBackend::map_err_with_context(std::string_view context, const HeliosDacError& e) {
  if (e.is_usb(UsbError::Access)) return Error::permission_denied(usb_access_denied_text(context));
  if (e.is_usb_disconnect()) {
    return Error::disconnected(fmt::format("{}: USB device error: {}", context, e.message()));
  }
  return Error::backend(fmt::format("{}: {}", context, e.message()));
}

Error HeliosBackend::fail_with(std::string_view context, const HeliosDacError& e) {
  if (e.is_usb_disconnect()) disconnect_seen_ = true;
  return map_err_with_context(context, e);
}

Result<> HeliosBackend::connect() {
  status_failures_ = 0;
  disconnect_seen_ = false;
  std::optional<HeliosDac> device = std::exchange(device_, std::nullopt);
  if (!device) {
    auto listed = lister_();
    if (!listed) return fail(map_err(HeliosDacError::from_usb(listed.error())));
    if (usb_location_) {
      for (auto& candidate : *listed) {
        if (format_usb_location(*candidate) == *usb_location_) {
          device = HeliosDac::idle(std::move(candidate));
          break;
        }
      }
      if (!device) {
        return fail(
            Error::disconnected(fmt::format("Helios device at USB location {} not found", *usb_location_)));
      }
    } else {
      if (device_index_ >= listed->size()) {
        return fail(Error::disconnected(
            fmt::format("Device index {} out of range (found {} devices)", device_index_, listed->size())));
      }
      device = HeliosDac::idle(std::move((*listed)[device_index_]));
    }
  }
  auto opened = HeliosDac::open(std::move(*device), *clock_);
  if (!opened) return fail(map_err(opened.error()));
  usb_location_ = opened->location();
  device_ = std::move(*opened);
  return {};
}

void HeliosBackend::give_up_device() {
  if (!device_) return;
  if (disconnect_seen_) device_->leave_handle_open();
  device_.reset();
}

Result<> HeliosBackend::disconnect() {
  give_up_device();
  return {};
}

Result<> HeliosBackend::stop() {
  if (!device_) return {};
  if (auto r = device_->stop(); !r) return fail(fail_with("helios stop", r.error()));
  return {};
}

Result<> HeliosBackend::set_shutter(bool open) {
  if (!device_) return {};
  if (auto r = device_->set_shutter(open); !r) return fail(fail_with("helios set_shutter", r.error()));
  return {};
}

bool HeliosBackend::is_ready_for_frame() {
  if (!device_) return false;
  const std::string location = device_->location();
  auto status = device_->status();
  if (status) {
    if (status_failures_ >= 10) {
      backend_logger().debug("helios: status polling recovered after {} failed poll(s)", status_failures_);
    }
    status_failures_ = 0;
    return *status;
  }
  const HeliosDacError& e = status.error();
  if (e.is_usb_disconnect()) {
    backend_logger().warn("helios: fatal status poll failure at {}: {}", location, e.message());
    disconnect_seen_ = true;
    give_up_device();
    return false;
  }
  ++status_failures_;
  if (status_failures_ % 10 == 0) {
    backend_logger().debug("helios: {} consecutive status poll failures at {}: {}", status_failures_,
                           location, e.message());
  }
  if (status_failures_ > 49) {
    backend_logger().warn("helios: closing backend after {} consecutive status poll failures at {}: {}",
                          status_failures_, location, e.message());
    device_.reset();
  }
  return false;
}

Result<WriteOutcome> HeliosBackend::write_frame(std::uint32_t pps, std::span<const LaserPoint> points) {
  if (device_) {
    auto status = device_->status();
    if (!status) return fail(fail_with("helios write_frame status poll", status.error()));
    if (!*status) return WriteOutcome::WouldBlock;
  }
  return write_frame_after_ready(pps, points);
}

Result<WriteOutcome> HeliosBackend::write_frame_after_ready(std::uint32_t pps,
                                                            std::span<const LaserPoint> points) {
  if (points.size() > caps_.max_points_per_chunk) {
    ++truncations_;
    if (truncations_ == 1 || truncations_ % 256 == 0) {
      backend_logger().warn(
          "helios: frame of {} points exceeds device maximum {}; truncating (occurrence {})", points.size(),
          caps_.max_points_per_chunk, truncations_);
    }
    points = points.first(caps_.max_points_per_chunk);
  }
  const std::uint32_t rate = std::clamp(pps, caps_.pps_min, caps_.pps_max);
  if (rate != pps) {
    ++rate_clamps_;
    if (rate_clamps_ == 1 || rate_clamps_ % 256 == 0) {
      backend_logger().debug("helios: pps {} out of range [{}, {}]; clamping to {} (occurrence {})", pps,
                             caps_.pps_min, caps_.pps_max, rate, rate_clamps_);
    }
  }
  points_.clear();
  for (const LaserPoint& p : points) points_.push_back(to_helios_point(p));
  encode_frame_into(rate, points_, kFrameFlags, frame_);
  if (!device_) return fail(Error::disconnected("Not connected"));
  auto sent = device_->write_frame(frame_);
  if (sent) return WriteOutcome::Written;
  const std::string context =
      fmt::format("helios write_frame bulk transfer (pps={}, points={}, bytes={}, timeout_ms={})", rate,
                  points_.size(), frame_.size(), frame_.size() / 32 + 8);
  return fail(fail_with(context, sent.error()));
}

}  // namespace quorvexia::dac::helios
