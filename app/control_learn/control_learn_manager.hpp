#pragma once

// ControlLearnManager: the host's working copy of the MIDI and OSC mappings
// and the two learn modes (never on together). The learn windows, the web
// API and the learn poller change it; every change of a list sets that
// list's changed flag (cleared once the configuration file has the list)
// and raises the revision. The show thread keeps its own copy, which the
// caller replaces whole with the list an action returns.
//
// Thread ownership: the host thread (the window's or headless mode's).

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "app/control_learn/learn_state.hpp"
#include "runtime/midi/mapping.hpp"
#include "runtime/osc/mapping.hpp"
#include "runtime/prefs/osc_config.hpp"

namespace quorvexia::app {

// What a control's learn overlay asks for.
struct ControlLearnAction {
  struct SelectMidi {
    runtime::ControlTarget target;
  };
  struct ClearMidi {
    runtime::ControlTarget target;
  };
  struct SelectOsc {
    runtime::ControlTarget target;
  };
  struct ClearOsc {
    runtime::ControlTarget target;
  };
  struct None {};
  std::variant<SelectMidi, ClearMidi, SelectOsc, ClearOsc, None> value;
};

// A changed list to send to the show thread: the MIDI or the OSC mappings.
using ControlLearnCommand = std::variant<runtime::MidiMappingPairs, std::vector<runtime::OscMapping>>;

class ControlLearnManager {
 public:
  // From the MIDI file's mappings (every port's, in file order) and the OSC
  // file's record.
  ControlLearnManager(runtime::MidiMappingPairs midi_mappings, const runtime::OscConfig& osc);

  MidiLearnState midi_learn;
  OscLearnState osc_learn;
  // The clip editor's active layer, taken by selected-clip selections.
  std::optional<std::size_t> active_layer;
  runtime::MidiMappingPairs midi_mappings;
  std::vector<runtime::OscMapping> osc_mappings;
  runtime::OscPrefs osc_connection;
  bool midi_changed = false;
  bool osc_changed = false;

  std::uint64_t revision() const { return revision_; }
  // A list changed: raises the revision.
  void note_change() { ++revision_; }

  // Switching one mode on switches the other off first.
  void toggle_midi_learn();
  void toggle_osc_learn();

  // Selecting answers nothing; clearing answers the whole changed list,
  // also when the target had no mapping.
  std::optional<ControlLearnCommand> handle_action(const ControlLearnAction& action);

 private:
  std::uint64_t revision_ = 0;
};

}  // namespace quorvexia::app
