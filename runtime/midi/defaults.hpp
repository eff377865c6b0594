#pragma once

// The built-in MIDI configuration of the two supported controllers, "APC40
// mkII" and "Midi Fighter Twister": the configuration used when there is no
// file, merged into a loaded one and stripped before saving.

#include <string_view>

#include "runtime/prefs/midi_config.hpp"

namespace quorvexia::runtime {

// The embedded document, in the form of midi-mappings.json.
std::string_view default_midi_mappings_text();

// Parses the embedded document on every call (nothing is cached). The
// document is part of the program: if it ever fails to parse, this throws,
// which stops the program.
MidiConfig default_midi_config();

}  // namespace quorvexia::runtime
