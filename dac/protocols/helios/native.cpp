#include "dac/protocols/helios/native.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/util/log.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::dac::helios {

using namespace std::chrono_literals;

namespace {

const engine::log::Logger& native_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::helios");
  return l;
}

constexpr Duration kRequestTimeout = 16ms;
constexpr Duration kReplyTimeout = 32ms;
constexpr Duration kDrainTimeout = 5ms;
constexpr Duration kSettleTime = 100ms;
constexpr int kProbeAttempts = 2;
constexpr int kProbeReads = 3;

HeliosResult<> check_request_write(UsbResult<std::size_t> written) {
  if (!written) return std::unexpected(HeliosDacError::from_usb(written.error()));
  if (*written < 2) {
    native_logger().debug("helios: control OUT short-write ({}/{} bytes)", *written, 2);
    return std::unexpected(HeliosDacError::from_usb(UsbError::Io));
  }
  return {};
}

std::string utf8_error_detail(std::string_view bytes) {
  std::size_t valid = 0;
  while (valid < bytes.size() && engine::is_valid_utf8(bytes.substr(0, valid + 1))) ++valid;
  // A sequence cut short at the end is still a prefix of valid text above.
  return fmt::format("invalid utf-8 sequence from index {}", valid);
}

}  // namespace

std::string HeliosDacError::message() const {
  switch (kind) {
    case Kind::DeviceNotOpened:
      return "device is not opened";
    case Kind::Usb:
      return fmt::format("usb connection error: {}", usb_error_text(usb));
    case Kind::InvalidResponse:
      return "usb device answered with invalid data";
    case Kind::Utf8:
      return fmt::format("could not parse string: {}", detail);
  }
  return {};
}

HeliosResult<> HeliosComm::send_request(std::array<std::uint8_t, 2> request) const {
  return check_request_write(usb.write_interrupt(kControlEndpoint, request, kRequestTimeout));
}

HeliosResult<ControlReply> HeliosComm::call_control(std::array<std::uint8_t, 2> request) const {
  if (auto sent = send_request(request); !sent) return std::unexpected(sent.error());
  ControlReply reply;
  auto read = usb.read_interrupt(kReplyEndpoint, reply.bytes, kReplyTimeout);
  if (!read) return std::unexpected(HeliosDacError::from_usb(read.error()));
  reply.size = *read;
  return reply;
}

void HeliosComm::drain_replies() const {
  std::array<std::uint8_t, kReplySize> buffer{};
  for (;;) {
    auto read = usb.read_interrupt(kReplyEndpoint, buffer, kDrainTimeout);
    if (!read || *read == 0) return;
  }
}

HeliosResult<> HeliosComm::write_bulk_all(std::span<const std::uint8_t> frame) const {
  const Duration timeout = frame_write_timeout(frame.size());
  auto written = usb.write_bulk(kFrameEndpoint, frame, timeout);
  if (!written && written.error() == UsbError::Pipe) {
    native_logger().debug("helios: bulk-OUT stalled (Pipe); clearing halt and retrying once.");
    if (auto cleared = usb.clear_halt(kFrameEndpoint); !cleared) {
      return std::unexpected(HeliosDacError::from_usb(cleared.error()));
    }
    written = usb.write_bulk(kFrameEndpoint, frame, timeout);
    if (!written) return std::unexpected(HeliosDacError::from_usb(written.error()));
    if (*written < frame.size()) {
      native_logger().debug("helios: bulk-OUT short-write after clear_halt ({}/{} bytes)", *written,
                            frame.size());
      return std::unexpected(HeliosDacError::from_usb(UsbError::Io));
    }
    return {};
  }
  if (!written) return std::unexpected(HeliosDacError::from_usb(written.error()));
  if (*written < frame.size()) {
    native_logger().debug("helios: bulk-OUT short-write ({}/{} bytes)", *written, frame.size());
    return std::unexpected(HeliosDacError::from_usb(UsbError::Io));
  }
  return {};
}

