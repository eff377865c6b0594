// The list of laser profiles: creating, importing, copying, renaming and
// removing profiles with ids that are never reused, single settings with the
// range repair of each field, and the default profile of sound-card outputs
// on demand. Every change sets `dirty`, which the owner resets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/laser_profile/laser_profile.hpp"

namespace quorvexia::engine::laser_profile {

class LaserProfileManager {
 public:
  LaserProfileManager() = default;
  // Kept as they are (profiles are repaired when read).
  static LaserProfileManager from_profiles(std::vector<LaserProfile> profiles);

  std::vector<LaserProfile> profiles() const { return profiles_; }
  const std::vector<LaserProfile>& profile_list() const { return profiles_; }
  const LaserProfile* get_profile(std::uint32_t id) const;
  std::uint64_t next_id() const { return next_id_; }
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }

  // None (with a warning) once the id space is used up.
  std::optional<std::uint32_t> add_profile();
  std::optional<std::uint32_t> import_profile(LaserProfile profile);
  std::optional<std::uint32_t> duplicate_profile(std::uint32_t id);
  void rename_profile(std::uint32_t id, std::string name);
  bool remove_profile(std::uint32_t id);

  // Appends a sound-card default profile named "Profile 1", else
  // "Profile 1 (AVB)", else "Profile 1 (AVB) 2", "... 3" and so on.
  std::optional<std::uint32_t> add_avb_default_profile();
  // The first profile carrying the sound-card defaults, added when none does.
  std::optional<std::uint32_t> ensure_avb_default_profile();
  bool can_ensure_avb_default_profile() const;

  void set_profile_type(std::uint32_t id, ProfileType type);
  void set_red_gamma(std::uint32_t id, float gamma);
  void set_green_gamma(std::uint32_t id, float gamma);
  void set_blue_gamma(std::uint32_t id, float gamma);
  void set_red_voltage(std::uint32_t id, float min, float max);
  void set_green_voltage(std::uint32_t id, float min, float max);
  void set_blue_voltage(std::uint32_t id, float min, float max);
  void set_pps(std::uint32_t id, std::uint32_t pps);
  void set_scan_speed(std::uint32_t id, float speed);
  void set_motion_response(std::uint32_t id, float response);
  void set_corner_settle_us(std::uint32_t id, std::uint16_t us);
  void set_velocity_brightness_compensation(std::uint32_t id, float compensation);
  void set_dot_max_points(std::uint32_t id, std::uint32_t points);
  void set_color_shift_us(std::uint32_t id, std::uint16_t us);
  void set_lit_before_travel_us(std::uint32_t id, std::uint16_t us);
  void set_blank_before_travel_us(std::uint32_t id, std::uint16_t us);
  void set_blank_after_travel_us(std::uint32_t id, std::uint16_t us);
  void set_lit_after_travel_us(std::uint32_t id, std::uint16_t us);
  void set_travel_peak_velocity(std::uint32_t id, float velocity);
  void set_scan_angle(std::uint32_t id, float radians);
  void set_beam_divergence(std::uint32_t id, float radians);
  void set_power(std::uint32_t id, float watts);
  void set_optimize_path_order(std::uint32_t id, bool on);
  void set_allow_path_reversal(std::uint32_t id, bool on);

 private:
  std::optional<std::uint32_t> take_id(std::string_view action);
  template <class F>
  void edit(std::uint32_t id, F&& f);
  bool name_taken(const std::string& name) const;

  std::vector<LaserProfile> profiles_;
  std::uint64_t next_id_ = 1;
  bool dirty_ = false;
};

}  // namespace quorvexia::engine::laser_profile
