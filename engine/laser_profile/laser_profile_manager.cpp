#include "engine/laser_profile/laser_profile_manager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/util/log.hpp"

namespace quorvexia::engine::laser_profile {

namespace {

constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint32_t>::max();

const log::Logger& profile_manager_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::laser_profile");
  return l;
}

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

LaserProfileManager LaserProfileManager::from_profiles(std::vector<LaserProfile> profiles) {
  LaserProfileManager m;
  std::uint64_t largest = 0;
  for (const LaserProfile& p : profiles) largest = std::max<std::uint64_t>(largest, p.id);
  m.next_id_ = largest + 1;
  m.profiles_ = std::move(profiles);
  return m;
}

const LaserProfile* LaserProfileManager::get_profile(std::uint32_t id) const {
  const auto it =
      std::find_if(profiles_.begin(), profiles_.end(), [&](const LaserProfile& p) { return p.id == id; });
  return it == profiles_.end() ? nullptr : &*it;
}

std::optional<std::uint32_t> LaserProfileManager::take_id(std::string_view action) {
  if (next_id_ > kMaxId) {
    profile_manager_logger().warn("Cannot {} laser profile: ID space exhausted", action);
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(next_id_++);
}

std::optional<std::uint32_t> LaserProfileManager::add_profile() {
  const auto id = take_id("add");
  if (!id) return std::nullopt;
  LaserProfile p = default_laser_profile();
  p.id = *id;
  p.name = "Profile " + std::to_string(*id);
  profiles_.push_back(std::move(p));
  dirty_ = true;
  return id;
}

std::optional<std::uint32_t> LaserProfileManager::import_profile(LaserProfile profile) {
  const auto id = take_id("import");
  if (!id) return std::nullopt;
  profile.id = *id;
  profiles_.push_back(std::move(profile));
  dirty_ = true;
  return id;
}

std::optional<std::uint32_t> LaserProfileManager::duplicate_profile(std::uint32_t source) {
  const LaserProfile* original = get_profile(source);
  if (!original) return std::nullopt;
  LaserProfile copy = *original;
  const auto id = take_id("duplicate");
  if (!id) return std::nullopt;
  copy.id = *id;
  copy.name += " Copy";
  profiles_.push_back(std::move(copy));
  dirty_ = true;
  return id;
}

void LaserProfileManager::rename_profile(std::uint32_t id, std::string name) {
  edit(id, [&](LaserProfile& p) { p.name = std::move(name); });
}

bool LaserProfileManager::remove_profile(std::uint32_t id) {
  const auto it =
      std::find_if(profiles_.begin(), profiles_.end(), [&](const LaserProfile& p) { return p.id == id; });
  if (it == profiles_.end()) return false;
  profiles_.erase(it);
  dirty_ = true;
  return true;
}

bool LaserProfileManager::name_taken(const std::string& name) const {
  return std::any_of(profiles_.begin(), profiles_.end(),
                     [&](const LaserProfile& p) { return p.name == name; });
}

std::optional<std::uint32_t> LaserProfileManager::add_avb_default_profile() {
  const auto id = take_id("add");
  if (!id) return std::nullopt;
  std::string name = "Profile 1";
  if (name_taken(name)) {
    const std::string candidate = name + " (AVB)";
    name = candidate;
    for (std::uint64_t n = 2; name_taken(name); ++n) name = candidate + " " + std::to_string(n);
  }
  profiles_.push_back(avb_default_profile(*id, std::move(name)));
  dirty_ = true;
  return id;
}

std::optional<std::uint32_t> LaserProfileManager::ensure_avb_default_profile() {
  for (const LaserProfile& p : profiles_) {
    if (matches_avb_default_profile(p)) return p.id;
  }
  return add_avb_default_profile();
}

bool LaserProfileManager::can_ensure_avb_default_profile() const {
  return next_id_ <= kMaxId || std::any_of(profiles_.begin(), profiles_.end(), matches_avb_default_profile);
}

template <class F>
void LaserProfileManager::edit(std::uint32_t id, F&& f) {
  const auto it =
      std::find_if(profiles_.begin(), profiles_.end(), [&](const LaserProfile& p) { return p.id == id; });
  if (it == profiles_.end()) return;
  f(*it);
  dirty_ = true;
}

void LaserProfileManager::set_profile_type(std::uint32_t id, ProfileType type) {
  edit(id, [&](LaserProfile& p) { p.profile_type = type; });
}
void LaserProfileManager::set_red_gamma(std::uint32_t id, float g) {
  edit(id, [&](LaserProfile& p) { p.red_gamma = clamp_gamma(g); });
}
void LaserProfileManager::set_green_gamma(std::uint32_t id, float g) {
  edit(id, [&](LaserProfile& p) { p.green_gamma = clamp_gamma(g); });
}
void LaserProfileManager::set_blue_gamma(std::uint32_t id, float g) {
  edit(id, [&](LaserProfile& p) { p.blue_gamma = clamp_gamma(g); });
}
void LaserProfileManager::set_red_voltage(std::uint32_t id, float min, float max) {
  edit(id, [&](LaserProfile& p) { p.red_voltage = VoltageRange{unit(min), unit(max)}; });
}
void LaserProfileManager::set_green_voltage(std::uint32_t id, float min, float max) {
  edit(id, [&](LaserProfile& p) { p.green_voltage = VoltageRange{unit(min), unit(max)}; });
}
void LaserProfileManager::set_blue_voltage(std::uint32_t id, float min, float max) {
  edit(id, [&](LaserProfile& p) { p.blue_voltage = VoltageRange{unit(min), unit(max)}; });
}
void LaserProfileManager::set_pps(std::uint32_t id, std::uint32_t pps) {
  edit(id, [&](LaserProfile& p) { p.pps = clamp_pps(pps); });
}
void LaserProfileManager::set_scan_speed(std::uint32_t id, float speed) {
  edit(id, [&](LaserProfile& p) { p.scan_speed = speed >= 10.0f ? speed : 10.0f; });
}
void LaserProfileManager::set_motion_response(std::uint32_t id, float response) {
  edit(id, [&](LaserProfile& p) { p.motion_response = std::clamp(response, 0.0f, 100.0f); });
}
void LaserProfileManager::set_corner_settle_us(std::uint32_t id, std::uint16_t us) {
  edit(id, [&](LaserProfile& p) { p.corner_settle_us = clamp_corner_settle_us(us); });
}
void LaserProfileManager::set_velocity_brightness_compensation(std::uint32_t id, float c) {
  edit(id, [&](LaserProfile& p) { p.velocity_brightness_compensation = unit(c); });
}
void LaserProfileManager::set_dot_max_points(std::uint32_t id, std::uint32_t points) {
  edit(id, [&](LaserProfile& p) { p.dot_max_points = clamp_dot_max_points(points); });
}
void LaserProfileManager::set_color_shift_us(std::uint32_t id, std::uint16_t us) {
  edit(id, [&](LaserProfile& p) { p.color_shift_us = us; });
}
void LaserProfileManager::set_lit_before_travel_us(std::uint32_t id, std::uint16_t us) {
  edit(id, [&](LaserProfile& p) { p.travel_dwells.lit_before_travel_us = us; });
}
void LaserProfileManager::set_blank_before_travel_us(std::uint32_t id, std::uint16_t us) {
  edit(id, [&](LaserProfile& p) { p.travel_dwells.blank_before_travel_us = us; });
}
void LaserProfileManager::set_blank_after_travel_us(std::uint32_t id, std::uint16_t us) {
  edit(id, [&](LaserProfile& p) { p.travel_dwells.blank_after_travel_us = us; });
}
void LaserProfileManager::set_lit_after_travel_us(std::uint32_t id, std::uint16_t us) {
  edit(id, [&](LaserProfile& p) { p.travel_dwells.lit_after_travel_us = us; });
}
void LaserProfileManager::set_travel_peak_velocity(std::uint32_t id, float v) {
  edit(id, [&](LaserProfile& p) {
    p.travel_profile.peak_velocity = std::isfinite(v) ? std::clamp(v, 1.0f, 100000.0f) : 600.0f;
  });
}
void LaserProfileManager::set_scan_angle(std::uint32_t id, float radians) {
  edit(id, [&](LaserProfile& p) { p.beam_appearance.scan_angle = radians; });
}
void LaserProfileManager::set_beam_divergence(std::uint32_t id, float radians) {
  edit(id, [&](LaserProfile& p) { p.beam_appearance.beam_divergence = radians; });
}
void LaserProfileManager::set_power(std::uint32_t id, float watts) {
  edit(id, [&](LaserProfile& p) { p.beam_appearance.power = watts; });
}
void LaserProfileManager::set_optimize_path_order(std::uint32_t id, bool on) {
  edit(id, [&](LaserProfile& p) { p.optimize_path_order = on; });
}
void LaserProfileManager::set_allow_path_reversal(std::uint32_t id, bool on) {
  edit(id, [&](LaserProfile& p) { p.allow_path_reversal = on; });
}

}  // namespace quorvexia::engine::laser_profile
