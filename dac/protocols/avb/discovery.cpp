#include "dac/protocols/avb/discovery.hpp"

#include <map>

#include <fmt/format.h>

#include "dac/protocols/avb/backend.hpp"
#include "engine/json/error.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac::avb {

namespace {

const engine::log::Logger& discovery_logger() {
  static const auto& l = engine::log::get("quorvexia_dac::protocols::avb::discovery");
  return l;
}

}  // namespace

Result<std::vector<AvbSelector>> discover_with(
    const std::function<Result<std::vector<AvbSelector>>()>& discover) {
  auto selectors = discover();
  if (!selectors) return selectors;
  for (const auto& s : *selectors) {
    discovery_logger().debug("AVB: candidate device {} (duplicate_index={})",
                             engine::json::quote_debug(s.name), s.duplicate_index);
  }
  if (selectors->empty()) discovery_logger().debug("AVB: no candidate devices found");
  return selectors;
}

std::vector<DiscoveredDevice> AvbDiscoverer::scan() {
  auto selectors = discover_with([this] { return engine_->discover(); });
  if (!selectors) {
    discovery_logger().warn("AVB: device discovery failed: {}", selectors.error().message());
    return {};
  }
  std::map<std::string, std::uint64_t> same_named;
  for (const auto& s : *selectors) ++same_named[normalize_device_name(s.name)];
  std::vector<DiscoveredDevice> found;
  for (auto& s : *selectors) {
    auto info = DiscoveredDeviceInfo::make(
        DacFamily::Avb, fmt::format("avb:{}:{}", slugify_device_id(s.name), s.duplicate_index), s.name);
    info.hardware_name = s.name;
    info.ordinal = s.duplicate_index;
    const std::uint64_t count = same_named[normalize_device_name(s.name)];
    found.push_back(
        DiscoveredDevice::make(std::move(info), std::make_unique<AvbConnectData>(std::move(s), count)));
  }
  return found;
}

Result<BackendKind> AvbDiscoverer::connect(std::unique_ptr<ConnectData> data) {
  auto* mine = dynamic_cast<AvbConnectData*>(data.get());
  if (!mine) return fail(misrouted_connect_data("AVB"));
  return BackendKind::fifo(std::make_unique<AvbBackend>(mine->selector, mine->same_named_count, engine_));
}

std::unique_ptr<Discoverer> make_avb_discoverer() {
  return std::make_unique<AvbDiscoverer>(std::make_shared<AlsaAudioEngine>());
}

}  // namespace quorvexia::dac::avb
