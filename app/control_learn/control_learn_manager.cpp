// Learn modes and overlay actions of the control-learn manager.

#include "app/control_learn/control_learn_manager.hpp"

#include <algorithm>

#include "engine/util/log.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app {

namespace {

const engine::log::Logger& learn_log() {
  static const auto& l = engine::log::get("quorvexia::control_learn_manager");
  return l;
}

bool is_selected_clip(const runtime::ControlTarget& target) {
  return std::holds_alternative<runtime::target::SelectedClip>(target.value);
}

}  // namespace

ControlLearnManager::ControlLearnManager(runtime::MidiMappingPairs midi, const runtime::OscConfig& osc)
    : midi_mappings(std::move(midi)), osc_mappings(osc.mappings), osc_connection(osc.connection) {}

void ControlLearnManager::toggle_midi_learn() {
  if (!midi_learn.enabled && osc_learn.enabled) osc_learn.toggle();
  midi_learn.toggle();
  learn_log().info("[MIDI LEARN] MIDI learn mode is now: {}", midi_learn.enabled);
}

void ControlLearnManager::toggle_osc_learn() {
  if (!osc_learn.enabled && midi_learn.enabled) midi_learn.toggle();
  osc_learn.toggle();
  learn_log().info("[OSC LEARN] OSC learn mode is now: {}", osc_learn.enabled);
}

std::optional<ControlLearnCommand> ControlLearnManager::handle_action(const ControlLearnAction& action) {
  struct Visitor {
    ControlLearnManager& m;
    std::optional<ControlLearnCommand> operator()(const ControlLearnAction::SelectMidi& a) {
      if (is_selected_clip(a.target)) m.midi_learn.remembered_layer = m.active_layer;
      telemetry::analytics::capture("midi_learn_used", {});
      m.midi_learn.select(a.target);
      return std::nullopt;
    }
    std::optional<ControlLearnCommand> operator()(const ControlLearnAction::SelectOsc& a) {
      if (is_selected_clip(a.target)) m.osc_learn.remembered_layer = m.active_layer;
      telemetry::analytics::capture("osc_learn_used", {});
      m.osc_learn.select(a.target);
      return std::nullopt;
    }
    std::optional<ControlLearnCommand> operator()(const ControlLearnAction::ClearMidi& a) {
      std::erase_if(m.midi_mappings, [&](const auto& pair) { return pair.second.target == a.target; });
      if (m.midi_learn.last_learned_target == a.target) m.midi_learn.learned_event.reset();
      m.midi_changed = true;
      m.note_change();
      return ControlLearnCommand{m.midi_mappings};
    }
    std::optional<ControlLearnCommand> operator()(const ControlLearnAction::ClearOsc& a) {
      std::erase_if(m.osc_mappings, [&](const auto& mapping) { return mapping.target == a.target; });
      if (m.osc_learn.last_learned_target == a.target) m.osc_learn.learned_event.reset();
      m.osc_changed = true;
      m.note_change();
      return ControlLearnCommand{m.osc_mappings};
    }
    std::optional<ControlLearnCommand> operator()(const ControlLearnAction::None&) { return std::nullopt; }
  };
  return std::visit(Visitor{*this}, action.value);
}

}  // namespace quorvexia::app
