// The cue commands and the show thread's side of cue playback.
#include "runtime/pipeline/handlers/cue_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/util/log.hpp"
#include "runtime/cue/cue_manager.hpp"
#include "runtime/cue/patch.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/handlers/fx_overrides.hpp"
#include "runtime/pipeline/pipeline.hpp"
#include "runtime/pipeline/tick/show_tempo.hpp"
#include "runtime/pipeline/tick/timeline_tempo.hpp"

namespace quorvexia::runtime {

namespace {

const engine::log::Logger& cue_log() {
  static const auto& logger = engine::log::get("quorvexia_runtime::pipeline::handlers::cue");
  return logger;
}

std::string optional_text(const std::optional<std::uint64_t>& v) {
  return v ? fmt::format("Some({})", *v) : std::string("None");
}

// Seconds to show ticks: negative is none, too long the longest.
std::uint64_t fade_frames(float seconds, float fps) {
  const double frames = std::round(static_cast<double>(std::max(seconds, 0.0f)) * fps);
  if (!(frames > 0.0)) return 0;
  if (frames >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(frames);
}

std::uint8_t cc_value(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::round(v * 127.0f), 0.0f, 127.0f));
}

std::size_t active_cue_count(const Pipeline& p) {
  const auto* list = p.cues.active_list();
  return list ? list->items.size() : 0;
}

bool active_list_loops(const Pipeline& p) {
  const auto* list = p.cues.active_list();
  return list && list->loop_enabled;
}

// The cue that Next and Previous move from: the pending one, else the
// current one.
std::optional<std::size_t> reference_cue(const CueManager& m) {
  if (auto pending = m.pending()) return pending;
  return m.current();
}

void clear_cue_overrides(ShowControl& s) {
  for (const auto& key : s.cue_scalar_keys) s.fx_scalar_overrides.erase(key);
  for (const auto& key : s.cue_color_keys) s.fx_color_overrides.erase(key);
  s.fx_enable_overrides.clear();
  for (auto group : s.cue_opacity_groups) s.group_opacity_overrides.erase(group);
  s.cue_scalar_keys.clear();
  s.cue_color_keys.clear();
  s.cue_opacity_groups.clear();
}

// Stores the current show tempo in the cue engine and returns it.
float prepare_activation(Pipeline& p) {
  const float bpm = effective_bpm(p);
  p.show.cue_manager->set_bpm(bpm);
  return bpm;
}

void activate(Pipeline& p, std::size_t index, float bpm) {
  p.show.cue_manager->activate_internal(p.cues, index, bpm);
  p.show.cue_manager->set_playback(CuePlayback::Playing);
}

void stop_all(Pipeline& p) {
  cue_log().info("Cue stop");
  auto& s = p.show;
  if (s.active_controller != ActiveController::None) {
    free_timeline_tempo(s);
    release_current_controller_state(p);
    p.output_groups->clear_all_assignments();
    s.active_controller = ActiveController::None;
  }
  p.output_groups->clear_tweens_by_source(output_group::FadeSource::Cue);
  send_cue_feedback(p);
}

void select_list(Pipeline& p, std::optional<std::uint64_t> id, bool hard_cut) {
  auto& m = *p.show.cue_manager;
  if (hard_cut) {
    cue_log().info("Selecting cue list {} via DMX hard cut", optional_text(id));
  } else {
    cue_log().info("Selecting cue list {}", optional_text(id));
  }
  const float bpm = effective_bpm(p);
  const bool changed = hard_cut ? m.set_active_list_hard_cut(p.cues, id) : m.set_active_list(p.cues, id, bpm);
  if (!changed) return;
  if (p.show.active_controller != ActiveController::None) {
    release_current_controller_state(p);
    p.show.active_controller = ActiveController::None;
  }
  p.marks.cues = true;
  apply_cue_assignments(p);
  send_cue_feedback(p);
  send_cue_loop_feedback(p);
}

void add_list(Pipeline& p, std::uint64_t token, std::string_view name, const CueListPatch* patch) {
  auto id = p.cues.add_list(name);
  if (!id) {
    cue_log().warn("Cue list not added: {}", engine::message(id.error()));
    return;
  }
  if (patch) p.show.cue_manager->patch_list(p.cues, *id, *patch);
  record_cue_creation(p, token, *id);
  p.marks.cues = true;
}

// Appends a cue to the list; none when the list is unknown or full.
std::optional<std::uint64_t> append_cue(Pipeline& p, std::uint64_t list_id) {
  auto* list = p.cues.list(list_id);
  if (!list) return std::nullopt;
  auto id = list->add_cue();
  if (!id) {
    cue_log().warn("Cue not added: {}", engine::message(id.error()));
    return std::nullopt;
  }
  return *id;
}

struct CueCommandVisitor {
  Pipeline& p;
  CueManager& m;

