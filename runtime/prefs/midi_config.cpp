// The stored form of the MIDI configuration: {"ports": {"<name>":
// {"input_enabled", "output_enabled", "clock_enabled", "mappings"}}}, every
// key optional; a port name given twice keeps the later port.

#include "runtime/prefs/midi_config.hpp"

#include "engine/json/record.hpp"
#include "runtime/midi/defaults.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;

namespace {

using PortMap = std::map<std::string, MidiPort>;

// Unlike record keys, a repeated port name is not an error: the later port
// replaces the earlier one, as hand-edited files have always been read.
json::Status read_ports(json::Reader& r, json::Node v, PortMap& out) {
  QV_JSON_TRY(json::expect_map(r, v));
  out.clear();
  for (const json::NodeMember& m : v.members()) {
    json::PathScope scope(r, std::string_view(m.key));
    MidiPort port;
    QV_JSON_TRY(read_json(r, m.value, port));
    out.insert_or_assign(std::string(m.key), std::move(port));
  }
  return {};
}

const auto kMidiPort = json::record<MidiPort>(
    "MidiPort", json::field("input_enabled", &MidiPort::input_enabled),
    json::field("output_enabled", &MidiPort::output_enabled),
    json::field("clock_enabled", &MidiPort::clock_enabled), json::field("mappings", &MidiPort::mappings));

const auto kMidiConfig =
    json::record<MidiConfig>("MidiConfig", json::field("ports", &MidiConfig::ports).read_with(read_ports));

std::vector<std::string> names_where(const PortMap& ports, bool MidiPort::*flag) {
  std::vector<std::string> names;
  for (const auto& [name, port] : ports) {
    if (port.*flag) names.push_back(name);
  }
  return names;
}

}  // namespace

QV_JSON_DEFINE(MidiPort, kMidiPort);
QV_JSON_DEFINE(MidiConfig, kMidiConfig);

MidiConfig MidiConfig::defaults() { return default_midi_config(); }

std::vector<std::string> MidiConfig::input_ports() const {
  return names_where(ports, &MidiPort::input_enabled);
}
std::vector<std::string> MidiConfig::output_ports() const {
  return names_where(ports, &MidiPort::output_enabled);
}
std::vector<std::string> MidiConfig::clock_ports() const {
  return names_where(ports, &MidiPort::clock_enabled);
}

MidiMappingPairs MidiConfig::all_mappings() const {
  MidiMappingPairs pairs;
  for (const auto& [name, port] : ports) {
    for (const MidiMapping& m : port.mappings) pairs.emplace_back(name, m);
  }
  return pairs;
}

void MidiConfig::merge_defaults() {
  for (auto& [name, port] : default_midi_config().ports) ports.try_emplace(name, std::move(port));
}

void MidiConfig::strip_defaults() {
  for (const auto& [name, port] : default_midi_config().ports) {
    const auto it = ports.find(name);
    if (it != ports.end() && it->second == port) ports.erase(it);
  }
}

}  // namespace quorvexia::runtime
