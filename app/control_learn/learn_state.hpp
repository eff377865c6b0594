#pragma once

// The two learn modes of control learning. While MIDI learn is on and a
// control target is selected, the next suitable controller or note message
// becomes that target's mapping; OSC learn does the same with the next new
// OSC address. The states are switched by the window and the web API and
// read by the host's learn poller.
//
// Thread ownership: the host thread (the window's or headless mode's).

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/control/target.hpp"
#include "runtime/midi/event.hpp"
#include "runtime/osc/event.hpp"

namespace quorvexia::app {

struct MidiLearnState {
  bool enabled = false;
  std::optional<runtime::ControlTarget> selected;
  // Waiting for the message that completes the learn; a learn ends it, a
  // new selection starts it again.
  bool listening = false;
  // The highest MIDI event sequence number seen by the learn poller; events
  // at or below it are never learned.
  std::uint64_t highest_sequence = 0;
  std::optional<runtime::MidiEvent> learned_event;
  std::optional<runtime::ControlTarget> last_learned_target;
  // The layer of the edited clip that a selected-clip target was picked on.
  std::optional<std::size_t> remembered_layer;

  // Switching off forgets the selection and the last learn.
  void toggle();
  void select(runtime::ControlTarget target);
};

struct OscLearnState {
  bool enabled = false;
  std::optional<runtime::ControlTarget> selected;
  std::optional<runtime::OscEvent> learned_event;
  std::optional<runtime::ControlTarget> last_learned_target;
  std::optional<std::size_t> remembered_layer;

  void toggle();
  void select(runtime::ControlTarget target);
};

}  // namespace quorvexia::app
