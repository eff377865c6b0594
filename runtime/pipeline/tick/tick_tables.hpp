// The tables one tick fills and its later phases, the output stage and the
// state builder read: which clip and group feed each laser, the frames each
// laser shows, the live point frames and path traversal statistics; and
// the parked nodes of the tables refilled on every tick.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/pipeline/output/coordinator.hpp"
#include "engine/util/node_recycler.hpp"
#include "runtime/dac/stream_params.hpp"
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
  // Stream parameters per DAC: this tick's, and the ones last handed to the
  // DACs (handed again only when they change).
  std::unordered_map<std::string, dac::DacStreamParams> stream_params;
  std::unordered_map<std::string, dac::DacStreamParams> sent_stream_params;

  // Nodes of the assignment tables above and of the show's routing and
  // opacity tables, kept from one tick's fill to the next.
  struct Spare {
    engine::NodeRecycler<engine::pipeline::LaserClips> clips;
    engine::NodeRecycler<std::unordered_map<std::uint32_t, std::uint32_t>> groups;
    engine::NodeRecycler<engine::pipeline::LaserBrightness> opacity;
    engine::NodeRecycler<std::map<std::uint32_t, std::uint64_t>> routing;
    engine::NodeRecycler<std::map<std::uint32_t, float>> shown_opacity;
    engine::NodeRecycler<std::unordered_map<std::string, dac::DacStreamParams>> stream_params;
  } spare;
};

}  // namespace quorvexia::runtime