HeliosResult<std::string> HeliosComm::query_name() const {
  drain_replies();
  if (auto sent = send_request({0x05, 0x00}); !sent) return std::unexpected(sent.error());
  std::array<std::uint8_t, kReplySize> buffer{};
  if (auto read = usb.read_interrupt(kReplyEndpoint, buffer, kReplyTimeout); !read) {
    return std::unexpected(HeliosDacError::from_usb(read.error()));
  }
  // The whole buffer counts, whatever the byte count said.
  if (buffer[0] != 0x85) {
    drain_replies();
    return std::unexpected(HeliosDacError::invalid_response());
  }
  const auto begin = buffer.begin() + 1;
  const auto end = std::find(begin, buffer.end(), std::uint8_t{0});
  std::string name(begin, end);
  if (!engine::is_valid_utf8(name)) {
    return std::unexpected(
        HeliosDacError{HeliosDacError::Kind::Utf8, UsbError::Other, utf8_error_detail(name)});
  }
  return name;
}

std::string format_usb_location(const UsbDevice& device) {
  const std::vector<std::uint8_t> ports = device.port_numbers();
  if (ports.empty()) return fmt::format("{}:{}", device.bus_number(), device.address());
  return fmt::format("{}:{}", device.bus_number(), fmt::join(ports, "."));
}

