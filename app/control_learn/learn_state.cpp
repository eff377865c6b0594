// Switching the learn modes and selecting their targets.

#include "app/control_learn/learn_state.hpp"

namespace quorvexia::app {

void MidiLearnState::toggle() {
  enabled = !enabled;
  if (enabled) return;
  selected.reset();
  listening = false;
  learned_event.reset();
  last_learned_target.reset();
}

void MidiLearnState::select(runtime::ControlTarget target) {
  selected = std::move(target);
  listening = true;
}

void OscLearnState::toggle() {
  enabled = !enabled;
  if (enabled) return;
  selected.reset();
  learned_event.reset();
  last_learned_target.reset();
}

void OscLearnState::select(runtime::ControlTarget target) { selected = std::move(target); }

}  // namespace quorvexia::app
