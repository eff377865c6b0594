#include "dac/protocols/lasercube_network/protocol.hpp"

#include <algorithm>
#include <cmath>

namespace quorvexia::dac::lasercube_network {

namespace {

std::uint16_t twelve_bit(float unit) {
  if (std::isnan(unit)) return 0;
  return static_cast<std::uint16_t>(std::round(unit * 4095.0f));
}

std::uint16_t level(std::uint16_t c, std::uint16_t intensity) {
  return static_cast<std::uint16_t>((std::uint32_t{c} * intensity / 1048560u) & 0x0FFF);
}

Bytes command_with_u32(std::uint8_t command, std::uint32_t value) {
  Bytes out = {command};
  wire::put_le32(out, value);
  return out;
}

}  // namespace

Point Point::from_laser_point(const engine::LaserPoint& p) {
  Point out;
  out.x = std::isnan(p.x) ? 0 : twelve_bit((std::clamp(p.x, -1.0f, 1.0f) + 1.0f) / 2.0f);
  out.y = std::isnan(p.y) ? 0 : twelve_bit(std::clamp((1.0f - p.y) / 2.0f, 0.0f, 1.0f));
  out.r = level(p.r, p.intensity);
  out.g = level(p.g, p.intensity);
  out.b = level(p.b, p.intensity);
  return out;
}

Bytes set_point_rate(std::uint32_t rate) { return command_with_u32(cmd::SetPointRate, rate); }
Bytes set_buffer_threshold(std::uint32_t samples) {
  return command_with_u32(cmd::SetBufferThreshold, samples);
}

void build_point_packet(std::uint8_t message, std::uint8_t frame, std::span<const Point> samples,
                        Bytes& out) {
  out.clear();
  out.reserve(4 + samples.size() * Point::kSize);
  out.insert(out.end(), {cmd::PointPacket, 0x00, message, frame});
  for (const Point& p : samples) {
    for (const std::uint16_t v : {p.x, p.y, p.r, p.g, p.b}) wire::put_le16(out, v);
  }
}

std::uint32_t startup_rate(const LaserCubeNetworkStatus& status) {
  return status.point_rate_max == 0 ? 30000 : std::min<std::uint32_t>(status.point_rate_max, 30000);
}

std::vector<Bytes> startup_commands(const LaserCubeNetworkStatus& status, std::uint64_t threshold) {
  std::vector<Bytes> out = {
      set_output(false), {cmd::StartupSetting, 0x01}, set_point_rate(startup_rate(status))};
  const bool new_enough = status.firmware_major >= 2 || status.model_number >= 10 ||
                          (status.firmware_major == 1 && status.firmware_minor >= 24);
  if (threshold < status.buffer_max && new_enough) {
    out.push_back(set_buffer_threshold(static_cast<std::uint32_t>(threshold)));
  }
  return out;
}

}  // namespace quorvexia::dac::lasercube_network
