#include "engine/laser/laser_manager.hpp"

#include <algorithm>
#include <limits>

#include "engine/util/log.hpp"

namespace quorvexia::engine::laser {

namespace {

constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint32_t>::max();

const log::Logger& laser_manager_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::laser");
  return l;
}

Laser default_laser(std::uint32_t id) {
  Laser l;
  l.id = id;
  l.name = "Laser " + std::to_string(id);
  return l;
}

BlindZone* find_zone(Laser& laser, std::uint32_t zone_id) {
  const auto it = std::find_if(laser.blind_zones.begin(), laser.blind_zones.end(),
                               [&](const BlindZone& z) { return z.id == zone_id; });
  return it == laser.blind_zones.end() ? nullptr : &*it;
}

}  // namespace

LaserManager::LaserManager() : lasers_{default_laser(1)}, next_id_(2) {}

LaserManager LaserManager::from_lasers(std::vector<Laser> lasers) {
  if (lasers.empty()) return LaserManager();
  LaserManager m;
  std::uint64_t largest = 0;
  for (Laser& l : lasers) {
    sanitize_laser_config(l);
    largest = std::max<std::uint64_t>(largest, l.id);
  }
  m.lasers_ = std::move(lasers);
  m.next_id_ = largest + 1;
  return m;
}

const Laser* LaserManager::get_laser(std::uint32_t id) const {
  const auto it = std::find_if(lasers_.begin(), lasers_.end(), [&](const Laser& l) { return l.id == id; });
  return it == lasers_.end() ? nullptr : &*it;
}

Laser* LaserManager::get_laser_mut(std::uint32_t id) {
  return const_cast<Laser*>(static_cast<const LaserManager&>(*this).get_laser(id));
}

std::set<std::string> LaserManager::active_dac_names() const {
  std::set<std::string> names;
  for (const Laser& l : lasers_) {
    if (l.dac) names.insert(*l.dac);
  }
  return names;
}

bool LaserManager::has_active_dac_names(const std::set<std::string>& names) const {
  const auto named = [&](const std::string& name) {
    return std::any_of(lasers_.begin(), lasers_.end(), [&](const Laser& l) { return l.dac == name; });
  };
  return std::all_of(lasers_.begin(), lasers_.end(),
                     [&](const Laser& l) { return !l.dac || names.contains(*l.dac); }) &&
         std::all_of(names.begin(), names.end(), named);
}

std::vector<std::uint32_t> LaserManager::laser_ids_with_laser_profile(std::uint32_t profile_id) const {
  std::vector<std::uint32_t> ids;
  for (const Laser& l : lasers_) {
    if (l.laser_profile_id == profile_id) ids.push_back(l.id);
  }
  return ids;
}

