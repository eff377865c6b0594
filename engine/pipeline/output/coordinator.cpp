#include "engine/pipeline/output/coordinator.hpp"

#include <algorithm>

#include "engine/util/log.hpp"

namespace quorvexia::engine::pipeline {

namespace {

const log::Logger& output_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::pipeline::output");
  return l;
}
const log::Logger& types_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::pipeline::output::types");
  return l;
}
const log::Logger& cache_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::pipeline::frame_cache");
  return l;
}

template <class Map, class Key>
std::uint64_t epoch_of(const Map& map, Key key) {
  const auto it = map.find(key);
  return it == map.end() ? 0 : it->second;
}

}  // namespace

void EpochTracker::bump_clip(std::uint64_t clip) { ++clip_epochs_[clip]; }

void EpochTracker::bump_laser(std::uint32_t laser) {
  const std::uint64_t epoch = ++laser_epochs_[laser];
  types_logger().debug("Laser {} epoch bumped to {}", laser, epoch);
}

std::uint64_t EpochTracker::clip_epoch(std::uint64_t clip) const { return epoch_of(clip_epochs_, clip); }
std::uint64_t EpochTracker::laser_epoch(std::uint32_t laser) const { return epoch_of(laser_epochs_, laser); }

void EpochTracker::clear() {
  clip_epochs_.clear();
  laser_epochs_.clear();
}

void OutputCoordinator::set_blackout(bool on) {
  blackout_ = on;
  output_logger().info("Blackout set to {}", on);
}

void OutputCoordinator::set_output_brightness(float brightness) {
  output_brightness_ = std::clamp(brightness, 0.0f, 1.0f);
}

void OutputCoordinator::set_test_mode(std::uint32_t laser, bool on) {
  if (on) {
    test_mode_lasers_.insert(laser);
  } else {
    test_mode_lasers_.erase(laser);
  }
  rebuild_test_mode_cache();
}

void OutputCoordinator::clear_all_test_modes() {
  test_mode_lasers_.clear();
  rebuild_test_mode_cache();
}

void OutputCoordinator::rebuild_test_mode_cache() {
  test_mode_cache_ =
      std::make_shared<const std::vector<std::uint32_t>>(test_mode_lasers_.begin(), test_mode_lasers_.end());
}

void OutputCoordinator::bump_laser_epoch(std::uint32_t laser) {
  epochs_.bump_laser(laser);
  frame_cache_.invalidate_laser(laser);
}

void OutputCoordinator::remove_laser_epoch(std::uint32_t laser) {
  epochs_.remove_laser(laser);
  frame_cache_.invalidate_laser(laser);
}

void OutputCoordinator::clear_frame_cache() {
  if (frame_cache_.size() > 0) {
    cache_logger().debug("Frame cache cleared ({} entries). Stats: {} hits, {} misses", frame_cache_.size(),
                         frame_cache_.hits(), frame_cache_.misses());
  }
  frame_cache_.clear();
}

const DacActiveLasers& OutputCoordinator::active_dac_lasers(std::span<const laser::Laser> lasers,
                                                            const LaserClips& laser_clips) {
  compute_dac_active_lasers(lasers, laser_clips, test_mode_lasers_, active_dac_lasers_, active_spare_);
  return active_dac_lasers_;
}

void compute_dac_active_lasers(std::span<const laser::Laser> lasers, const LaserClips& laser_clips,
                               const std::unordered_set<std::uint32_t>& test_mode_lasers,
                               DacActiveLasers& out, NodeRecycler<DacActiveLasers>& spare) {
  spare.clear(out);
  for (const laser::Laser& l : lasers) {
    if (!l.dac) continue;
    const bool has_content = laser_clips.contains(l.id) || test_mode_lasers.contains(l.id);
    auto [owner, fresh] = spare.entry(out, *l.dac);
    if (fresh || has_content) owner = l.id;
  }
}

}  // namespace quorvexia::engine::pipeline
