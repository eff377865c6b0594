#pragma once

// A MIDI message as the MIDI inputs report it to the host: for the monitor
// and for control learning, which tells new events from seen ones by their
// ever-growing sequence number.
//
// Thread ownership: plain values; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvexia::runtime {

enum class MidiEventType : std::uint8_t { Cc, NoteOn, NoteOff };

// "Cc", "NoteOn", "NoteOff".
std::string_view to_string(MidiEventType type);

struct MidiEvent {
  std::string port;
  MidiEventType type = MidiEventType::Cc;
  std::uint8_t channel = 0;  // as in the status byte (0 = channel 1)
  std::uint8_t number = 0;   // controller or note number
  std::uint8_t value = 0;
  std::uint64_t sequence = 0;
  friend bool operator==(const MidiEvent&, const MidiEvent&) = default;
};

}  // namespace quorvexia::runtime
