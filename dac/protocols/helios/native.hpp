// The Helios USB protocol: the device's ids and endpoints, its error type,
// the device in its idle and open states with the control requests (status,
// stop, shutter, firmware probe, name query), the frame encoding and the
// bulk write with its stall recovery, and the USB location text. Every
// transfer goes through UsbEndpoints, so tests run it over a stand-in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dac/time/clock.hpp"
#include "dac/usb/endpoints.hpp"

namespace quorvexia::dac::helios {

inline constexpr std::uint16_t kVendorId = 0x1209;
inline constexpr std::uint16_t kProductId = 0xE500;
inline constexpr int kInterface = 0;
inline constexpr int kAltSetting = 1;
inline constexpr std::uint8_t kFrameEndpoint = 0x02;    // bulk OUT
inline constexpr std::uint8_t kControlEndpoint = 0x06;  // interrupt OUT
inline constexpr std::uint8_t kReplyEndpoint = 0x83;    // interrupt IN
inline constexpr std::size_t kReplySize = 32;
inline constexpr std::size_t kMaxPoints = 4095;
// The flags byte the backend sends with every frame.
inline constexpr std::uint8_t kFrameFlags = 0x02;
// The location of a device opened around a stand-in without a USB device.
inline constexpr std::string_view kFakeLocation = "test:fake";

// One point as the device takes it: 12-bit coordinates, 8-bit channels.
struct HeliosPoint {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t i = 0;
};
static_assert(sizeof(HeliosPoint) == 8);

struct HeliosDacError {
  enum class Kind : std::uint8_t { DeviceNotOpened, Usb, InvalidResponse, Utf8 };
  Kind kind = Kind::DeviceNotOpened;
  UsbError usb = UsbError::Other;  // for Usb
  std::string detail;              // for Utf8: the decoding error

  static HeliosDacError not_opened() { return {Kind::DeviceNotOpened, UsbError::Other, {}}; }
  static HeliosDacError from_usb(UsbError e) { return {Kind::Usb, e, {}}; }
  static HeliosDacError invalid_response() { return {Kind::InvalidResponse, UsbError::Other, {}}; }

  // "device is not opened", "usb connection error: {}", "usb device answered
  // with invalid data", "could not parse string: {}".
  std::string message() const;
  // The USB error of a Usb error of a disconnect kind.
  bool is_usb_disconnect() const { return kind == Kind::Usb && is_disconnect_kind(usb); }
  bool is_usb(UsbError e) const { return kind == Kind::Usb && usb == e; }
};

template <class T = void>
using HeliosResult = std::expected<T, HeliosDacError>;

struct ControlReply {
  std::array<std::uint8_t, kReplySize> bytes{};
  std::size_t size = 0;
};

// The two transfer operations over an open device.
struct HeliosComm {
  UsbEndpoints& usb;

  // Writes the request to the control endpoint and reads one reply.
  HeliosResult<ControlReply> call_control(std::array<std::uint8_t, 2> request) const;
  // Sends a whole encoded frame, clearing a stalled endpoint once.
  HeliosResult<> write_bulk_all(std::span<const std::uint8_t> frame) const;
  // Writes a request that has no reply.
  HeliosResult<> send_request(std::array<std::uint8_t, 2> request) const;
  // Reads and drops replies while the device keeps sending.
  void drain_replies() const;
  // The device's name: byte 0x85 and the name bytes up to the first zero.
  HeliosResult<std::string> query_name() const;
};

// "{bus}:{port path}" (1:2.4), or "{bus}:{address}" without port numbers.
std::string format_usb_location(const UsbDevice& device);

// The time-out of a frame write: one millisecond per 32 bytes, plus 8.
inline Duration frame_write_timeout(std::size_t bytes) { return std::chrono::milliseconds(bytes / 32 + 8); }

// Fills `out` (cleared first) with the frame: 7 bytes per point, the rate
// and the point count (16 bits each, low byte first) and `flags`. At most
// 4095 points are sent; a count whose frame would fill whole 64-byte
// packets (n mod 64 = 45) sends one point fewer at a rate scaled to keep
// the frame's duration.
void encode_frame_into(std::uint32_t pps, std::span<const HeliosPoint> points, std::uint8_t flags,
                       std::vector<std::uint8_t>& out);

// One Helios device: idle (listed, not opened) or open.
class HeliosDac {
 public:
  static HeliosDac idle(std::unique_ptr<UsbDevice> device);
  // Open around any endpoints, without a USB device: its location is "test:fake".
  static HeliosDac open_around(std::unique_ptr<UsbEndpoints> endpoints,
                               std::optional<std::uint32_t> firmware = std::nullopt);

  HeliosDac(HeliosDac&&) noexcept;
  HeliosDac& operator=(HeliosDac&&) noexcept;
  ~HeliosDac();

  // Opens an idle device: claims the interface, waits 100 ms on `clock`,
  // drops stale replies, probes the firmware (2 attempts) and sends the
  // closing request. An open device comes back unchanged.
  static HeliosResult<HeliosDac> open(HeliosDac dac, const Clock& clock);

  bool is_open() const { return endpoints_ != nullptr; }
  std::optional<std::uint32_t> firmware_version() const { return firmware_; }
  // format_usb_location of the USB device, or "test:fake".
  std::string location() const;

  HeliosResult<bool> status();
  HeliosResult<> stop();
  HeliosResult<> set_shutter(bool open);
  HeliosResult<> write_frame(std::span<const std::uint8_t> frame);

  // After a seen disconnect: lets go of the USB device but leaves the
  // handle open for good.
  void leave_handle_open();

 private:
  HeliosDac() = default;

  std::optional<std::uint32_t> firmware_;
  std::unique_ptr<UsbEndpoints> endpoints_;
  std::unique_ptr<UsbDevice> device_;
};

// Finishes opening on freshly claimed endpoints (everything after the
// claims): the firmware version.
HeliosResult<std::uint32_t> finish_open(UsbEndpoints& usb, const Clock& clock);

// The name query on a temporary handle: claim, wait 100 ms, ask.
HeliosResult<std::string> read_device_name(UsbDevice& device, const Clock& clock);

}  // namespace quorvexia::dac::helios
