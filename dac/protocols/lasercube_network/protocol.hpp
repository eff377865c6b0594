// What the driver puts on the wire to a LaserCube: the three UDP ports,
// the command datagrams, the 10-byte sample of a point packet with its
// conversion from LaserPoint, and the start-up command list. Multi-byte
// fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dac/protocols/byte_order.hpp"
#include "dac/protocols/lasercube_network/status.hpp"
#include "engine/laser/laser_point.hpp"

namespace quorvexia::dac::lasercube_network {

using wire::Bytes;

inline constexpr std::uint16_t kAlivePort = 45456;
inline constexpr std::uint16_t kCommandPort = 45457;
inline constexpr std::uint16_t kDataPort = 45458;

namespace cmd {
inline constexpr std::uint8_t Alive = 0x27;
inline constexpr std::uint8_t FullInfo = 0x77;
inline constexpr std::uint8_t SetOutput = 0x80;
inline constexpr std::uint8_t StartupSetting = 0x78;
inline constexpr std::uint8_t SetPointRate = 0x82;
inline constexpr std::uint8_t SetBufferThreshold = 0xA0;
inline constexpr std::uint8_t PointPacket = 0xA9;
inline constexpr std::uint8_t BufferAck = 0x8A;
}  // namespace cmd

// No point packet carries more samples.
inline constexpr std::size_t kMaxSamplesPerPacket = 140;

// One sample: 12-bit x, y, r, g, b.
struct Point {
  static constexpr std::size_t kSize = 10;
  std::uint16_t x = 0, y = 0, r = 0, g = 0, b = 0;

  // x from -1...1 onto 0...4095, y turned over (+1 at 0), colours scaled by
  // intensity; a coordinate that is not a number gives 0.
  static Point from_laser_point(const engine::LaserPoint& p);
  friend bool operator==(const Point&, const Point&) = default;
};

inline Bytes set_output(bool enabled) { return {cmd::SetOutput, static_cast<std::uint8_t>(enabled ? 1 : 0)}; }
Bytes set_point_rate(std::uint32_t rate);
Bytes set_buffer_threshold(std::uint32_t samples);
// 0xA9, 0, message number, frame number, the samples.
void build_point_packet(std::uint8_t message, std::uint8_t frame, std::span<const Point> samples, Bytes& out);

// The start-up rate: 30000, or the device's maximum when that is lower.
std::uint32_t startup_rate(const LaserCubeNetworkStatus& status);
// Output off, the start-up setting, the rate, and the buffer threshold when
// the device is new enough and the threshold below its buffer; each is sent
// twice by the caller.
std::vector<Bytes> startup_commands(const LaserCubeNetworkStatus& status, std::uint64_t threshold);

}  // namespace quorvexia::dac::lasercube_network
