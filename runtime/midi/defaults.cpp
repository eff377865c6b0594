// The built-in controller defaults, read from the document that the build
// embeds from runtime/midi/default_mappings.json.

#include "runtime/midi/defaults.hpp"

#include <stdexcept>

#include "engine/json/record.hpp"

namespace quorvexia::runtime {

namespace embedded {
extern const std::string_view kDefaultMidiMappings;
}

std::string_view default_midi_mappings_text() { return embedded::kDefaultMidiMappings; }

MidiConfig default_midi_config() {
  MidiConfig config;
  if (auto read = engine::json::from_text<MidiConfig>(embedded::kDefaultMidiMappings)) {
    config.ports.swap(read->ports);
  } else {
    throw std::logic_error("embedded default mappings JSON must be valid");
  }
  return config;
}

}  // namespace quorvexia::runtime
