// Fakes of the cue engine and of the controllers for the cue, timeline and
// control command tests: the cue engine keeps a plain playback position and
// queues each activated cue's groups and overrides; the controllers record
// what was sent to them.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "runtime/cue/patch.hpp"
#include "runtime/pipeline/command/cue_command.hpp"
#include "runtime/pipeline/tick/control_surfaces.hpp"

namespace quorvexia::runtime::testing {

class FakeCueManager final : public CueManager {
 public:
  std::vector<std::string> calls;
  CuePlayback state = CuePlayback::Stopped;
  std::optional<std::size_t> current_index;
  std::optional<std::size_t> pending_index;
  float tempo = 0.0f;
  std::optional<std::vector<CueGroupUpdate>> updates;
  std::optional<std::vector<engine::CueOverride>> overrides;

  CuePlayback playback() const override { return state; }
  void set_playback(CuePlayback p) override { state = p; }
  std::optional<std::size_t> current() const override { return current_index; }
  void set_current(std::optional<std::size_t> i) override { current_index = i; }
  std::optional<std::size_t> pending() const override { return pending_index; }
  void set_pending(std::optional<std::size_t> i) override { pending_index = i; }
  void set_bpm(float bpm) override { tempo = bpm; }
  void activate_internal(engine::CueState& cues, std::size_t index, float) override {
    calls.push_back(fmt::format("activate {}", index));
    current_index = index;
    pending_index.reset();
    const auto* list = cues.active_list();
    if (!list || index >= list->items.size()) return;
    const auto& cue = list->items[index];
    if (!updates) updates.emplace();
    for (const auto& a : cue.group_assignments) {
      updates->push_back(
          {a.clip_id, a.output_group_id, cue.fade_in.value_or(list->default_fade_in.value_or(0.0f)),
           cue.fade_out.value_or(list->default_fade_out.value_or(0.0f)), a.clear, cue.transition});
    }
    overrides = cue.overrides;
  }
  void stop(engine::CueState&) override {
    calls.push_back("stop");
    state = CuePlayback::Stopped;
    current_index.reset();
    pending_index.reset();
  }
  // Each tick's (seconds, tempo); `on_tick` scripts what the tick does.
  void tick(engine::CueState&, float dt, float bpm) override {
    ticks.emplace_back(dt, bpm);
    if (on_tick) on_tick(*this);
  }
  std::vector<std::pair<float, float>> ticks;
  std::function<void(FakeCueManager&)> on_tick;
  bool set_active_list(engine::CueState& cues, std::optional<std::uint64_t> id, float) override {
    if (cues.active == id) return false;
    cues.set_active(id);
    stop(cues);
    return true;
  }
  bool set_active_list_hard_cut(engine::CueState& cues, std::optional<std::uint64_t> id) override {
    return set_active_list(cues, id, 0.0f);
  }
  // Keeps the current cue, found again by its id, while the active list
  // survives; anything else stops.
  void set_state_preserve_runtime(engine::CueState& cues, engine::CueState replacement) override {
    calls.push_back("preserve");
    std::optional<std::uint64_t> current_id;
    const auto* old_list = cues.active_list();
    if (state != CuePlayback::Stopped && current_index && old_list && cues.active == replacement.active &&
        *current_index < old_list->items.size()) {
      current_id = old_list->items[*current_index].id;
    }
    cues = std::move(replacement);
    if (const auto* list = cues.active_list(); list && current_id) {
      for (std::size_t j = 0; j < list->items.size(); ++j) {
        if (list->items[j].id != *current_id) continue;
        current_index = j;
        reassert_current_assignments(cues);
        return;
      }
    }
    state = CuePlayback::Stopped;
    current_index.reset();
    pending_index.reset();
  }
  void reassert_current_assignments(const engine::CueState& cues) override {
    const auto* list = cues.active_list();
    if (!current_index || !list || *current_index >= list->items.size()) return;
    calls.push_back(fmt::format("reassert {}", *current_index));
    updates.emplace();
    for (const auto& a : list->items[*current_index].group_assignments) {
      updates->push_back({a.clip_id, a.output_group_id, 0.0f, 0.0f, a.clear, engine::ClipTransition::fade()});
    }
  }
  std::optional<std::vector<CueGroupUpdate>> take_group_updates() override {
    return std::exchange(updates, {});
  }
  std::optional<std::vector<engine::CueOverride>> take_overrides() override {
    return std::exchange(overrides, {});
  }
  void update_list_settings(engine::CueState& cues, std::uint64_t list_id,
                            const std::optional<std::string>& name, std::optional<bool> loop,
                            std::optional<float>, std::optional<float>, std::optional<float>) override {
    if (auto* list = cues.list(list_id)) {
      if (name) list->name = *name;
      if (loop) list->loop_enabled = *loop;
    }
  }
  void update_item_in_list(engine::CueState& cues, std::uint64_t list_id, std::uint64_t item_id,
                           const CueItemSettings& s) override {
    calls.push_back(fmt::format("update {} {}", list_id, item_id));
    if (auto* list = cues.list(list_id)) {
      for (auto& cue : list->items) {
        if (cue.id != item_id) continue;
        if (s.duration) cue.duration = s.duration;
        if (s.hold) cue.hold = *s.hold;
      }
    }
  }
  void patch_list(engine::CueState& cues, std::uint64_t list_id, const CueListPatch& patch) override {
    if (auto* list = cues.list(list_id); list && patch.loop_enabled) list->loop_enabled = *patch.loop_enabled;
  }
  void patch_item(engine::CueState&, std::uint64_t list_id, std::uint64_t item_id,
                  const CueItemPatch&) override {
    calls.push_back(fmt::format("patch {} {}", list_id, item_id));
  }
  void remove_item_from_list(engine::CueState& cues, std::uint64_t list_id, std::uint64_t item_id) override {
    if (auto* list = cues.list(list_id))
      std::erase_if(list->items, [&](const auto& c) { return c.id == item_id; });
  }
  void add_cue(engine::CueState& cues) override {
    if (!cues.active_list()) cues.set_active(*cues.add_list("List 1"));
    (void)cues.active_list()->add_cue();
  }
  void reorder_cue(engine::CueState& cues, std::size_t from, std::size_t to) override {
    if (auto* list = cues.active_list()) list->reorder_cue(from, to);
  }
  void set_output_group_clip(engine::CueState& cues, std::size_t index, std::uint32_t group,
                             std::optional<std::uint64_t> clip) override {
    if (auto* list = cues.active_list()) list->set_output_group_clip(index, group, clip);
  }
  void set_output_group_clear(engine::CueState& cues, std::size_t index, std::uint32_t group,
                              bool clear) override {
    if (auto* list = cues.active_list()) list->set_output_group_clear(index, group, clear);
  }
  void set_cue_override(engine::CueState& cues, std::size_t index, const engine::AutomationTarget& target,
                        float value) override {
    if (auto* list = cues.active_list()) list->set_cue_override(index, target, value);
    refresh_overrides_if_applied(cues, index);
  }
  void set_cue_override_color(engine::CueState& cues, std::size_t index,
                              const engine::AutomationTarget& target,
                              const engine::CueColor& color) override {
    if (auto* list = cues.active_list()) list->set_cue_override_color(index, target, color);
    refresh_overrides_if_applied(cues, index);
  }
  void refresh_overrides_if_applied(engine::CueState& cues, std::size_t index) override {
    const auto* list = cues.active_list();
    if (list && current_index == index && index < list->items.size())
      overrides = list->items[index].overrides;
  }
  void toggle_loop(engine::CueState& cues) override {
    if (!cues.active_list()) cues.set_active(*cues.add_list("List 1"));
    cues.active_list()->loop_enabled = !cues.active_list()->loop_enabled;
  }
  void set_duration_mode(engine::CueState&, engine::CueDurationMode, float bpm) override {
    calls.push_back(fmt::format("duration mode at {}", bpm));
  }
  void remove_list(engine::CueState& cues, std::uint64_t list_id, float) override {
    cues.remove_list(list_id);
  }
};

class FakeSurfaces final : public ControlSurfaces {
 public:
  std::vector<std::string> sent;
  std::vector<MidiFeedbackMapping> mappings;
  std::vector<std::string> connect_on_enable;

