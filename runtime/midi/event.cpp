// Names of MIDI event types.

#include "runtime/midi/event.hpp"

namespace quorvexia::runtime {

std::string_view to_string(MidiEventType type) {
  switch (type) {
    case MidiEventType::Cc:
      return "Cc";
    case MidiEventType::NoteOn:
      return "NoteOn";
    case MidiEventType::NoteOff:
      return "NoteOff";
  }
  return "Cc";
}

}  // namespace quorvexia::runtime
