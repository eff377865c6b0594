// Timeline playback: driven groups, assignments, automation and clip loops.
#include "runtime/pipeline/tick/timeline_playback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/clip/model/clip.hpp"
#include "engine/clip/param_metadata.hpp"
#include "engine/fx/controls.hpp"
#include "engine/graph/presets/view.hpp"
#include "runtime/control/values.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/clips/clip_runtime.hpp"
#include "runtime/pipeline/handlers/cue_commands.hpp"
#include "runtime/pipeline/handlers/fx_overrides.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/timeline_tempo.hpp"

namespace quorvexia::runtime {

namespace {

const engine::TimelineClip* loopable_clip(const Pipeline& p, std::uint64_t id) {
  for (const auto& c : p.timeline_clips) {
    if (c.id == id && c.duration_frames > 0 && p.output_groups->group(c.output_group_id)) return &c;
  }
  return nullptr;
}

// Puts the playhead on a frame of a clip loop's making: rasterisations in
// flight, tweens and manual previews belong to where it was.
void move_playhead(Pipeline& p, std::uint64_t frame) {
  auto& s = p.show;
  s.timecode.frames = frame;
  s.timecode.subframe = 0.0;
  p.services.output_hooks->invalidate_raster_jobs(p);
  p.output_groups->clear_all_tweens();
  s.timeline_preview_groups.clear();
}

void release_timeline_takeover(Pipeline& p) {
  free_timeline_tempo(p.show);
  release_current_controller_state(p);
  p.output_groups->clear_all_assignments();
}

// The clip the group is assigned, when it is in the project.
const engine::clip::Clip* group_clip(const Pipeline& p, std::uint32_t group_id) {
  const auto assigned = p.output_groups->assignment(group_id);
  return assigned ? p.find_clip(assigned->second) : nullptr;
}

std::uint64_t lane_id_of(const Pipeline& p, const engine::AutomationTarget& target) {
  const auto lane = std::ranges::find(p.automation_lanes, target, &engine::AutomationLane::target);
  return lane == p.automation_lanes.end() ? 0 : lane->id;
}

void add_override(ClipAutomation& a, const engine::clip::MacroTarget& target,
                  const engine::clip::LayerScope& scope, float value) {
  if (const auto* one = std::get_if<engine::clip::LayerScope::Specific>(&scope.scope)) {
    a.layers[one->layer_id][target] = value;
  } else {
    a.all_layers[target] = value;
  }
}

// A clip-parameter or macro lane's value turned into parameter overrides of
// the group's clip; the selected clip's are also shown as active automation.
void add_clip_automation(Pipeline& p, const engine::AutomationTarget& target, float value,
                         std::unordered_map<std::uint64_t, ClipAutomation>& out) {
  const engine::clip::Clip* clip = group_clip(p, target.output_group_id());
  if (!clip) return;
  const bool shown = clip->id == p.show.active_automation.clip_id;
  auto note = [&](const engine::clip::MacroTarget& t, const engine::clip::LayerScope& scope, float v) {
    if (shown) p.show.active_automation.record_override(t, scope, lane_id_of(p, target), v);
    add_override(out[clip->id], t, scope, v);
  };
  if (const auto* param = std::get_if<engine::AutomationTarget::OutputGroupClipParam>(&target.target)) {
    const auto owner = engine::graph::macro_owner_from(param->target.owner, clip->modulation);
    if (!owner) return;
    const auto meta = engine::clip::metadata(param->target.param);
    note(engine::clip::MacroTarget::param(*owner, param->target.param), engine::clip::LayerScope::all(),
         meta.min + value * (meta.max - meta.min));
  } else if (const auto* macro = std::get_if<engine::AutomationTarget::OutputGroupMacro>(&target.target)) {
    if (macro->link_index >= engine::kMacroLinkCount) return;
    for (const auto& o : resolve_macro_to_overrides(*clip, macro->link_index, value))
      note(o.target, o.scope, o.value);
  }
}

// The current value of a lane's target, normalised as a scalar lane holds
// it; none when it cannot be read.
std::optional<float> current_scalar(const Pipeline& p, const engine::AutomationTarget& target) {
  if (const auto* param = std::get_if<engine::AutomationTarget::OutputGroupClipParam>(&target.target)) {
    const engine::clip::Clip* clip = group_clip(p, param->output_group_id);
    if (!clip || clip->layers.empty()) return std::nullopt;
    return get_clip_layer_value(*clip, clip->layers.front().id, param->target);
  }
  if (const auto* macro = std::get_if<engine::AutomationTarget::OutputGroupMacro>(&target.target)) {
    const engine::clip::Clip* clip = group_clip(p, macro->output_group_id);
    if (!clip || macro->link_index >= engine::kMacroLinkCount) return std::nullopt;
    return clip->macros.links[macro->link_index].value;
  }
  if (const auto* fx = std::get_if<engine::AutomationTarget::OutputGroupFxControl>(&target.target)) {
    const auto* group = p.output_groups->group(fx->output_group_id);
    const auto* effect = group ? group->effect_chain.find(fx->effect_id) : nullptr;
    const auto* control = effect ? effect->control(fx->control_key) : nullptr;
    if (!control) return std::nullopt;
    const auto value = engine::fx::control_value(*effect, fx->control_key);
    if (!value) return std::nullopt;
    if (const auto* scalar = control->kind.get_if<engine::fx::ScalarControl>()) {
      const float span = scalar->max - scalar->min;
      return span == 0.0f ? 0.0f : std::clamp((*value - scalar->min) / span, 0.0f, 1.0f);
    }
    if (control->kind.get_if<engine::fx::SwitchControl>()) return *value;
    return std::nullopt;
  }
  if (const auto* op = std::get_if<engine::AutomationTarget::OutputGroupOpacity>(&target.target)) {
    const auto* group = p.output_groups->group(op->output_group_id);
    return group ? std::optional(group->opacity) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<engine::AutomationColor> current_color(const Pipeline& p,
                                                     const engine::AutomationTarget& target) {
  const auto* fx = std::get_if<engine::AutomationTarget::OutputGroupFxControl>(&target.target);
  if (!fx) return std::nullopt;
  const auto* group = p.output_groups->group(fx->output_group_id);
  const auto* effect = group ? group->effect_chain.find(fx->effect_id) : nullptr;
  if (!effect) return std::nullopt;
  return engine::fx::control_color(*effect, fx->control_key);
}

}  // namespace

std::vector<std::uint32_t> timeline_driven_groups(const Pipeline& p) {
  std::vector<std::uint32_t> ids;
  for (const auto& g : p.output_groups->group_list()) {
    if (!p.show.timeline_preview_groups.contains(g.id)) ids.push_back(g.id);
  }
  return ids;
}

void apply_timeline(Pipeline& p) {
  const auto groups = timeline_driven_groups(p);
  apply_timeline_assignments(p, groups);
  apply_timeline_automation(p, groups);
}

void apply_timeline_assignments(Pipeline& p, const std::vector<std::uint32_t>& groups) {
  auto* manager = p.show.timeline_manager.get();
  if (!manager) return;
  for (const auto& a : manager->tick(p, p.show.timecode.frames, groups)) {
    p.output_groups->set_group_clip_with_timeline_opacity(a.output_group_id, a.clip_id, a.opacity);
    p.output_groups->set_timeline_transition(a.output_group_id, a.transition);
  }
}

void apply_timeline_automation(Pipeline& p, const std::vector<std::uint32_t>& groups) {
  auto* manager = p.show.timeline_manager.get();
  if (!manager) return;
  auto& s = p.show;
  const std::uint64_t position = s.timecode.frames;
  std::set<FxKey> scalar_keys;
  std::set<FxKey> color_keys;
  std::map<std::uint32_t, float> opacity;
  std::unordered_map<std::uint64_t, ClipAutomation> clip_overrides;
  s.active_automation.reset(p.selected_clip_id(), s.timecode.playing());
  for (const auto& [target, value] : manager->interpolate_automation(p, position, groups)) {
    if (const auto* fx = std::get_if<engine::AutomationTarget::OutputGroupFxControl>(&target.target)) {
      if (auto r = resolve_fx_scalar_override(*p.output_groups, fx->output_group_id, fx->effect_id,
                                              fx->control_key, value)) {
        s.fx_scalar_overrides[r->first] = r->second;
        scalar_keys.insert(std::move(r->first));
      }
    } else if (const auto* op = std::get_if<engine::AutomationTarget::OutputGroupOpacity>(&target.target)) {
      opacity[op->output_group_id] = std::clamp(value, 0.0f, 1.0f);
    } else {
      add_clip_automation(p, target, value, clip_overrides);
    }
  }
  for (const auto& [target, color] : manager->interpolate_automation_colors(p, position, groups)) {
    if (const auto* fx = std::get_if<engine::AutomationTarget::OutputGroupFxControl>(&target.target)) {
      if (auto r = resolve_fx_color_override(*p.output_groups, fx->output_group_id, fx->effect_id,
                                             fx->control_key, color)) {
        s.fx_color_overrides[r->first] = r->second;
        color_keys.insert(std::move(r->first));
      }
    }
  }
  for (const auto& key : s.timeline_scalar_keys) {
    if (!scalar_keys.contains(key)) s.fx_scalar_overrides.erase(key);
  }
  for (const auto& key : s.timeline_color_keys) {
    if (!color_keys.contains(key)) s.fx_color_overrides.erase(key);
  }
  for (auto group : s.timeline_opacity_groups) {
    if (!opacity.contains(group)) s.group_opacity_overrides.erase(group);
  }
  s.timeline_opacity_groups.clear();
  for (const auto& [group, value] : opacity) {
    s.group_opacity_overrides[group] = value;
    s.timeline_opacity_groups.insert(group);
  }
  s.timeline_scalar_keys = std::move(scalar_keys);
  s.timeline_color_keys = std::move(color_keys);

  // A clip fading out of a transition keeps the overrides it had, so it
  // leaves the stage unchanged.
  std::set<std::uint64_t> outgoing;
  for (const auto& g : p.output_groups->group_list()) {
    if (const auto t = p.output_groups->group_transition(g.id)) outgoing.insert(t->from_clip);
  }
  for (auto& [clip_id, handler] : p.clip_handlers) {
    if (const auto it = clip_overrides.find(clip_id); it != clip_overrides.end()) {
      handler->set_automation_overrides(it->second);
    } else if (!outgoing.contains(clip_id)) {
      handler->clear_automation_overrides();
    }
  }
}

void claim_timeline(Pipeline& p) {
  auto& s = p.show;
  if (s.active_controller == ActiveController::Timeline) return;
  release_timeline_takeover(p);
  s.active_controller = ActiveController::Timeline;
}

void start_clip_loop(Pipeline& p, std::uint64_t timeline_clip_id) {
  auto& s = p.show;
  if (s.timecode.source != engine::TimecodeSource::Internal) return;
  const auto* clip = loopable_clip(p, timeline_clip_id);
  if (!clip) return;
  ClipLoop loop;
  if (s.clip_loop) {
    loop = *s.clip_loop;
  } else if (s.active_controller == ActiveController::Timeline) {
    loop.origin = ClipLoop::Origin::FromTimeline;
    loop.return_position = s.timecode.frames;
  } else {
    loop.origin = ClipLoop::Origin::FromOtherController;
    loop.return_position = 0;
  }
  const std::uint64_t start = clip->start_frame;
  const std::uint64_t end = start + clip->duration_frames;
  if (s.active_controller != ActiveController::Timeline) {
    claim_timeline(p);
    if (!s.timecode.playing()) s.timecode.state = sync::TransportState::Playing;
  }
  loop.timeline_clip_id = timeline_clip_id;
  s.clip_loop = loop;
  s.timecode.loop_range = {{start, end}};
  move_playhead(p, start);
  if (!s.timecode.playing()) {
    s.timecode.state = sync::TransportState::Playing;
    s.timecode.subframe = 0.0;
  }
}

bool clip_loop_runs(const Pipeline& p) {
  return p.show.clip_loop && loopable_clip(p, p.show.clip_loop->timeline_clip_id);
}

void end_clip_loop(Pipeline& p) {
  auto& s = p.show;
  auto loop = std::exchange(s.clip_loop, std::nullopt);
  if (!loop) return;
  s.timecode.loop_range.reset();
  if (loop->origin == ClipLoop::Origin::FromOtherController) {
    if (s.active_controller != ActiveController::None) {
      release_timeline_takeover(p);
      s.active_controller = ActiveController::None;
    }
    p.output_groups->clear_all_tweens();
    return;
  }
  s.timecode.state = sync::TransportState::Stopped;
  move_playhead(p, loop->return_position);
}

void end_clip_loop_unprompted(Pipeline& p, bool stop) {
  auto& s = p.show;
  if (!s.clip_loop) return;
  if (s.clip_loop->origin == ClipLoop::Origin::FromOtherController) {
    end_clip_loop(p);
  } else {
    s.clip_loop.reset();
    s.timecode.loop_range.reset();
    if (stop) s.timecode.state = sync::TransportState::Stopped;
  }
  s.surfaces->send_timecode_feedback();
}

void keep_clip_loop(Pipeline& p) {
  auto& s = p.show;
  if (!s.clip_loop) return;
  if (s.timecode.source != engine::TimecodeSource::Internal) {
    end_clip_loop_unprompted(p, false);
    return;
  }
  const auto* clip = loopable_clip(p, s.clip_loop->timeline_clip_id);
  if (!clip) {
    end_clip_loop_unprompted(p, true);
    return;
  }
  const std::uint64_t start = clip->start_frame;
  const std::uint64_t end = start + clip->duration_frames;
  s.timecode.loop_range = {{start, end}};
  if (s.timecode.frames >= start && s.timecode.frames < end) return;
  move_playhead(p, start);
}

void drop_clip_loop_outside_region(Pipeline& p) {
  auto& s = p.show;
  if (!s.clip_loop) return;
  const auto* clip = loopable_clip(p, s.clip_loop->timeline_clip_id);
  if (!clip) return;
  const std::uint64_t position = s.timecode.frames;
  if (position >= clip->start_frame && position < clip->start_frame + clip->duration_frames) return;
  s.clip_loop.reset();
  s.timecode.loop_range.reset();
  s.surfaces->send_timecode_feedback();
}

void keyframe_all_lanes(Pipeline& p, std::uint64_t frame, bool only_changed) {
  auto* manager = p.show.timeline_manager.get();
  if (!manager) return;
  // Copied: keying may add lanes or keyframes to the list being walked.
  const auto lanes = p.automation_lanes;
  for (const auto& lane : lanes) {
    if (engine::is_color_lane(lane)) {
      const auto color = current_color(p, lane.target);
      if (!color) continue;
      if (only_changed) {
        if (auto old = engine::interpolate_color(lane, frame)) {
          bool same = true;
          for (int i = 0; i < 3; ++i) same = same && std::fabs((*old)[i] - (*color)[i]) < 0.0001f;
          if (same) continue;
        }
      }
      manager->upsert_color_keyframe(p, lane.target, frame, *color, engine::CurveType::Linear);
      continue;
    }
    const auto value = current_scalar(p, lane.target);
    if (!value) continue;
    if (only_changed) {
      if (auto old = engine::interpolate(lane, frame); old && std::fabs(*old - *value) < 0.0001f) continue;
    }
    manager->upsert_keyframe(p, lane.target, frame, *value, engine::CurveType::Linear);
  }
}

}  // namespace quorvexia::runtime
