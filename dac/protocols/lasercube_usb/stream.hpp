// The LaserCube USB protocol: the device's ids and endpoints, the command
// exchange (a command on one bulk endpoint, a 64-byte reply on another),
// and Stream, one open connection with the values read from the device when
// it opened and the sample transfers. Dropping a Stream turns the output
// off, clears the device buffer, releases the interfaces and closes the
// handle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dac/protocols/lasercube_usb/error.hpp"
#include "dac/time/clock.hpp"
#include "dac/usb/endpoints.hpp"

namespace quorvexia::dac::lasercube_usb {

inline constexpr std::uint16_t kVendorId = 0x1FC9;
inline constexpr std::uint16_t kProductId = 0x04D8;
inline constexpr std::uint8_t kCommandEndpoint = 0x01;  // bulk OUT
inline constexpr std::uint8_t kReplyEndpoint = 0x81;    // bulk IN
inline constexpr std::uint8_t kSampleEndpoint = 0x03;   // bulk OUT
inline constexpr std::size_t kReplySize = 64;
inline constexpr int kStreamInterface = 1;
inline constexpr int kStreamAltSetting = 1;

// Commands with a meaning in this program.
inline constexpr std::uint8_t kOutputEnable = 0x80;
inline constexpr std::uint8_t kReadOutputEnable = 0x81;
inline constexpr std::uint8_t kSetRate = 0x82;
inline constexpr std::uint8_t kClearBuffer = 0x8D;

// One sample before mirroring: 8-bit colours, 12-bit coordinates.
struct Sample {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  friend bool operator==(const Sample&, const Sample&) = default;
};

// How far a sample transfer got.
struct SendProgress {
  bool done = false;        // every byte of the buffer was taken
  bool progressed = false;  // this call moved at least one byte
};

class Stream {
 public:
  // Sends the start-up requests (results ignored) and reads the device's
  // values on a handle with interfaces 0 and 1 claimed; a failed read tears
  // the new stream down.
  static LaserCubeUsbResult<std::unique_ptr<Stream>> open(std::unique_ptr<UsbEndpoints> handle);

  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  ~Stream();

  LaserCubeUsbResult<> set_u8(std::uint8_t command, std::uint8_t value);
  LaserCubeUsbResult<std::uint8_t> get_u8(std::uint8_t command);
  LaserCubeUsbResult<std::uint32_t> get_u32(std::uint8_t command);
  LaserCubeUsbResult<> set_rate(std::uint32_t rate);

  // Puts the samples into the transfer buffer (mirrored as set), to be sent from the start.
  void fill(std::span<const Sample> samples);
  // Sends what is left of the transfer buffer in packets of `packet_samples`
  // samples (one transfer when 0), each transfer bounded by `timeout`. A
  // transfer that times out keeps the bytes it moved; the rest waits for
  // the next call.
  LaserCubeUsbResult<SendProgress> send(Duration timeout);
  bool has_pending() const { return sent_ < transfer_.size(); }
  void discard_pending() { sent_ = transfer_.size(); }

  UsbEndpoints& usb() { return *handle_; }

  std::uint32_t value_8b = 0;
  std::uint32_t value_8c = 0;
  std::uint32_t max_rate = 0;  // 0: no limit known
  std::uint32_t value_87 = 0;
  std::uint32_t value_88 = 0;
  std::uint32_t value_85 = 0;
  std::uint32_t packet_samples = 0;  // 0: one transfer per write
  std::uint32_t current_rate = 0;
  std::uint32_t buffer_size = 0;
  std::uint32_t buffer_free = 0;
  bool output_enabled = false;
  bool opened = false;
  bool mirror_x = true;
  bool mirror_y = false;

 private:
  explicit Stream(std::unique_ptr<UsbEndpoints> handle) : handle_(std::move(handle)) {}
  LaserCubeUsbResult<std::array<std::uint8_t, kReplySize>> exchange(std::span<const std::uint8_t> command);

  std::unique_ptr<UsbEndpoints> handle_;
  std::vector<std::uint8_t> transfer_;
  std::size_t sent_ = 0;
};

// The interfaces a connection claims, in this order.
inline constexpr int kClaimedInterfaces[] = {0, 1};

}  // namespace quorvexia::dac::lasercube_usb