void encode_frame_into(std::uint32_t pps, std::span<const HeliosPoint> points, std::uint8_t flags,
                       std::vector<std::uint8_t>& out) {
  std::size_t n = std::min(points.size(), kMaxPoints);
  std::uint32_t rate = pps;
  if (n % 64 == 45) {
    // 7n + 5 would be a whole number of 64-byte packets, which the device
    // mishandles: one point fewer, at the rate that keeps the duration.
    const std::uint64_t scaled = ((n - 1) * std::uint64_t{pps} + n / 2) / n;
    rate = static_cast<std::uint32_t>(scaled);
    native_logger().debug(
        "helios transfer-size workaround applied: requested_points={}, actual_points={}, requested_pps={}, "
        "actual_pps={}",
        n, n - 1, pps, rate);
    n -= 1;
  }
  out.clear();
  out.reserve(7 * n + 5);
  for (std::size_t k = 0; k < n; ++k) {
    const HeliosPoint& p = points[k];
    out.push_back(static_cast<std::uint8_t>(p.x >> 4));
    out.push_back(static_cast<std::uint8_t>(((p.x & 0x0F) << 4) | ((p.y >> 8) & 0x0F)));
    out.push_back(static_cast<std::uint8_t>(p.y & 0xFF));
    out.push_back(p.r);
    out.push_back(p.g);
    out.push_back(p.b);
    out.push_back(p.i);
  }
  out.push_back(static_cast<std::uint8_t>(rate & 0xFF));
  out.push_back(static_cast<std::uint8_t>((rate >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
  out.push_back(flags);
}

HeliosResult<std::uint32_t> finish_open(UsbEndpoints& usb, const Clock& clock) {
  clock.sleep(kSettleTime);
  const HeliosComm comm{usb};
  comm.drain_replies();
  std::optional<UsbError> last_error;
  std::optional<std::uint32_t> version;
  for (int attempt = 1; attempt <= kProbeAttempts && !version; ++attempt) {
    const std::array<std::uint8_t, 2> probe{0x04, 0x00};
    auto written = usb.write_interrupt(kControlEndpoint, probe, kReplyTimeout);
    if (!written) {
      last_error = written.error();
      native_logger().debug("helios: firmware probe OUT failed (attempt {}/{}): {}", attempt, kProbeAttempts,
                            usb_error_name(written.error()));
      continue;
    }
    if (*written < 2) {
      last_error = UsbError::Io;
      native_logger().debug("helios: firmware probe OUT short-write (attempt {}/{})", attempt,
                            kProbeAttempts);
      continue;
    }
    for (int read_no = 1; read_no <= kProbeReads; ++read_no) {
      std::array<std::uint8_t, kReplySize> buffer{};
      auto read = usb.read_interrupt(kReplyEndpoint, buffer, kReplyTimeout);
      if (!read) {
        last_error = read.error();
        native_logger().debug("helios: firmware probe IN failed (out {}/{}, in {}/{}): {}", attempt,
                              kProbeAttempts, read_no, kProbeReads, usb_error_name(read.error()));
        continue;
      }
      if (*read >= 5 && buffer[0] == 0x84) {
        version = std::uint32_t{buffer[1]} | (std::uint32_t{buffer[2]} << 8) |
                  (std::uint32_t{buffer[3]} << 16) | (std::uint32_t{buffer[4]} << 24);
        break;
      }
      native_logger().debug("helios: firmware probe IN unexpected reply (out {}/{}, in {}/{}): {}", attempt,
                            kProbeAttempts, read_no, kProbeReads,
                            std::span<const std::uint8_t>(buffer.data(), std::min(*read, buffer.size())));
    }
  }
  if (!version) return std::unexpected(HeliosDacError::from_usb(last_error.value_or(UsbError::Timeout)));
  native_logger().debug("helios: connected, firmware version {}", *version);
  if (auto sent = comm.send_request({0x07, 0x06}); !sent) return std::unexpected(sent.error());
  return *version;
}

HeliosResult<std::string> read_device_name(UsbDevice& device, const Clock& clock) {
  const int claims[] = {kInterface};
  auto handle = open_and_claim(device, claims, kInterface, kAltSetting);
  if (!handle) return std::unexpected(HeliosDacError::from_usb(handle.error()));
  clock.sleep(kSettleTime);
  return HeliosComm{**handle}.query_name();
}

HeliosDac HeliosDac::idle(std::unique_ptr<UsbDevice> device) {
  HeliosDac dac;
  dac.device_ = std::move(device);
  return dac;
}

HeliosDac HeliosDac::open_around(std::unique_ptr<UsbEndpoints> endpoints,
                                 std::optional<std::uint32_t> firmware) {
  HeliosDac dac;
  dac.endpoints_ = std::move(endpoints);
  dac.firmware_ = firmware;
  return dac;
}

HeliosDac::HeliosDac(HeliosDac&&) noexcept = default;
HeliosDac& HeliosDac::operator=(HeliosDac&&) noexcept = default;
HeliosDac::~HeliosDac() = default;

HeliosResult<HeliosDac> HeliosDac::open(HeliosDac dac, const Clock& clock) {
  if (dac.is_open()) return dac;
  if (!dac.device_) return std::unexpected(HeliosDacError::not_opened());
  const int claims[] = {kInterface};
  auto handle = open_and_claim(*dac.device_, claims, kInterface, kAltSetting);
  if (!handle) return std::unexpected(HeliosDacError::from_usb(handle.error()));
  auto version = finish_open(**handle, clock);
  if (!version) return std::unexpected(version.error());
  dac.firmware_ = *version;
  dac.endpoints_ = std::move(*handle);
  return dac;
}

std::string HeliosDac::location() const {
  return device_ ? format_usb_location(*device_) : std::string(kFakeLocation);
}

HeliosResult<bool> HeliosDac::status() {
  if (!endpoints_) return std::unexpected(HeliosDacError::not_opened());
  const HeliosComm comm{*endpoints_};
  auto reply = comm.call_control({0x03, 0x00});
  if (!reply) return std::unexpected(reply.error());
  if (reply->size == 2 && reply->bytes[0] == 0x83 && reply->bytes[1] <= 1) return reply->bytes[1] == 1;
  comm.drain_replies();
  return std::unexpected(HeliosDacError::invalid_response());
}

HeliosResult<> HeliosDac::stop() {
  if (!endpoints_) return std::unexpected(HeliosDacError::not_opened());
  return HeliosComm{*endpoints_}.send_request({0x01, 0x00});
}

HeliosResult<> HeliosDac::set_shutter(bool open) {
  if (!endpoints_) return std::unexpected(HeliosDacError::not_opened());
  return HeliosComm{*endpoints_}.send_request({0x02, static_cast<std::uint8_t>(open ? 1 : 0)});
}

HeliosResult<> HeliosDac::write_frame(std::span<const std::uint8_t> frame) {
  if (!endpoints_) return std::unexpected(HeliosDacError::not_opened());
  return HeliosComm{*endpoints_}.write_bulk_all(frame);
}

void HeliosDac::leave_handle_open() {
  if (endpoints_) {
    endpoints_->leave_open();
    endpoints_.reset();
  }
  device_.reset();
}

}  // namespace quorvexia::dac::helios
