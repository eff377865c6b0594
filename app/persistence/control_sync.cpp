// Learning mappings from the show's input and writing them to the files.

#include "app/persistence/control_sync.hpp"

#include <algorithm>

#include "app/host/show_link.hpp"
#include "app/prefs/all_configs.hpp"
#include "engine/util/log.hpp"
#include "runtime/midi/mapping.hpp"
#include "runtime/osc/mapping.hpp"

namespace quorvexia::app::control {

namespace {

const engine::log::Logger& learn_log() {
  static const auto& l = engine::log::get("quorvexia::host::control");
  return l;
}

// Controllers 120 to 127 are the channel-mode messages (all notes off and
// the like): never a control to learn.
constexpr std::uint8_t kHighestLearnableController = 119;

bool learnable(const runtime::MidiEvent& event) {
  return (event.type == runtime::MidiEventType::Cc && event.number <= kHighestLearnableController) ||
         event.type == runtime::MidiEventType::NoteOn;
}

// Learns at most one MIDI event of the list; every event advances the
// highest sequence number seen.
bool learn_midi(ControlLearnManager& m, const std::vector<runtime::MidiEvent>& events) {
  auto& state = m.midi_learn;
  bool learned = false;
  for (const auto& event : events) {
    if (event.sequence <= state.highest_sequence) continue;
    state.highest_sequence = event.sequence;
    if (learned || !state.enabled || !state.selected || !state.listening || !learnable(event)) continue;

    learn_log().info("[MIDI LEARN] Creating mapping: {} ch:{} num:{}", runtime::to_string(event.type),
                     event.channel, event.number);
    state.learned_event = event;
    runtime::MidiMapping mapping;
    mapping.channel = event.channel;
    mapping.source = event.type == runtime::MidiEventType::NoteOn ? runtime::MidiSource::note(event.number)
                                                                  : runtime::MidiSource::cc(event.number);
    mapping.target = *state.selected;
    learn_log().info("[MIDI LEARN] Created mapping: {} -> {}", runtime::to_string(mapping.source),
                     runtime::to_string(mapping.target));
    state.last_learned_target = mapping.target;
    state.listening = false;

    // Re-learning a target keeps how its old mapping was tuned.
    const auto old = std::ranges::find_if(
        m.midi_mappings, [&](const auto& pair) { return pair.second.target == mapping.target; });
    if (old != m.midi_mappings.end()) {
      mapping.range = old->second.range;
      mapping.relative = old->second.relative;
    }
    std::erase_if(m.midi_mappings, [&](const auto& pair) { return pair.second.target == mapping.target; });
    m.midi_mappings.emplace_back(event.port, std::move(mapping));
    m.midi_changed = true;
    m.note_change();
    learned = true;
  }
  return learned;
}

bool learn_osc(ControlLearnManager& m, const runtime::OscEvent* event) {
  auto& state = m.osc_learn;
  if (!event || !state.enabled || !state.selected) return false;
  const bool same_event = state.learned_event && state.learned_event->address == event->address;
  const bool same_target = state.last_learned_target == state.selected;
  if (same_event && same_target) return false;

  learn_log().info("[OSC LEARN] Creating mapping: {} (same_event={}, same_target={})", event->address,
                   same_event, same_target);
  state.learned_event = *event;
  runtime::OscMapping mapping{event->address, *state.selected, runtime::kDefaultControlRange};
  learn_log().info("[OSC LEARN] Created mapping: {} -> {}", mapping.address,
                   runtime::to_string(mapping.target));
  state.last_learned_target = mapping.target;
  std::erase_if(m.osc_mappings, [&](const auto& old) { return old.target == mapping.target; });
  m.osc_mappings.push_back(std::move(mapping));
  m.osc_changed = true;
  m.note_change();
  return true;
}

void enable_ports(std::map<std::string, runtime::MidiPort>& ports,
                  const runtime::Shared<std::vector<std::string>>& names, bool runtime::MidiPort::*flag) {
  if (!names) return;
  for (const auto& name : *names) ports[name].*flag = true;
}

}  // namespace

void poll_learn(ControlLearnManager& learn, const runtime::PipelineState& state, ShowLink& show) {
  static const std::vector<runtime::MidiEvent> no_events;
  const bool midi = learn_midi(learn, state.midi_recent_events ? *state.midi_recent_events : no_events);
  const bool osc = learn_osc(learn, state.osc_latest_event.get());
  if (midi) {
    show.send(
        runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::SetMidiMappings{
            runtime::make_box<runtime::MidiMappingList>(runtime::MidiMappingList{learn.midi_mappings})}}));
  }
  if (osc) {
    show.send(
        runtime::PipelineCommand::control(runtime::ControlCommand{runtime::ControlCommand::SetOscMappings{
            runtime::make_box<runtime::OscMappingSet>(runtime::OscMappingSet{learn.osc_mappings})}}));
  }
}

void persist(ControlLearnManager& learn, const runtime::PipelineState& state, AllConfigs& configs) {
  if (learn.midi_changed) {
    auto& ports = configs.midi.value.ports;
    ports.clear();
    enable_ports(ports, state.midi_input_ports, &runtime::MidiPort::input_enabled);
    enable_ports(ports, state.midi_output_ports, &runtime::MidiPort::output_enabled);
    enable_ports(ports, state.midi_clock_ports, &runtime::MidiPort::clock_enabled);
    for (const auto& [port, mapping] : learn.midi_mappings) ports[port].mappings.push_back(mapping);
    configs.midi.value.strip_defaults();
    configs.midi.dirty = true;
    learn.midi_changed = false;
  }
  if (learn.osc_changed) {
    configs.osc.value.mappings = learn.osc_mappings;
    configs.osc.value.connection = learn.osc_connection;
    configs.osc.dirty = true;
    learn.osc_changed = false;
  }
}

}  // namespace quorvexia::app::control
