// What rendering keeps from step to step of a tick and across ticks: the
// tick's clock context and control values, the clip frames every laser of a
// clip shares, the laser dependence asked once per tick, the morph tracking
// of running transitions and the last frame of each warmed clip.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/clip_handler/eval_sources.hpp"
#include "engine/clip_handler/tick_context.hpp"
#include "engine/frame/frame.hpp"
#include "engine/graph/ops/blend.hpp"
#include "engine/util/node_recycler.hpp"
#include "engine/util/recycled_shared.hpp"
#include "engine/vectorizer/simplify.hpp"

namespace quorvexia::runtime::tick_render {

using Frame = std::shared_ptr<const engine::FrameGraph>;

// Counters of the per-laser step, for its slow-step warning and for tests.
struct LaserEvalStats {
  std::chrono::nanoseconds eval_time{0};
  std::chrono::nanoseconds postprocess_time{0};
  std::uint64_t evaluations = 0;
  std::uint64_t cache_hits = 0;
};

// For a morph: whether this pair of clips fades through black instead.
struct TransitionFallback {
  std::uint64_t outgoing = 0;
  std::uint64_t incoming = 0;
  bool fade_through = false;
};

// The morph's tracking state of one laser of a group in transition.
struct MorphTrackSlot {
  std::uint32_t group = 0;
  std::uint32_t laser = 0;
  std::uint64_t outgoing = 0;
  std::uint64_t incoming = 0;
  engine::graph::MorphTrack track;
};

// A blend computed this tick, reused by further lasers of the same group
// that blend the very same two frames.
struct TickBlend {
  std::uint32_t group = 0;
  Frame a;  // held so that no later frame of the tick can take its address
  Frame b;
  Frame result;
  std::size_t track = 0;  // index into the morph tracks
};

struct RenderState {
  // Filled once per tick and handed to every clip.
  engine::clip_handler::TickContext tick;
  engine::clip_handler::ControlSnapshots controls;
  double clock_beats = 0.0;  // the clock's beat, which group effects read

  // Small per-tick tables, kept as vectors so a steady tick reuses storage.
  std::vector<std::pair<std::uint64_t, Frame>> shared_clip_frames;
  std::vector<std::pair<std::uint64_t, bool>> laser_dependence;
  std::vector<std::uint64_t> failed_clips;  // threw during this tick
  std::vector<TickBlend> tick_blends;
  std::vector<std::uint32_t> transition_groups;  // groups with a transition this tick
  struct GroupFx {
    std::uint32_t group = 0;
    Frame input;  // held so that no later frame of the tick can take its address
    Frame result;
  };
  std::vector<GroupFx> group_fx_results;
  std::vector<std::pair<Frame, engine::vectorizer::PointFrame>> flattened;
  // The point lists of published frames: the lasers' and clips' frames of
  // the last tick still hold theirs while this tick's are written, and
  // readers (previews, recorders, live raster) may hold any for longer.
  engine::RecycledShared<std::vector<engine::vectorizer::Point>, 256> flat_lists;
  std::vector<std::uint64_t> shown_clips;  // clips whose published frame a laser gave
  // The nodes of the output's refilled set of lasers converted afresh.
  engine::NodeRecycler<std::unordered_set<std::uint32_t>> bypass_nodes;

  // Across ticks.
  std::unordered_map<std::uint64_t, Frame> warmed_frames;
  std::set<std::uint64_t> failing_clips;  // failed on their last tick; logged once
  std::map<std::uint32_t, TransitionFallback> transition_fallbacks;
  std::vector<MorphTrackSlot> morph_tracks;
  std::optional<std::pair<std::uint8_t, engine::vectorizer::PointFrame>> test_pattern;  // (pattern, frame)

  LaserEvalStats stats;  // of the last tick
};

}  // namespace quorvexia::runtime::tick_render
