// Frames per clip and per laser: each clip's frame post-processed once, the
// frame every assigned laser shows (transitions included), and the output
// groups' effect chains over them.
#include <algorithm>
#include <sstream>

#include "engine/util/log.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/render/clip_frames.hpp"
#include "runtime/pipeline/render/render_steps.hpp"
#include "runtime/pipeline/render/transitions.hpp"

namespace quorvexia::runtime::tick_render {

namespace {

// Keeps the map's nodes for lasers that still have a frame, so a steady
// tick does not reallocate them.
template <typename Map, typename Keep>
void drop_entries_unless(Map& map, Keep keep) {
  for (auto it = map.begin(); it != map.end();) {
    if (keep(it->first)) {
      ++it;
    } else {
      it = map.erase(it);
    }
  }
}

}  // namespace

void collect_clip_frames(Pipeline& p, RenderState& s) {
  s.shared_clip_frames.clear();
  for (const auto& [id, clip] : p.clip_handlers) {
    if (clip_failed(s, id)) continue;
    if (clip->has_path_frame() && p.sources.warmed_clips.contains(id)) {
      s.warmed_frames.insert_or_assign(id, clip->frame());
    }
    const Frame& frame = clip->frame();
    if (!frame) continue;
    const auto started = std::chrono::steady_clock::now();
    Frame done = postprocess(frame, *clip);
    s.stats.postprocess_time += std::chrono::steady_clock::now() - started;
    if (!clip->is_laser_dependent()) s.shared_clip_frames.emplace_back(id, std::move(done));
  }
  for (auto& lease : p.sources.preview_leases.leases) {
    if (lease.served) continue;
    const auto clip = p.clip_handlers.find(lease.clip_id);
    if (clip != p.clip_handlers.end() && !clip_failed(s, lease.clip_id) && clip->second->has_path_frame()) {
      lease.served = true;
      p.sources.preview_leases.served_clips.push_back(lease.clip_id);
    }
  }
}

void render_laser_frames(Pipeline& p, RenderState& s) {
  s.laser_dependence.clear();
  p.tick.transitioning_lasers.clear();
  auto& frames = p.tick.laser_frames;
  const auto& assignments = p.tick.laser_clip_assignments;
  drop_entries_unless(frames, [&](std::uint32_t laser) { return assignments.contains(laser); });
  for (const auto& [laser, clip] : assignments) {
    Frame frame = clip_frame_for_laser(p, s, laser, clip);
    if (frame) {
      frames.insert_or_assign(laser, std::move(frame));
    } else {
      frames.erase(laser);
    }
  }
  run_transitions(p, s);

  // Frames drawn per laser or blended change from tick to tick whatever the
  // clip's revision: they are converted afresh, never cached.
  auto& bypass = p.output.cache_bypass_lasers();
  s.bypass_nodes.clear(bypass);
  for (const std::uint32_t laser : p.tick.transitioning_lasers) s.bypass_nodes.insert(bypass, laser);
  for (const auto& [laser, clip] : assignments) {
    const auto dependent = std::find_if(s.laser_dependence.begin(), s.laser_dependence.end(),
                                        [&](const auto& entry) { return entry.first == clip; });
    if (dependent != s.laser_dependence.end() && dependent->second) s.bypass_nodes.insert(bypass, laser);
  }
}

void run_group_effects(Pipeline& p, RenderState& s) {
  s.group_fx_results.clear();
  const engine::fx::EvalTime time{0,
                                  s.tick.time,
                                  s.clock_beats,
                                  s.tick.bpm,
                                  s.tick.speed_multiplier,
                                  s.tick.timecode_seconds,
                                  s.tick.timecode_position};
  const ShowControl& show = p.show;
  for (auto& [laser, frame] : p.tick.laser_frames) {
    const auto group_entry = p.tick.laser_groups.find(laser);
    if (group_entry == p.tick.laser_groups.end()) continue;
    const std::uint32_t group = group_entry->second;
    const output_group::OutputGroup* record = p.output_groups->group(group);
    if (record == nullptr || record->effect_chain.effects.empty()) continue;

    const bool fanout = p.output_groups->group_effects_need_laser_fanout(group, show.fx_enable_overrides);
    if (!fanout) {
      const auto done =
          std::find_if(s.group_fx_results.begin(), s.group_fx_results.end(),
                       [&](const RenderState::GroupFx& r) { return r.group == group && r.input == frame; });
      if (done != s.group_fx_results.end()) {
        if (done->result != frame) s.bypass_nodes.insert(p.output.cache_bypass_lasers(), laser);
        frame = done->result;
        continue;
      }
    }
    const auto context = fanout ? compute_laser_context(p, laser) : engine::clip_handler::LaserContext{};
    const auto result =
        p.output_groups->evaluate_effects(group, frame, time, context, show.fx_scalar_overrides,
                                         show.fx_color_overrides, show.fx_enable_overrides, s.controls);
    Frame shown = frame;
    if (!result) {
      std::ostringstream error;
      error << result.error();
      render_log().warn("Output group {} FX evaluation failed for laser {}: {}", group, laser, error.str());
    } else if (*result && *result != frame) {
      shown = **result;
    }
    if (!fanout) s.group_fx_results.push_back(RenderState::GroupFx{group, frame, shown});
    if (shown != frame) s.bypass_nodes.insert(p.output.cache_bypass_lasers(), laser);
    frame = std::move(shown);
  }
}

}  // namespace quorvexia::runtime::tick_render
