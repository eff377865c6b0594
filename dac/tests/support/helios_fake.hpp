// A scripted Helios device over the fake USB handle: answers the firmware
// probe, the status poll (ready unless told otherwise) and the name query.
#pragma once

#include <string>

#include "dac/protocols/helios/native.hpp"
#include "support/fake_usb.hpp"

namespace quorvexia::dac::testing {

struct HeliosScript {
  bool ready = true;
  std::string name = "Helios";
  std::optional<UsbError> status_error;  // every status poll fails with it
  std::optional<UsbError> frame_error;   // every frame write fails with it
};

inline std::shared_ptr<FakeUsb> helios_usb(std::shared_ptr<HeliosScript> script) {
  auto usb = std::make_shared<FakeUsb>();
  usb->on_write = [script](FakeUsb& u, std::uint8_t ep, std::span<const std::uint8_t> data,
                           Duration) -> UsbResult<std::size_t> {
    if (ep == helios::kFrameEndpoint) {
      if (script->frame_error) return std::unexpected(*script->frame_error);
      return data.size();
    }
    if (ep != helios::kControlEndpoint || data.size() != 2) return data.size();
    std::lock_guard lock(u.mutex);
    if (data[0] == 0x04)
      u.replies[helios::kReplyEndpoint].push_back(std::vector<std::uint8_t>{0x84, 1, 2, 0, 0});
    if (data[0] == 0x03) {
      if (script->status_error) return std::unexpected(*script->status_error);
      u.replies[helios::kReplyEndpoint].push_back(
          std::vector<std::uint8_t>{0x83, std::uint8_t(script->ready)});
    }
    if (data[0] == 0x05) {
      std::vector<std::uint8_t> reply{0x85};
      reply.insert(reply.end(), script->name.begin(), script->name.end());
      reply.push_back(0);
      u.replies[helios::kReplyEndpoint].push_back(reply);
    }
    return data.size();
  };
  return usb;
}

}  // namespace quorvexia::dac::testing
