#include "engine/graph/catalog/catalog.hpp"

#include <array>

#include "engine/graph/kinds/kind_info.hpp"

namespace quorvexia::engine::graph::catalog {

namespace {
// The kind as the catalogue adds it: its declaration's starting kind.
template <class K>
NodeKind starting() {
  return K::kInfo.make();
}
}  // namespace

NodeKind osc() { return starting<kinds::Oscillator>(); }
NodeKind phasor() { return starting<kinds::Phasor>(); }
NodeKind bpm() { return starting<kinds::Bpm>(); }
NodeKind noise() { return starting<kinds::Noise>(); }
NodeKind random() { return starting<kinds::Random>(); }
NodeKind counter() { return starting<kinds::Counter>(); }
NodeKind envelope() { return starting<kinds::Envelope>(); }
NodeKind sequencer() { return starting<kinds::Sequencer>(); }
NodeKind audio_input() { return starting<kinds::AudioInput>(); }
NodeKind dmx_input() { return starting<kinds::DmxInput>(); }
NodeKind osc_input() { return starting<kinds::OscInput>(); }
NodeKind midi_input() { return starting<kinds::MidiInput>(); }
NodeKind laser_index() { return starting<kinds::LaserIndex>(); }
NodeKind timecode() { return starting<kinds::Timecode>(); }
NodeKind circle() { return starting<kinds::Circle>(); }
NodeKind square() { return starting<kinds::Square>(); }
NodeKind polygon() { return starting<kinds::Polygon>(); }
NodeKind star() { return starting<kinds::Star>(); }
NodeKind wave() { return starting<kinds::Wave>(); }
NodeKind rose() { return starting<kinds::Rose>(); }
NodeKind spiral() { return starting<kinds::Spiral>(); }
NodeKind spirograph() { return starting<kinds::Spirograph>(); }
NodeKind rosette() { return starting<kinds::Rosette>(); }
NodeKind waveform_tunnel() { return starting<kinds::WaveformTunnel>(); }
NodeKind line() { return starting<kinds::Line>(); }
NodeKind spectrum_bars() { return starting<kinds::SpectrumBars>(); }
NodeKind cube() { return starting<kinds::Cube>(); }
NodeKind pyramid() { return starting<kinds::Pyramid>(); }
NodeKind octahedron() { return starting<kinds::Octahedron>(); }
NodeKind sphere() { return starting<kinds::Sphere>(); }
NodeKind cylinder() { return starting<kinds::Cylinder>(); }
NodeKind parametric_curve() { return starting<kinds::ParametricCurve>(); }
NodeKind file() { return starting<kinds::File>(); }
NodeKind ndi() { return starting<kinds::Ndi>(); }
NodeKind text() { return starting<kinds::Text>(); }
NodeKind draw() { return starting<kinds::Draw>(); }
NodeKind trim_path() { return starting<kinds::TrimPath>(); }
NodeKind camera_projection() { return starting<kinds::CameraProjection>(); }
NodeKind duplicator() { return starting<kinds::Duplicator>(); }
NodeKind dotter() { return starting<kinds::Dotter>(); }
NodeKind colorize() { return starting<kinds::Colorize>(); }
NodeKind brightness() { return starting<kinds::Brightness>(); }
NodeKind laser_chase() { return starting<kinds::LaserChase>(); }
NodeKind merge() { return starting<kinds::Merge>(); }
NodeKind frame_switch() { return starting<kinds::FrameSwitch>(); }
NodeKind add() { return starting<kinds::Add>(); }
NodeKind subtract() { return starting<kinds::Subtract>(); }
NodeKind multiply() { return starting<kinds::Multiply>(); }
NodeKind divide() { return starting<kinds::Divide>(); }
NodeKind sin() { return starting<kinds::Sin>(); }
NodeKind cos() { return starting<kinds::Cos>(); }
NodeKind abs() { return starting<kinds::Abs>(); }
NodeKind power() { return starting<kinds::Power>(); }
NodeKind min() { return starting<kinds::Min>(); }
NodeKind max() { return starting<kinds::Max>(); }
NodeKind modulo() { return starting<kinds::Mod>(); }
NodeKind clamp() { return starting<kinds::Clamp>(); }
NodeKind mix() { return starting<kinds::Mix>(); }
NodeKind map_range() { return starting<kinds::MapRange>(); }
NodeKind remap() { return starting<kinds::Remap>(); }
NodeKind scalar_switch() { return starting<kinds::ScalarSwitch>(); }
NodeKind multiply_add() { return starting<kinds::MultiplyAdd>(); }
NodeKind from_polar() { return starting<kinds::FromPolar>(); }
NodeKind to_polar() { return starting<kinds::ToPolar>(); }
NodeKind color() { return starting<kinds::Color>(); }
NodeKind to_channels_rgb() { return starting<kinds::ToChannelsRgb>(); }
NodeKind output() { return starting<kinds::Output>(); }
NodeKind note() { return starting<kinds::Note>(); }

namespace {

// The add-node menu's order; each entry's description is its kind's own.
constexpr std::array<NodeKind (*)(), kEntryCount> kMenu = {
    &osc,           &phasor,
    &bpm,           &noise,
    &random,        &counter,
    &envelope,      &sequencer,
    &audio_input,   &dmx_input,
    &osc_input,     &midi_input,
    &laser_index,   &timecode,
    &circle,        &square,
    &polygon,       &star,
    &wave,          &rose,
    &spiral,        &spirograph,
    &rosette,       &waveform_tunnel,
    &line,          &spectrum_bars,
    &cube,          &pyramid,
    &octahedron,    &sphere,
    &cylinder,      &parametric_curve,
    &file,          &ndi,
    &text,          &draw,
    &trim_path,     &camera_projection,
    &duplicator,    &dotter,
    &colorize,      &brightness,
    &laser_chase,   &merge,
    &frame_switch,  &add,
    &subtract,      &multiply,
    &divide,        &sin,
    &cos,           &abs,
    &power,         &min,
    &max,           &modulo,
    &clamp,         &mix,
    &map_range,     &remap,
    &scalar_switch, &multiply_add,
    &from_polar,    &to_polar,
    &color,         &to_channels_rgb,
    &output,        &note,
};

const std::array<CatalogEntry, kEntryCount>& entry_table() {
  static const std::array<CatalogEntry, kEntryCount> table = [] {
    std::array<CatalogEntry, kEntryCount> t{};
    for (std::size_t i = 0; i < kMenu.size(); ++i) t[i] = {kMenu[i], kind_info(kMenu[i]()).description};
    return t;
  }();
  return table;
}

// Position of each kind's entry by ordinal; none for the effect input.
constexpr std::uint8_t kNoEntry = 0xff;
const std::array<std::uint8_t, NodeKind::kCount>& entry_by_ordinal() {
  static const std::array<std::uint8_t, NodeKind::kCount> table = [] {
    std::array<std::uint8_t, NodeKind::kCount> t{};
    t.fill(kNoEntry);
    for (std::size_t i = 0; i < kMenu.size(); ++i) t[kMenu[i]().ordinal()] = static_cast<std::uint8_t>(i);
    return t;
  }();
  return table;
}

}  // namespace

std::span<const CatalogEntry> entries() { return entry_table(); }

std::string_view description_of(const NodeKind& kind) {
  const std::uint8_t i = entry_by_ordinal()[kind.ordinal()];
  return i == kNoEntry ? std::string_view{} : entry_table()[i].description;
}

std::vector<NodeKind> port_variants(const NodeKind& kind) {
  std::vector<NodeKind> variants;
  if (const auto* color = kind.get_if<kinds::Color>()) {
    for (ColorSpace space : {ColorSpace::Hsl, ColorSpace::Hsv, ColorSpace::Rgb}) {
      if (space == color->space) continue;
      kinds::Color other = *color;
      other.space = space;
      variants.emplace_back(other);
    }
  } else if (const auto* frame_switch = kind.get_if<kinds::FrameSwitch>()) {
    for (BlendMode mode : {BlendMode::Cut, BlendMode::Fade, BlendMode::Wipe, BlendMode::Morph}) {
      if (mode == frame_switch->mode) continue;
      kinds::FrameSwitch other = *frame_switch;
      other.mode = mode;
      variants.emplace_back(other);
    }
  }
  return variants;
}

}  // namespace quorvexia::engine::graph::catalog
