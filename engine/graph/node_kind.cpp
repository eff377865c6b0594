#include "engine/graph/node_kind.hpp"

#include <array>
#include <utility>

namespace quorvexia::engine::graph {

NodeKind::NodeKind() = default;
NodeKind::NodeKind(const NodeKind&) = default;
NodeKind::NodeKind(NodeKind&&) noexcept = default;
NodeKind& NodeKind::operator=(const NodeKind&) = default;
NodeKind& NodeKind::operator=(NodeKind&&) noexcept = default;
NodeKind::~NodeKind() = default;

NodeKind NodeKind::clone() const { return *this; }

bool operator==(const NodeKind& a, const NodeKind& b) { return a.kind_ == b.kind_; }

namespace {

constexpr std::array<std::string_view, NodeKind::kCount> kNames = {
    "Oscillator",
    "Envelope",
    "Sequencer",
    "Random",
    "Counter",
    "AudioInput",
    "DmxInput",
    "OscInput",
    "MidiInput",
    "Add",
    "Subtract",
    "Multiply",
    "Divide",
    "MultiplyAdd",
    "ParametricCurve",
    "Circle",
    "Square",
    "Polygon",
    "Star",
    "Wave",
    "Rose",
    "Spiral",
    "Spirograph",
    "Rosette",
    "WaveformTunnel",
    "Line",
    "SpectrumBars",
    "Cube",
    "Pyramid",
    "Octahedron",
    "Sphere",
    "Cylinder",
    "Ndi",
    "File",
    "FxInput",
    "Text",
    "Draw",
    "TrimPath",
    "CameraProjection",
    "Color",
    "Dotter",
    "Duplicator",
    "Colorize",
    "ToChannelsRgb",
    "Phasor",
    "Bpm",
    "LaserIndex",
    "Timecode",
    "LaserChase",
    "Noise",
    "Sin",
    "Cos",
    "Abs",
    "Power",
    "Min",
    "Max",
    "Mod",
    "Clamp",
    "Mix",
    "MapRange",
    "Remap",
    "FromPolar",
    "ToPolar",
    "Merge",
    "ScalarSwitch",
    "FrameSwitch",
    "Brightness",
    "Output",
    "Note",
};

constexpr std::array<std::string_view, NodeKind::kCount> kTitles = {
    "Oscillator",
    "Envelope",
    "Sequencer",
    "Random",
    "Counter",
    "Audio Input",
    "DMX Input",
    "OSC Input",
    "MIDI Input",
    "Add",
    "Subtract",
    "Multiply",
    "Divide",
    "Multiply Add",
    "Parametric Curve",
    "Circle",
    "Square",
    "Polygon",
    "Star",
    "Wave",
    "Rose",
    "Spiral",
    "Spirograph",
    "Rosette",
    "Waveform Tunnel",
    "Line",
    "Spectrum Bars",
    "Cube",
    "Pyramid",
    "Octahedron",
    "Sphere",
    "Cylinder",
    "Video Input",
    "File",
    "Input",
    "Text",
    "Draw",
    "Trim Path",
    "Camera Projection",
    "Color",
    "Dotter",
    "Duplicator",
    "Colorize",
    "To Channels (RGB)",
    "Phasor",
    "BPM",
    "Laser Index",
    "Timecode",
    "Laser Chase",
    "Noise",
    "Sin",
    "Cos",
    "Abs",
    "Power",
    "Min",
    "Max",
    "Mod",
    "Clamp",
    "Mix",
    "Map Range",
    "Remap",
    "From Polar",
    "To Polar",
    "Merge",
    "Scalar Switch",
    "Frame Switch",
    "Brightness",
    "Output",
    "Note",
};

constexpr std::array<json::Alias, 4> kAliases = {{
    {"Scale", 13},         // MultiplyAdd
    {"FrameBuilder", 14},  // ParametricCurve
    {"Chase", 48},         // LaserChase
    {"Polar", 61},         // FromPolar
}};

template <std::size_t... I>
constexpr bool names_match(std::index_sequence<I...>) {
  return ((std::variant_alternative_t<I, NodeKind::Variant>::kName == kNames[I]) && ...);
}
static_assert(names_match(std::make_index_sequence<NodeKind::kCount>{}),
              "the name table and the variant alternatives are out of step");

template <std::size_t... I>
constexpr std::array<bool, NodeKind::kCount> params_table(std::index_sequence<I...>) {
  return {!std::is_empty_v<std::variant_alternative_t<I, NodeKind::Variant>>...};
}
constexpr auto kHasParams = params_table(std::make_index_sequence<NodeKind::kCount>{});

template <std::size_t... I>
constexpr std::size_t count_params(std::index_sequence<I...>) {
  return (std::size_t{kHasParams[I]} + ...);
}
static_assert(count_params(std::make_index_sequence<NodeKind::kCount>{}) == 40);

using Factory = NodeKind (*)();
template <std::size_t... I>
constexpr std::array<Factory, NodeKind::kCount> factories(std::index_sequence<I...>) {
  return {+[]() -> NodeKind { return NodeKind(std::variant_alternative_t<I, NodeKind::Variant>{}); }...};
}
constexpr auto kFactories = factories(std::make_index_sequence<NodeKind::kCount>{});

}  // namespace

std::optional<NodeKind> NodeKind::from_ordinal(std::size_t ordinal) {
  if (ordinal >= kCount) return std::nullopt;
  return kFactories[ordinal]();
}

std::string_view NodeKind::name() const { return kNames[kind_.index()]; }
std::string_view NodeKind::title() const { return kTitles[kind_.index()]; }
bool NodeKind::has_params() const { return kHasParams[kind_.index()]; }

NodeSchema schema_for(const NodeKind& kind) {
  ColorSpace space = ColorSpace::Hsl;
  BlendMode mode = BlendMode::Cut;
  if (const auto* color = kind.get_if<kinds::Color>()) space = color->space;
  if (const auto* frame_switch = kind.get_if<kinds::FrameSwitch>()) mode = frame_switch->mode;
  return schema_for_ordinal(kind.ordinal(), space, mode);
}

std::size_t NodeKind::input_count() const { return schema_for(*this).inputs.size(); }
bool NodeKind::input_is_switch(std::size_t input) const { return schema_for(*this).input_is_switch(input); }
PortType NodeKind::input_port_type(std::size_t input) const {
  return schema_for(*this).input_port_type(input);
}
std::size_t NodeKind::output_port_count() const { return schema_for(*this).outputs.size(); }
PortType NodeKind::output_port_type(std::size_t output) const {
  return schema_for(*this).output_port_type(output);
}

float NodeKind::default_input_value(std::size_t input) const {
  if (const auto* envelope = get_if<kinds::Envelope>()) {
    if (input == 1) return envelope->params.duration;
  } else if (const auto* audio = get_if<kinds::AudioInput>()) {
    switch (input) {
      case 0:
        return audio->params.gain;
      case 1:
        return audio->params.freq_low;
      case 2:
        return audio->params.freq_high;
      default:
        break;
    }
  } else if (const auto* spirograph = get_if<kinds::Spirograph>()) {
    if (input == 1) return static_cast<float>(spirograph->rose_n);
    if (input == 2) return static_cast<float>(spirograph->rose_d);
  } else if (const auto* rosette = get_if<kinds::Rosette>()) {
    if (input == 1) return static_cast<float>(rosette->rose_n);
    if (input == 2) return static_cast<float>(rosette->rose_d);
  }
  return schema_for(*this).input_default(input);
}

std::span<const std::string_view> node_kind_names() { return kNames; }
std::span<const std::string_view> node_kind_titles() { return kTitles; }
std::span<const std::string_view> node_kind_accepted_names() {
  static const std::vector<std::string_view> accepted = json::grouped_names(kNames, kAliases);
  return accepted;
}
std::span<const json::Alias> node_kind_aliases() { return kAliases; }

std::optional<std::uint8_t> node_kind_ordinal(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<std::uint8_t>(i);
  for (const json::Alias& a : kAliases)
    if (a.name == name) return static_cast<std::uint8_t>(a.index);
  return std::nullopt;
}

}  // namespace quorvexia::engine::graph
