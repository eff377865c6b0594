// A scripted LaserCube USB device over the fake USB handle: answers every
// command with a 64-byte status reply carrying the scripted value, and
// takes samples as the script says.
#pragma once

#include <map>
#include <set>

#include "dac/protocols/lasercube_usb/stream.hpp"
#include "support/fake_usb.hpp"

namespace quorvexia::dac::testing {

struct LaserCubeScript {
  std::map<std::uint8_t, std::uint32_t> values{{0x84, 35000}, {0x8E, 0},    {0x83, 30000},
                                               {0x89, 6000},  {0x8A, 6000}, {0x81, 0}};
  std::set<std::uint8_t> failing;         // commands answered with an invalid reply
  std::optional<UsbError> command_error;  // every command write fails with it
  // Answers a sample transfer (default: all bytes taken).
  std::function<UsbResult<std::size_t>(std::span<const std::uint8_t>)> on_samples;
};

inline std::shared_ptr<FakeUsb> lasercube_usb(std::shared_ptr<LaserCubeScript> script) {
  auto usb = std::make_shared<FakeUsb>();
  usb->on_write = [script](FakeUsb& u, std::uint8_t ep, std::span<const std::uint8_t> data,
                           Duration) -> UsbResult<std::size_t> {
    if (ep == lasercube_usb::kSampleEndpoint) {
      return script->on_samples ? script->on_samples(data) : UsbResult<std::size_t>(data.size());
    }
    if (script->command_error) return std::unexpected(*script->command_error);
    std::vector<std::uint8_t> reply(64, 0);
    reply[0] = data[0];
    if (script->failing.contains(data[0])) reply[1] = 1;
    const auto value = script->values.find(data[0]);
    if (value != script->values.end()) {
      for (int i = 0; i < 4; ++i) reply[2 + i] = static_cast<std::uint8_t>(value->second >> (8 * i));
    }
    std::lock_guard lock(u.mutex);
    u.replies[lasercube_usb::kReplyEndpoint].push_back(reply);
    return data.size();
  };
  return usb;
}

// The commands (first bytes) written to the command endpoint, with their
// argument byte when they have one.
inline std::vector<std::vector<std::uint8_t>> lasercube_commands(FakeUsb& usb) {
  return usb.writes_to(lasercube_usb::kCommandEndpoint);
}

}  // namespace quorvexia::dac::testing
