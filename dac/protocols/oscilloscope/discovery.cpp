#include "dac/protocols/oscilloscope/discovery.hpp"

#include <fmt/format.h>

#include "dac/audio/alsa.hpp"
#include "dac/protocols/oscilloscope/backend.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::oscilloscope {

namespace {

const engine::log::Logger& scope_discovery_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::oscilloscope::discovery");
  return l;
}

}  // namespace

std::vector<DiscoveredDevice> OscilloscopeDiscoverer::scan() {
  std::vector<DiscoveredDevice> found;
  auto devices = host_->output_devices();
  if (!devices) {
    scope_discovery_logger().warn("Failed to enumerate audio devices: {}", devices.error());
    return found;
  }
  for (auto& device : *devices) {
    auto name = device->name();
    const auto defaults = device->default_output_config();
    if (!name || !defaults || defaults->channels < 2) continue;
    auto info = DiscoveredDeviceInfo::make(DacFamily::Oscilloscope,
                                           fmt::format("oscilloscope:{}", slugify_device_id(*name)), *name);
    info.hardware_name = *name;
    auto discovered = DiscoveredDevice::make(
        std::move(info), std::make_unique<OscilloscopeConnectData>(*name, defaults->sample_rate));
    discovered.caps = scope_caps(defaults->sample_rate);
    found.push_back(std::move(discovered));
  }
  return found;
}

Result<BackendKind> OscilloscopeDiscoverer::connect(std::unique_ptr<ConnectData> data) {
  auto* mine = dynamic_cast<OscilloscopeConnectData*>(data.get());
  if (!mine) return fail(misrouted_connect_data("Oscilloscope"));
  return BackendKind::fifo(
      std::make_unique<OscilloscopeBackend>(mine->device_name, mine->sample_rate, engine_));
}

std::unique_ptr<Discoverer> make_oscilloscope_discoverer() {
  return std::make_unique<OscilloscopeDiscoverer>(audio::alsa_host(), shared_alsa_scope_engine());
}

}  // namespace quorvexia::dac::oscilloscope
