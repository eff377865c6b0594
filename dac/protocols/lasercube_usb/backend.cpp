#include "dac/protocols/lasercube_usb/backend.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/util/log.hpp"

namespace quorvexia::dac::lasercube_usb {

namespace {

const engine::log::Logger& backend_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::lasercube_usb::backend");
  return l;
}

std::uint16_t coordinate(float v) {
  const float u = std::isnan(v) ? 0.0f : std::clamp((v + 1.0f) / 2.0f, 0.0f, 1.0f);
  return static_cast<std::uint16_t>(std::min(std::round(u * 4095.0f), 4095.0f));
}

std::uint8_t colour(std::uint16_t channel, std::uint16_t intensity) {
  const std::uint32_t c = std::uint32_t{channel} * intensity / 65535;
  return static_cast<std::uint8_t>((c * 255 * 2 + 65535) / (2 * 65535));
}

}  // namespace

Sample to_sample(const LaserPoint& p) {
  return Sample{colour(p.r, p.intensity), colour(p.g, p.intensity), colour(p.b, p.intensity), coordinate(p.x),
                coordinate(p.y)};
}

LaserCubeUsbBackend::LaserCubeUsbBackend(std::unique_ptr<UsbDevice> device, const Clock& clock)
    : device_(std::move(device)),
      caps_(caps_for_dac_type(DacFamily::LaserCubeUsb)),
      estimator_(clock.now()),
      clock_(&clock) {}

LaserCubeUsbBackend::~LaserCubeUsbBackend() = default;

Result<> LaserCubeUsbBackend::connect() {
  if (stream_) return {};
  std::unique_ptr<UsbDevice> device = std::move(device_);
  if (!device) return fail(Error::disconnected("No device available"));
  auto handle = open_and_claim(*device, kClaimedInterfaces, kStreamInterface, kStreamAltSetting);
  LaserCubeUsbResult<std::unique_ptr<Stream>> stream =
      handle ? Stream::open(std::move(*handle))
             : std::unexpected(LaserCubeUsbError::from_usb(handle.error()));
  device.reset();
  if (!stream) {
    const LaserCubeUsbError& e = stream.error();
    if (e.kind == LaserCubeUsbError::Kind::Usb && e.usb == UsbError::Access) {
      return fail(Error::permission_denied(usb_access_denied_text("laser-cube usb")));
    }
    return fail(Error::backend(e.message()));
  }
  // The output stays off until the session opens the shutter on arming.
  if ((*stream)->max_rate != 0) caps_.pps_max = (*stream)->max_rate;
  stream_ = std::move(*stream);
  pending_.clear();
  return {};
}

Result<> LaserCubeUsbBackend::disconnect() {
  if (stream_) {
    if (stream_->set_u8(kOutputEnable, 0)) {
      stream_->output_enabled = false;
      (void)stream_->set_u8(kClearBuffer, 0);
    }
    stream_.reset();
  }
  return {};
}

Error LaserCubeUsbBackend::handle_stream_error(const LaserCubeUsbError& e) {
  if (e.means_lost_device()) {
    stream_.reset();
    return Error::disconnected(fmt::format("USB device error: {}", e.message()));
  }
  return Error::backend(e.message());
}

Result<> LaserCubeUsbBackend::stop() {
  if (!stream_) return {};
  stream_->discard_pending();
  if (auto off = stream_->set_u8(kOutputEnable, 0); !off) return fail(handle_stream_error(off.error()));
  stream_->output_enabled = false;
  if (auto clear = stream_->set_u8(kClearBuffer, 0); !clear) return fail(handle_stream_error(clear.error()));
  stream_->buffer_free = stream_->buffer_size;
  return {};
}

Result<> LaserCubeUsbBackend::set_shutter(bool open) {
  if (!stream_) return {};
  if (auto r = stream_->set_u8(kOutputEnable, open ? 1 : 0); !r) return fail(handle_stream_error(r.error()));
  stream_->output_enabled = open;
  return {};
}

Result<> LaserCubeUsbBackend::reset_device_buffer() {
  if (!stream_) return {};
  stream_->discard_pending();
  if (auto r = stream_->set_u8(kClearBuffer, 0); !r) return fail(handle_stream_error(r.error()));
  stream_->buffer_free = stream_->buffer_size;
  estimator_ = SoftwareDecayEstimator(clock_->now());
  return {};
}

Result<WriteOutcome> LaserCubeUsbBackend::try_write_points(std::uint32_t pps,
                                                           std::span<const LaserPoint> points) {
  if (!stream_) return fail(Error::disconnected("Not connected"));
  samples_.clear();
  for (const LaserPoint& p : points) samples_.push_back(to_sample(p));
  const std::uint32_t rate = stream_->max_rate != 0 ? std::min(pps, stream_->max_rate) : pps;
  if (rate != stream_->current_rate) {
    if (auto set = stream_->set_rate(rate); !set) return fail(handle_stream_error(set.error()));
  }
  if (!stream_->opened) return fail(handle_stream_error(LaserCubeUsbError::not_opened()));
  const Instant now = clock_->now();
  // The same chunk offered again after a WouldBlock continues where its
  // transfer stopped; anything else starts afresh.
  if (!stream_->has_pending() || samples_ != pending_) {
    stream_->fill(samples_);
    pending_ = samples_;
    last_progress_ = now;
  }
  auto sent = stream_->send(kSampleTimeout);
  if (!sent) return fail(handle_stream_error(sent.error()));
  const Instant after = clock_->now();
  if (sent->done) {
    estimator_.record_send(after, samples_.size(), rate);
    return WriteOutcome::Written;
  }
  if (sent->progressed || !stream_->output_enabled) {
    last_progress_ = after;
  } else if (after - last_progress_ >= kLostAfter) {
    backend_logger().warn(
        "LaserCube USB device took no samples for {} ms while armed; giving it up",
        std::chrono::duration_cast<std::chrono::milliseconds>(after - last_progress_).count());
    stream_.reset();
    return fail(Error::disconnected(
        fmt::format("USB device error: {}", LaserCubeUsbError::from_usb(UsbError::Timeout).message())));
  }
  return WriteOutcome::WouldBlock;
}

}  // namespace quorvexia::dac::lasercube_usb
