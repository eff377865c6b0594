// The list of configured lasers: creating, importing, copying and removing
// lasers with ids that are never reused, single settings, blind zones, and
// DAC bindings renamed by device discovery. Every change sets `dirty`,
// which the owner resets.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/laser/laser.hpp"

namespace quorvexia::engine::laser {

class LaserManager {
 public:
  // One laser: id 1, "Laser 1", default settings.
  LaserManager();
  // The lasers repaired and in their order; an empty list gives one default laser.
  static LaserManager from_lasers(std::vector<Laser> lasers);

  std::vector<Laser> lasers() const { return lasers_; }
  const std::vector<Laser>& laser_list() const { return lasers_; }
  const Laser* get_laser(std::uint32_t id) const;
  Laser* get_laser_mut(std::uint32_t id);
  std::set<std::string> active_dac_names() const;
  // Whether active_dac_names() would equal `names`, without building it.
  bool has_active_dac_names(const std::set<std::string>& names) const;
  std::vector<std::uint32_t> laser_ids_with_laser_profile(std::uint32_t profile_id) const;

  // The id the next created laser gets; beyond 4294967295 no more can be made.
  std::uint64_t next_id() const { return next_id_; }
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }
  // After a laser was changed in place through get_laser_mut.
  void mark_dirty() { dirty_ = true; }

  // None (with a warning) once the id space is used up.
  std::optional<std::uint32_t> add_laser();
  std::optional<std::uint32_t> import_laser(Laser laser);
  // A copy named "{name} Copy" without DAC and with its streams off; none
  // when no laser has the id or the id space is used up.
  std::optional<std::uint32_t> duplicate_laser(std::uint32_t id);
  bool remove_laser(std::uint32_t id);

  // These set `dirty` even when no laser has the id.
  void set_laser_dac(std::uint32_t id, std::optional<std::string> dac);
  void set_laser_laser_profile(std::uint32_t id, std::optional<std::uint32_t> profile_id);
  void set_laser_ndi_output(std::uint32_t id, bool enabled);
  void set_laser_ponk_output(std::uint32_t id, bool enabled);
  void set_laser_ndi_resolution(std::uint32_t id, std::uint32_t width, std::uint32_t height);
  void set_laser_cube_position(std::uint32_t id, std::optional<LaserCubePosition> position);
  // Stores the normalised style; `dirty` only when it changed.
  void set_laser_raster_output_style(std::uint32_t id, const RasterOutputStyle& style);

  // A new zone (id one above the laser's largest, corners 0.4..0.6, full
  // reduction); none when the laser is unknown or the zone ids are used up.
  std::optional<std::uint32_t> add_blind_zone(std::uint32_t laser_id);
  bool remove_blind_zone(std::uint32_t laser_id, std::uint32_t zone_id);
  // Corners that are not a convex, non-degenerate quad are refused with a warning.
  bool set_blind_zone_corners(std::uint32_t laser_id, std::uint32_t zone_id, const LaserCorners& corners);
  // The value repaired first; true when the stored value changed.
  bool set_blind_zone_power_reduction(std::uint32_t laser_id, std::uint32_t zone_id, float value);

  // Rebinds lasers whose DAC id the map renames; true when any changed.
  bool migrate_dac_ids(const std::map<std::string, std::string>& renames);

 private:
  std::optional<std::uint32_t> take_id(std::string_view action);
  template <class F>
  void edit(std::uint32_t id, F&& f);

  std::vector<Laser> lasers_;
  std::uint64_t next_id_ = 1;
  bool dirty_ = false;
};

}  // namespace quorvexia::engine::laser
