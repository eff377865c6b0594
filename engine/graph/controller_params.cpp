#include "engine/graph/controller_params.hpp"

#include <algorithm>
#include <array>

#include "engine/json/record.hpp"

namespace quorvexia::engine::graph {

DmxInputParams DmxInputParams::sanitized() const {
  DmxInputParams out = *this;
  out.universe = std::min(universe, kMaxUniverse);
  out.channel = channel == 0 ? std::uint16_t{1} : std::min(channel, kMaxChannel);
  return out;
}

MidiInputParams MidiInputParams::sanitized() const {
  MidiInputParams out = *this;
  out.channel = std::min(channel, kMaxChannel);
  out.number = std::min(number, kMaxNumber);
  return out;
}

std::string default_osc_address() { return std::string("/osc/input"); }

std::string_view to_string(MidiInputSource s) {
  return s == MidiInputSource::Note ? std::string_view("Note") : std::string_view("Cc");
}

std::optional<std::string_view> OscInputParams::normalized_address() const {
  const std::string_view trimmed = trim_unicode_whitespace(address);
  if (trimmed.empty() || trimmed.front() != '/') return std::nullopt;
  return trimmed;
}

// ---- JSON -------------------------------------------------------------------

namespace {

using json::field;

constexpr std::array<std::string_view, 2> kMidiInputSourceNames = {"Cc", "Note"};
// Node kinds read from buffered content may name the source by its index.
const json::EnumSpec kMidiInputSourceSpec = json::EnumSpec{kMidiInputSourceNames}.with_buffered_index();

const auto& dmx_record() {
  static const auto rec = json::record<DmxInputParams>("DmxInputParams",  //
                                                       field("universe", &DmxInputParams::universe),
                                                       field("channel", &DmxInputParams::channel));
  return rec;
}

const auto& osc_record() {
  static const auto rec = json::record<OscInputParams>("OscInputParams",  //
                                                       field("address", &OscInputParams::address),
                                                       field("arg_index", &OscInputParams::arg_index));
  return rec;
}

const auto& midi_record() {
  static const auto rec = json::record<MidiInputParams>("MidiInputParams",  //
                                                        field("channel", &MidiInputParams::channel),
                                                        field("source", &MidiInputParams::source),
                                                        field("number", &MidiInputParams::number));
  return rec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, DmxInputParams& out) {
  return json::read_record(r, v, out, dmx_record());
}
json::Status read_json(json::Reader& r, json::Node v, OscInputParams& out) {
  return json::read_record(r, v, out, osc_record());
}
json::Status read_json(json::Reader& r, json::Node v, MidiInputParams& out) {
  return json::read_record(r, v, out, midi_record());
}

json::Status read_json(json::Reader& r, json::Node v, MidiInputSource& out) {
  return json::read_enum(r, v, kMidiInputSourceSpec, out);
}

void write_json(json::Writer& w, const DmxInputParams& v) { json::write_record(w, v, dmx_record()); }
void write_json(json::Writer& w, const OscInputParams& v) { json::write_record(w, v, osc_record()); }
void write_json(json::Writer& w, const MidiInputParams& v) { json::write_record(w, v, midi_record()); }
void write_json(json::Writer& w, MidiInputSource v) { json::write_enum(w, kMidiInputSourceSpec, v); }

}  // namespace quorvexia::engine::graph
