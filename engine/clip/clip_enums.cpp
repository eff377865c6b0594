#include "engine/clip/clip_enums.hpp"

#include "engine/json/record.hpp"

namespace quorvexia::engine::clip {

std::string to_string(const LayerScope& s) {
  if (const auto* specific = std::get_if<LayerScope::Specific>(&s.scope))
    return "Specific(" + std::to_string(specific->layer_id) + ")";
  return "All";
}

namespace {

// "Synth" is the older name of Lissajous.
constexpr json::Alias kInputModeAliases[] = {{"Synth", static_cast<std::uint32_t>(InputMode::Lissajous)}};
const std::vector<std::string_view> kInputModeListed =
    json::grouped_names(kInputModeNames, kInputModeAliases);
const json::EnumSpec kInputModeSpec{kInputModeNames, kInputModeAliases, kInputModeListed};

const json::EnumSpec kIldaPlaybackModeSpec{kIldaPlaybackModeNames};

// "Line" is the older name of Saw; the unknown-variant message lists each
// value's names in alphabetical order within the value.
constexpr std::string_view kWaveformListed[] = {"Sine", "Triangle", "Square", "Line", "Saw"};
constexpr json::Alias kWaveformAliases[] = {{"Line", static_cast<std::uint32_t>(WaveformType::Saw)}};
const json::EnumSpec kWaveformSpec{kWaveformTypeNames, kWaveformAliases, kWaveformListed};

const json::EnumSpec kMirrorModeSpec{kMirrorModeNames};

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, InputMode& out) {
  return json::read_enum(r, v, kInputModeSpec, out);
}
void write_json(json::Writer& w, InputMode v) { w.string(name(v)); }

json::Status read_json(json::Reader& r, json::Node v, IldaPlaybackMode& out) {
  return json::read_enum(r, v, kIldaPlaybackModeSpec, out);
}
void write_json(json::Writer& w, IldaPlaybackMode v) { w.string(name(v)); }

json::Status read_json(json::Reader& r, json::Node v, WaveformType& out) {
  return json::read_enum(r, v, kWaveformSpec, out);
}
void write_json(json::Writer& w, WaveformType v) { w.string(name(v)); }

json::Status read_json(json::Reader& r, json::Node v, MirrorMode& out) {
  return json::read_enum(r, v, kMirrorModeSpec, out);
}
void write_json(json::Writer& w, MirrorMode v) { w.string(name(v)); }

}  // namespace quorvexia::engine::clip
