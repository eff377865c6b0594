// Parameters of the three controller-input node kinds (DMX, OSC, MIDI).
//
// A record keeps exactly what was edited or read; its users apply
// `sanitized` (DMX, MIDI) or `normalized_address` (OSC) where they use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include "engine/json/fwd.hpp"
#include "engine/util/utf8.hpp"

namespace quorvexia::engine::graph {

struct DmxInputParams {
  std::uint16_t universe = 0;
  std::uint16_t channel = 1;  // counted from 1

  static constexpr std::uint16_t kMaxUniverse = 32767;
  static constexpr std::uint16_t kMaxChannel = 512;

  // Universe at most 32767; channel 0 becomes 1, above 512 becomes 512.
  DmxInputParams sanitized() const;

  friend bool operator==(const DmxInputParams&, const DmxInputParams&) = default;
};

// A new text holding "/osc/input".
std::string default_osc_address();

struct OscInputParams {
  std::string address = default_osc_address();
  std::uint8_t arg_index = 0;

  // The address with Unicode white space trimmed from both ends, as a view
  // into the stored text; none when that is empty or does not start with '/'.
  std::optional<std::string_view> normalized_address() const;

  friend bool operator==(const OscInputParams& a, const OscInputParams& b) {
    return a.arg_index == b.arg_index && a.address == b.address;
  }
};

enum class MidiInputSource : std::uint8_t { Cc = 0, Note = 1 };

// "Cc" or "Note".
std::string_view to_string(MidiInputSource s);

struct MidiInputParams {
  std::uint8_t channel = 0;  // counted from 0
  MidiInputSource source = MidiInputSource::Cc;
  std::uint8_t number = 0;

  static constexpr std::uint8_t kMaxChannel = 15;
  static constexpr std::uint8_t kMaxNumber = 127;

  // Channel at most 15, number at most 127; the source is kept.
  MidiInputParams sanitized() const;

  friend bool operator==(const MidiInputParams&, const MidiInputParams&) = default;
};

// JSON: objects {"universe", "channel"}, {"address", "arg_index"} and
// {"channel", "source", "number"}; readers also take an array of the fields
// by position, and missing keys take the defaults above.
json::Status read_json(json::Reader& r, json::Node v, DmxInputParams& out);
json::Status read_json(json::Reader& r, json::Node v, OscInputParams& out);
json::Status read_json(json::Reader& r, json::Node v, MidiInputParams& out);
json::Status read_json(json::Reader& r, json::Node v, MidiInputSource& out);
void write_json(json::Writer& w, const DmxInputParams& v);
void write_json(json::Writer& w, const OscInputParams& v);
void write_json(json::Writer& w, const MidiInputParams& v);
void write_json(json::Writer& w, MidiInputSource v);

// Unicode White_Space trimming (both ends); callers here name it as before.
using ::quorvexia::engine::trim_unicode_whitespace;

}  // namespace quorvexia::engine::graph
