// The tables one tick fills and its later phases, the output stage and the
// state builder read: which clip and group feed each laser, the frames each
// laser shows, the live point frames and path traversal statistics.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/pipeline/output/coordinator.hpp"
#include "runtime/pipeline/output/tick_output.hpp"

namespace quorvexia::runtime {

struct TickTables {
  engine::pipeline::LaserClips laser_clip_assignments;
  std::unordered_map<std::uint32_t, std::uint32_t> laser_groups;
  engine::pipeline::LaserBrightness laser_group_opacity;
  engine::pipeline::LaserFrames laser_frames;
  output::LivePointFrames laser_path_frames;
  output::TraversalStatsMap traversal_stats;
  std::unordered_set<std::uint32_t> transitioning_lasers;
  std::unordered_set<std::uint64_t> timeline_locked_clips;
  // (clip id, frames into its timeline clip) of the locked clips.
  std::vector<std::pair<std::uint64_t, double>> timeline_lock_offsets;
};

}  // namespace quorvexia::runtime