  void operator()(CueCommand::Play& c) {
    cue_log().info("Cue play from {}", c.from ? fmt::format("Some({})", *c.from) : std::string("None"));
    set_active_controller(p, ActiveController::Cues);
    const float bpm = prepare_activation(p);
    const std::size_t count = active_cue_count(p);
    if (count > 0) {
      const std::size_t target = c.from.value_or(m.current().value_or(0));
      if (target < count) {
        if (m.playback() == CuePlayback::Paused && m.current() == target) {
          m.set_playback(CuePlayback::Playing);
        } else {
          activate(p, target, bpm);
        }
      }
    }
    apply_cue_assignments(p);
    send_cue_feedback(p);
  }
  void operator()(CueCommand::Pause&) {
    cue_log().info("Cue pause");
    if (m.playback() == CuePlayback::Playing) m.set_playback(CuePlayback::Paused);
    send_cue_feedback(p);
  }
  void operator()(CueCommand::Stop&) { stop_all(p); }
  void operator()(CueCommand::Next&) {
    const std::size_t count = active_cue_count(p);
    if (count == 0) return;
    const CuePlayback before = m.playback();
    set_active_controller(p, ActiveController::Cues);
    const float bpm = prepare_activation(p);
    const auto reference = reference_cue(m);
    if (!reference) {
      activate(p, 0, bpm);
    } else if (*reference + 1 < count) {
      activate(p, *reference + 1, bpm);
    } else if (active_list_loops(p)) {
      activate(p, 0, bpm);
    } else {
      m.stop(p.cues);
    }
    if (before != CuePlayback::Stopped && m.playback() == CuePlayback::Stopped) {
      stop_all(p);
    } else {
      apply_cue_assignments(p);
    }
  }
  void operator()(CueCommand::Previous&) {
    const std::size_t count = active_cue_count(p);
    if (count == 0) return;
    set_active_controller(p, ActiveController::Cues);
    const float bpm = prepare_activation(p);
    const auto reference = reference_cue(m);
    std::size_t target = 0;
    if (reference && *reference > 0) {
      target = std::min(*reference, count) - 1;
    } else if (reference && active_list_loops(p)) {
      target = count - 1;
    }
    activate(p, target, bpm);
    apply_cue_assignments(p);
  }
  void operator()(CueCommand::GoTo& c) {
    cue_log().info("Cue activate index {}", c.index);
    set_active_controller(p, ActiveController::Cues);
    const float bpm = prepare_activation(p);
    if (c.index < active_cue_count(p)) activate(p, c.index, bpm);
    apply_cue_assignments(p);
  }
  void operator()(CueCommand::SelectList& c) { select_list(p, c.list_id, false); }
  void operator()(CueCommand::SelectListHardCut& c) { select_list(p, c.list_id, true); }
  void operator()(CueCommand::ReplaceState& c) {
    if (!c.state) return;
    m.set_state_preserve_runtime(p.cues, std::move(*c.state));
    prune_dangling_cue_clips(p);
    p.marks.cues = true;
    apply_cue_assignments(p);
  }
  void operator()(CueCommand::AddList& c) { add_list(p, c.token, c.name, nullptr); }
  void operator()(CueCommand::AddItem& c) {
    const auto id = append_cue(p, c.list_id);
    if (!id) return;
    CueItemSettings settings = c.settings;
    settings.position.reset();
    m.update_item_in_list(p.cues, c.list_id, *id, settings);
    record_cue_creation(p, c.token, *id);
    p.marks.cues = true;
  }
  void operator()(CueCommand::UpdateListSettings& c) {
    m.update_list_settings(p.cues, c.list_id, c.name, c.loop_enabled, c.default_duration, c.default_fade_in,
                           c.default_fade_out);
    p.marks.cues = true;
  }
  void operator()(CueCommand::UpdateItem& c) {
    m.update_item_in_list(p.cues, c.list_id, c.item_id, c.settings);
    p.marks.cues = true;
  }
  void operator()(CueCommand::CreateList& c) {
    const CueListPatch empty;
    const CueListPatch& patch = c.patch ? *c.patch : empty;
    add_list(p, c.token, patch.name ? std::string_view(*patch.name) : std::string_view("List"), &patch);
  }
  void operator()(CueCommand::CreateItem& c) {
    const auto id = append_cue(p, c.list_id);
    if (!id) return;
    if (c.patch) m.patch_item(p.cues, c.list_id, *id, *c.patch);
    record_cue_creation(p, c.token, *id);
    p.marks.cues = true;
  }
  void operator()(CueCommand::PatchList& c) {
    if (c.patch) m.patch_list(p.cues, c.list_id, *c.patch);
    p.marks.cues = true;
  }
  void operator()(CueCommand::PatchItem& c) {
    if (c.patch) m.patch_item(p.cues, c.list_id, c.item_id, *c.patch);
    p.marks.cues = true;
  }
  void operator()(CueCommand::RemoveItem& c) {
    m.remove_item_from_list(p.cues, c.list_id, c.item_id);
    p.marks.cues = true;
  }
};

}  // namespace

