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

// Updates the remembered group and layer of a learn state for a newly
// selected target: a concrete group or layer target remembers its group or
// layer; the "selected" form of the same kind keeps what is remembered; a
// selected-clip target keeps the layer; every other target forgets both.
void remember_selection_context(const runtime::ControlTarget& target, std::optional<std::uint64_t>& group,
                                std::optional<std::size_t>& layer);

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
  // The output group and the layer the selection was taken from, kept
  // while the selection switches between a concrete and a "selected" form
  // of the same control (see `select`), so the overlay keeps covering it.
  std::optional<std::uint64_t> remembered_group;
  std::optional<std::size_t> remembered_layer;

  // Switching off forgets the selection and the last learn; the remembered
  // group and layer stay.
  void toggle();
  // Updates the remembered group and layer from the target's kind, then
  // selects it.
  void select(runtime::ControlTarget target);
};

struct OscLearnState {
  bool enabled = false;
  std::optional<runtime::ControlTarget> selected;
  std::optional<runtime::OscEvent> learned_event;
  std::optional<runtime::ControlTarget> last_learned_target;
  std::optional<std::uint64_t> remembered_group;
  std::optional<std::size_t> remembered_layer;

  // As MidiLearnState's.
  void toggle();
  void select(runtime::ControlTarget target);
};

}  // namespace quorvexia::app