  void send_osc_cue_feedback(CuePlayback p) override {
    sent.push_back(fmt::format("osc cue {}", static_cast<int>(p)));
  }
  void send_osc_cue_loop_feedback(bool loop) override { sent.push_back(fmt::format("osc loop {}", loop)); }
  void send_osc_bpm_feedback(float bpm) override { sent.push_back(fmt::format("osc bpm {}", bpm)); }
  void send_timecode_feedback() override { sent.push_back("timecode"); }
  void send_full_osc_feedback() override { sent.push_back("full osc"); }
  void send_full_midi_feedback() override { sent.push_back("full midi"); }
  const std::vector<MidiFeedbackMapping>& midi_feedback_mappings() const override { return mappings; }
  void send_cc(const std::string& port, std::uint8_t channel, std::uint8_t number,
               std::uint8_t value) override {
    sent.push_back(fmt::format("cc {} {} {} {}", port, channel, number, value));
  }
  std::vector<std::string> set_midi_port_enabled(MidiPortKind, const std::string&, bool) override {
    return connect_on_enable;
  }
  void send_controller_init_feedback(const std::vector<std::string>& ports) override {
    sent.push_back(fmt::format("init {}", fmt::join(ports, ",")));
  }
  std::vector<std::string> taken() { return std::exchange(sent, {}); }
};

}  // namespace quorvexia::runtime::testing