bool cue_command_edits_document(const CueCommand& command) {
  const auto i = command.index();
  return i == cue_command_index::kSelectList || i >= cue_command_index::kReplaceState;
}

void apply_cue_command(Pipeline& p, CueCommand command) {
  if (!p.show.cue_manager) {
    cue_log().warn("No cue engine; cue command {} ignored", command.index());
    return;
  }
  std::visit(CueCommandVisitor{p, *p.show.cue_manager}, command.value);
}

void record_cue_creation(Pipeline& p, std::uint64_t token, std::uint64_t id) {
  if (token == 0) return;
  auto next = std::make_shared<CueCreations>();
  const auto& old = *p.show.cue_creations;
  const std::size_t skip = old.size() >= kCueCreationsKept ? old.size() - kCueCreationsKept + 1 : 0;
  next->reserve(std::min(old.size() + 1, kCueCreationsKept));
  next->assign(old.begin() + static_cast<std::ptrdiff_t>(skip), old.end());
  next->emplace_back(token, id);
  p.show.cue_creations = std::move(next);
}

void apply_cue_assignments(Pipeline& p) {
  auto updates = p.show.cue_manager ? p.show.cue_manager->take_group_updates() : std::nullopt;
  if (updates) {
    const auto fps = static_cast<float>(p.frame_rate);
    for (const auto& u : *updates) {
      const std::uint64_t fade_in = fade_frames(u.fade_in, fps);
      const std::uint64_t fade_out = fade_frames(u.fade_out, fps);
      const engine::BlendMode* blend = u.transition ? u.transition->blend_mode() : nullptr;
      if (!u.clear && blend && u.clip_id &&
          p.output_groups->start_clip_transition(u.output_group_id, *u.clip_id, fade_in, *blend,
                                                output_group::FadeSource::Cue)) {
        continue;
      }
      const auto clip = u.clear ? std::nullopt : u.clip_id;
      p.output_groups->set_group_clip_with_fade_source(u.output_group_id, clip, fade_in, fade_out,
                                                      output_group::FadeSource::Cue);
    }
  }
  apply_cue_fx_overrides(p);
}

void tick_cue_playback(Pipeline& p, float dt_seconds, float bpm) {
  CueManager* m = p.show.cue_manager.get();
  if (!m || p.show.active_controller != ActiveController::Cues) return;
  const CuePlayback before = m->playback();
  m->tick(p.cues, dt_seconds, bpm);
  if (before != CuePlayback::Stopped && m->playback() == CuePlayback::Stopped) {
    stop_all(p);
  } else {
    apply_cue_assignments(p);
  }
}

void apply_cue_fx_overrides(Pipeline& p) {
  auto overrides = p.show.cue_manager ? p.show.cue_manager->take_overrides() : std::nullopt;
  if (!overrides) return;
  auto& s = p.show;
  clear_cue_overrides(s);
  for (const auto& o : *overrides) {
    if (const auto* fx = std::get_if<engine::AutomationTarget::OutputGroupFxControl>(&o.target.target)) {
      if (o.color) {
        if (auto r = resolve_fx_color_override(*p.output_groups, fx->output_group_id, fx->effect_id,
                                               fx->control_key, *o.color)) {
          s.fx_color_overrides[r->first] = r->second;
          s.cue_color_keys.insert(std::move(r->first));
        }
      } else if (fx->control_key == engine::fx::kEnabledKey) {
        const auto* group = p.output_groups->group(fx->output_group_id);
        if (group && group->effect_chain.find(fx->effect_id)) {
          s.fx_enable_overrides[{fx->output_group_id, fx->effect_id}] = o.value >= 0.5f;
        }
      } else if (auto r = resolve_fx_scalar_override(*p.output_groups, fx->output_group_id, fx->effect_id,
                                                     fx->control_key, o.value)) {
        s.fx_scalar_overrides[r->first] = r->second;
        s.cue_scalar_keys.insert(std::move(r->first));
      }
    } else if (const auto* op = std::get_if<engine::AutomationTarget::OutputGroupOpacity>(&o.target.target)) {
      if (p.output_groups->group(op->output_group_id)) {
        s.group_opacity_overrides[op->output_group_id] = std::clamp(o.value, 0.0f, 1.0f);
        s.cue_opacity_groups.insert(op->output_group_id);
      }
    } else {
      cue_log().warn("cue override targets an unsupported parameter, skipping: group {} target {}",
                     o.target.output_group_id(), o.target.target.index());
    }
  }
}