std::optional<std::uint32_t> LaserManager::take_id(std::string_view action) {
  if (next_id_ > kMaxId) {
    laser_manager_logger().warn("Cannot {} laser: ID space exhausted", action);
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(next_id_++);
}

std::optional<std::uint32_t> LaserManager::add_laser() {
  const auto id = take_id("add");
  if (!id) return std::nullopt;
  lasers_.push_back(default_laser(*id));
  dirty_ = true;
  return id;
}

std::optional<std::uint32_t> LaserManager::import_laser(Laser laser) {
  const auto id = take_id("import");
  if (!id) return std::nullopt;
  laser.id = *id;
  sanitize_laser_config(laser);
  lasers_.push_back(std::move(laser));
  dirty_ = true;
  return id;
}

std::optional<std::uint32_t> LaserManager::duplicate_laser(std::uint32_t source) {
  const Laser* original = get_laser(source);
  if (!original) return std::nullopt;
  Laser copy = *original;
  const auto id = take_id("duplicate");
  if (!id) return std::nullopt;
  copy.id = *id;
  copy.name += " Copy";
  copy.dac.reset();
  copy.ndi.enabled = false;
  copy.syphon.enabled = false;
  copy.spout.enabled = false;
  copy.ponk.enabled = false;
  lasers_.push_back(std::move(copy));
  dirty_ = true;
  return id;
}

bool LaserManager::remove_laser(std::uint32_t id) {
  const auto it = std::find_if(lasers_.begin(), lasers_.end(), [&](const Laser& l) { return l.id == id; });
  if (it == lasers_.end()) return false;
  lasers_.erase(it);
  dirty_ = true;
  return true;
}

template <class F>
void LaserManager::edit(std::uint32_t id, F&& f) {
  if (Laser* l = get_laser_mut(id)) f(*l);
  dirty_ = true;
}

void LaserManager::set_laser_dac(std::uint32_t id, std::optional<std::string> dac) {
  edit(id, [&](Laser& l) { l.dac = std::move(dac); });
}

void LaserManager::set_laser_laser_profile(std::uint32_t id, std::optional<std::uint32_t> profile_id) {
  edit(id, [&](Laser& l) { l.laser_profile_id = profile_id; });
}

void LaserManager::set_laser_ndi_output(std::uint32_t id, bool enabled) {
  edit(id, [&](Laser& l) { l.ndi.enabled = enabled; });
}

void LaserManager::set_laser_ponk_output(std::uint32_t id, bool enabled) {
  edit(id, [&](Laser& l) { l.ponk.enabled = enabled; });
}

void LaserManager::set_laser_ndi_resolution(std::uint32_t id, std::uint32_t width, std::uint32_t height) {
  edit(id, [&](Laser& l) { l.ndi.resolution = NdiResolution{width, height}; });
}

void LaserManager::set_laser_cube_position(std::uint32_t id, std::optional<LaserCubePosition> position) {
  edit(id, [&](Laser& l) { l.laser_cube_position = position; });
}

void LaserManager::set_laser_raster_output_style(std::uint32_t id, const RasterOutputStyle& style) {
  Laser* l = get_laser_mut(id);
  if (!l) return;
  const RasterOutputStyle normalized = style.normalized();
  if (normalized == l->raster_output_style) return;
  l->raster_output_style = normalized;
  dirty_ = true;
}

std::optional<std::uint32_t> LaserManager::add_blind_zone(std::uint32_t laser_id) {
  Laser* l = get_laser_mut(laser_id);
  if (!l) return std::nullopt;
  std::uint64_t largest = 0;
  for (const BlindZone& z : l->blind_zones) largest = std::max<std::uint64_t>(largest, z.id);
  // The id 4294967295 is never given out, so "one above the largest" stays representable.
  const std::uint64_t id = l->blind_zones.empty() ? 1 : largest + 1;
  if (id >= kMaxId) return std::nullopt;
  l->blind_zones.push_back(BlindZone{static_cast<std::uint32_t>(id), kNewBlindZoneCorners, 1.0f});
  dirty_ = true;
  return static_cast<std::uint32_t>(id);
}

bool LaserManager::remove_blind_zone(std::uint32_t laser_id, std::uint32_t zone_id) {
  Laser* l = get_laser_mut(laser_id);
  if (!l) return false;
  const auto it = std::find_if(l->blind_zones.begin(), l->blind_zones.end(),
                               [&](const BlindZone& z) { return z.id == zone_id; });
  if (it == l->blind_zones.end()) return false;
  l->blind_zones.erase(it);
  dirty_ = true;
  return true;
}

bool LaserManager::set_blind_zone_corners(std::uint32_t laser_id, std::uint32_t zone_id,
                                          const LaserCorners& corners) {
  if (!corners.is_valid_for_blind_zone()) {
    laser_manager_logger().warn("Rejected invalid blind laser corners for laser {} blind laser {}", laser_id,
                                zone_id);
    return false;
  }
  Laser* l = get_laser_mut(laser_id);
  BlindZone* z = l ? find_zone(*l, zone_id) : nullptr;
  if (!z) return false;
  z->corners = corners;
  dirty_ = true;
  return true;
}

bool LaserManager::set_blind_zone_power_reduction(std::uint32_t laser_id, std::uint32_t zone_id,
                                                  float value) {
  const float repaired = repaired_power_reduction(value);
  Laser* l = get_laser_mut(laser_id);
  BlindZone* z = l ? find_zone(*l, zone_id) : nullptr;
  if (!z || z->power_reduction == repaired) return false;
  z->power_reduction = repaired;
  dirty_ = true;
  return true;
}

bool LaserManager::migrate_dac_ids(const std::map<std::string, std::string>& renames) {
  if (renames.empty() || lasers_.empty()) return false;
  bool changed = false;
  for (Laser& l : lasers_) {
    if (!l.dac) continue;
    const auto it = renames.find(*l.dac);
    if (it == renames.end() || it->second == *l.dac) continue;
    laser_manager_logger().info("[DAC Discovery] Migrating laser {} DAC binding '{}' -> '{}'", l.id, *l.dac,
                                it->second);
    l.dac = it->second;
    changed = true;
  }
  if (changed) dirty_ = true;
  return changed;
}

}  // namespace quorvexia::engine::laser
