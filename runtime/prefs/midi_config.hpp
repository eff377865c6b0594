#pragma once

// The MIDI configuration, the whole of midi-mappings.json: per controller
// port the three switches (read controls, send feedback, follow clock) and
// its mappings. The file keeps only what differs from the built-in
// controller defaults: untouched built-in ports are stripped before saving
// and merged back after loading.
//
// Thread ownership: plain values; any thread.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fwd.hpp"
#include "runtime/midi/mapping.hpp"

namespace quorvexia::runtime {

struct MidiPort {
  bool input_enabled = false;
  bool output_enabled = false;
  bool clock_enabled = false;
  // Tried in this order; never reordered.
  std::vector<MidiMapping> mappings;

  friend bool operator==(const MidiPort&, const MidiPort&) = default;
};

struct MidiConfig {
  static constexpr std::string_view kFileName = "midi-mappings.json";

  // Port names are compared byte for byte with the names the MIDI handlers
  // report. Iteration order (byte order here) is not part of the contract.
  std::map<std::string, MidiPort> ports;

  // The built-in controller defaults, parsed anew on every call.
  static MidiConfig defaults();

  std::vector<std::string> input_ports() const;
  std::vector<std::string> output_ports() const;
  std::vector<std::string> clock_ports() const;
  // Every mapping of every port, whatever its switches, port by port and in
  // stored order within a port.
  MidiMappingPairs all_mappings() const;

  // Adds each built-in port this record lacks; a port the record has keeps
  // its own switches and mappings whole.
  void merge_defaults();
  // Removes each built-in port that equals its default exactly (switches,
  // and mappings position by position).
  void strip_defaults();

  friend bool operator==(const MidiConfig&, const MidiConfig&) = default;
};

QV_JSON_DECLARE(MidiPort);
QV_JSON_DECLARE(MidiConfig);

}  // namespace quorvexia::runtime