void set_active_controller(Pipeline& p, ActiveController controller) {
  auto& s = p.show;
  if (s.active_controller == controller) return;
  if (controller == ActiveController::Cues && s.tempo_override && s.tempo_override->started) {
    const auto& o = *s.tempo_override;
    s.bpm_state.seed(static_cast<float>(o.bpm), o.beat_at(p.clock().now()));
    s.last_timeline_tempo = o;
  }
  if (controller == ActiveController::Cues) {
    keep_timeline_tempo(s);
  } else {
    free_timeline_tempo(s);
  }
  release_current_controller_state(p);
  p.output_groups->clear_all_assignments();
  s.active_controller = controller;
  if (controller == ActiveController::Timeline && !s.timecode.playing()) {
    s.timecode.state = sync::TransportState::Playing;
    s.timecode.subframe = 0.0;
  }
}

void prune_dangling_cue_clips(Pipeline& p) {
  if (p.clips.empty()) return;
  std::vector<std::uint64_t> deck;
  deck.reserve(p.clips.size());
  for (const auto& clip : p.clips) deck.push_back(clip.id);
  std::sort(deck.begin(), deck.end());
  std::vector<std::uint64_t> removed;
  for (auto& list : p.cues.lists) {
    for (auto& cue : list.items) {
      std::erase_if(cue.group_assignments, [&](const engine::CueGroupAssignment& a) {
        if (a.clear || !a.clip_id || std::binary_search(deck.begin(), deck.end(), *a.clip_id)) return false;
        removed.push_back(*a.clip_id);
        return true;
      });
    }
  }
  if (!removed.empty()) {
    cue_log().warn("Pruned {} cue clip assignment(s) referencing clips no longer in the deck: {}",
                   removed.size(), removed);
  }
}

void release_current_controller_state(Pipeline& p) {
  auto& s = p.show;
  switch (s.active_controller) {
    case ActiveController::None:
      return;
    case ActiveController::Cues:
      if (s.cue_manager) s.cue_manager->stop(p.cues);
      clear_cue_overrides(s);
      return;
    case ActiveController::Timeline:
      if (s.clip_loop) {
        s.clip_loop.reset();
        s.timecode.loop_range.reset();
        s.surfaces->send_timecode_feedback();
      }
      s.timeline_preview_groups.clear();
      s.timecode.state = sync::TransportState::Stopped;
      s.timeline_driven_clips.clear();
      s.active_automation.reset(std::nullopt, false);
      s.fx_scalar_overrides.clear();
      s.group_opacity_overrides.clear();
      s.timeline_scalar_keys.clear();
      s.timeline_color_keys.clear();
      s.timeline_opacity_groups.clear();
      return;
  }
}

void send_cue_feedback(Pipeline& p) {
  auto& surfaces = *p.show.surfaces;
  const CuePlayback playback = p.show.cue_manager ? p.show.cue_manager->playback() : CuePlayback::Stopped;
  surfaces.send_osc_cue_feedback(playback);
  for (const auto& m : surfaces.midi_feedback_mappings()) {
    if (m.note || m.relative) continue;
    float v = 0.0f;
    if (m.control == FeedbackControl::CuePlayPause) {
      v = playback == CuePlayback::Playing ? 1.0f : 0.0f;
    } else if (m.control == FeedbackControl::CueStop) {
      v = playback == CuePlayback::Stopped ? 1.0f : 0.0f;
    } else {
      continue;
    }
    surfaces.send_cc(m.port, m.channel.value_or(0), m.number, cc_value(v));
  }
}

void send_cue_loop_feedback(Pipeline& p) {
  auto& surfaces = *p.show.surfaces;
  const bool loop = active_list_loops(p);
  surfaces.send_osc_cue_loop_feedback(loop);
  for (const auto& m : surfaces.midi_feedback_mappings()) {
    if (m.note || m.relative || m.control != FeedbackControl::CueLoop) continue;
    surfaces.send_cc(m.port, m.channel.value_or(0), m.number, loop ? 127 : 0);
  }
}

}  // namespace quorvexia::runtime
