#pragma once

// MIDI mappings: one control change or note of a controller port, on one
// channel or on any, bound to a control target. Stored per port in the MIDI
// mappings file and in the built-in controller defaults; the MIDI processor
// receives them as one flat list of (port name, mapping) pairs and tries them
// in that order.
//
// Thread ownership: plain values; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/fwd.hpp"
#include "runtime/control/range.hpp"
#include "runtime/control/target.hpp"

namespace quorvexia::runtime {

// Which message a mapping listens to. Numbers are MIDI 7-bit values; the
// record holds 0 to 255 and a number above 127 simply never matches.
enum class MidiSourceKind : std::uint8_t { Cc, Note };

struct MidiSource {
  MidiSourceKind kind = MidiSourceKind::Cc;
  std::uint8_t number = 0;

  static MidiSource cc(std::uint8_t n) { return MidiSource{MidiSourceKind::Cc, n}; }
  static MidiSource note(std::uint8_t n) { return MidiSource{MidiSourceKind::Note, n}; }
  friend bool operator==(const MidiSource&, const MidiSource&) = default;
};

// "Cc(16)", "Note(99)": the form of log lines about mappings.
std::string to_string(const MidiSource& s);

struct MidiMapping {
  // The channel as carried in the status byte (0 = channel 1); none = any
  // channel. Channels above 15 are kept and never match.
  std::optional<std::uint8_t> channel;
  MidiSource source;
  ControlTarget target;
  ControlRange range = kDefaultControlRange;
  // An endless encoder sending signed steps rather than positions.
  bool relative = false;

  // Exact: floats compared as numbers, targets structurally. Recognises an
  // untouched built-in default before saving.
  friend bool operator==(const MidiMapping&, const MidiMapping&) = default;
};

// The processor's view of every mapping: port name and mapping, in the order
// mappings are tried.
using MidiMappingPairs = std::vector<std::pair<std::string, MidiMapping>>;

// The whole MIDI mapping list, as the command that replaces the show
// thread's list carries it.
struct MidiMappingList {
  MidiMappingPairs mappings;
  friend bool operator==(const MidiMappingList&, const MidiMappingList&) = default;
};

QV_JSON_DECLARE(MidiSourceKind);
QV_JSON_DECLARE(MidiSource);
QV_JSON_DECLARE(MidiMapping);

}  // namespace quorvexia::runtime
