#include "dac/discovery/dac_discovery.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "dac/discovery/dac.hpp"
#include "engine/json/error.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::dac {

namespace {

const engine::log::Logger& logger() {
  static const auto& l = engine::log::get("quorvexia_dac::discovery");
  return l;
}

[[noreturn]] void contract_violation(const std::string& message) {
  logger().error("{}", message);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::abort();
}

bool reports(const DiscoveredDevice& device, std::string_view id) {
  if (device.info.stable_id == id) return true;
  for (const std::string& alias : device.info.alias_ids) {
    if (alias == id) return true;
  }
  return false;
}

}  // namespace

DacDiscovery::DacDiscovery(const EnabledDacTypes& enabled) : DacDiscovery(enabled, builtin_discoverers()) {}

DacDiscovery::DacDiscovery(const EnabledDacTypes& enabled, std::span<const BuiltinDiscoverer> builtins) {
  for (std::size_t i = 0; i < kBuiltinFamilyCount; ++i) {
    const auto family = static_cast<DacFamily>(i);
    if (!enabled.is_enabled(DacType(family))) continue;
    for (const BuiltinDiscoverer& row : builtins) {
      if (row.family != family) continue;
      if (auto discoverer = row.make()) register_discoverer(std::move(discoverer));
      break;
    }
  }
}

DacDiscovery::DacDiscovery(DacDiscovery&&) noexcept = default;
DacDiscovery& DacDiscovery::operator=(DacDiscovery&&) noexcept = default;
DacDiscovery::~DacDiscovery() = default;

void DacDiscovery::register_discoverer(std::unique_ptr<Discoverer> discoverer) {
  const std::string prefix = discoverer->prefix();
  if (prefix.empty()) contract_violation("DacDiscovery::register: discoverer prefix must not be empty");
  for (const auto& existing : discoverers_) {
    if (existing->prefix() == prefix) {
      contract_violation("DacDiscovery::register: duplicate discoverer prefix " +
                         engine::json::quote_debug(prefix));
    }
  }
  discoverers_.push_back(std::move(discoverer));
}

std::vector<DiscoveredDevice> DacDiscovery::scan_one(std::size_t index) {
  std::vector<DiscoveredDevice> devices = discoverers_[index]->scan();
  for (DiscoveredDevice& d : devices) d.discoverer_index = index;
  return devices;
}

std::vector<DiscoveredDevice> DacDiscovery::scan() {
  std::vector<DiscoveredDevice> all;
  for (std::size_t i = 0; i < discoverers_.size(); ++i) {
    for (DiscoveredDevice& d : scan_one(i)) all.push_back(std::move(d));
  }
  warn_ambiguous(all);
  return all;
}

void DacDiscovery::warn_ambiguous(const std::vector<DiscoveredDevice>& devices) {
  std::map<std::string_view, std::size_t> counts;
  for (const DiscoveredDevice& d : devices) ++counts[d.info.stable_id];
  for (const auto& [id, count] : counts) {
    if (count > 1 && warned_ambiguous_.emplace(id).second) {
      logger().warn("DAC id {} is ambiguous: {} devices report it", id, count);
    }
  }
}

Result<BackendKind> DacDiscovery::connect(DiscoveredDevice device) {
  if (!device.discoverer_index) {
    return fail(Error::invalid_config(
        "DiscoveredDevice has no discoverer_index — was it produced by a registry scan?"));
  }
  if (*device.discoverer_index >= discoverers_.size()) {
    return fail(
        Error::invalid_config(fmt::format("discoverer for {} not found in registry", device.info.stable_id)));
  }
  return discoverers_[*device.discoverer_index]->connect(std::move(device.connect_data));
}

Result<Dac> DacDiscovery::open_discovered(DiscoveredDevice device) {
  DacInfo info = device.dac_info();
  auto backend = connect(std::move(device));
  if (!backend) return fail(std::move(backend.error()));
  info.caps = backend->caps();
  Dac dac;
  dac.reconnect_target = ReconnectTarget{info.id, {}};
  dac.info = std::move(info);
  dac.backend.emplace(std::move(*backend));
  return dac;
}

Result<Dac> DacDiscovery::open_by_id(std::string_view id) {
  const auto colon = id.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view{} : id.substr(0, colon);
  std::vector<DiscoveredDevice> devices;
  std::size_t found = discoverers_.size();
  for (std::size_t i = 0; i < discoverers_.size(); ++i) {
    if (discoverers_[i]->prefix() == prefix) {
      found = i;
      break;
    }
  }
  if (found < discoverers_.size()) {
    devices = scan_one(found);
    warn_ambiguous(devices);
  } else if (colon != std::string_view::npos) {
    return fail(Error::disconnected(fmt::format("DAC not found: {} (no discoverer registered for prefix {})",
                                                id, engine::json::quote_debug(prefix))));
  } else {
    devices = scan();
  }
  // Two devices reporting one id (two Helios with the same stored name) must
  // not be told apart by scan order: the wrong projector would be driven
  // with another's blind zones. Each stays reachable by its own alias.
  std::size_t matches = 0;
  std::size_t first = devices.size();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (!reports(devices[i], id)) continue;
    if (matches++ == 0) first = i;
  }
  if (matches > 1) {
    return fail(
        Error::disconnected(fmt::format("DAC id {} is ambiguous: {} devices report it", id, matches)));
  }
  if (matches == 0) return fail(Error::disconnected(fmt::format("DAC not found: {}", id)));
  return open_discovered(std::move(devices[first]));
}

Dac Dac::with_discovery_factory(DiscoveryFactory factory) && {
  if (!reconnect_target) reconnect_target = ReconnectTarget{info.id, {}};
  reconnect_target->discovery_factory = std::move(factory);
  return std::move(*this);
}

Result<Dac> open_device(std::string_view id) { return DacDiscovery(EnabledDacTypes::all()).open_by_id(id); }

Result<Dac> open_device_with(DiscoveryFactory factory, std::string_view id) {
  auto dac = factory().open_by_id(id);
  if (!dac) return dac;
  return std::move(*dac).with_discovery_factory(std::move(factory));
}

}  // namespace quorvexia::dac
