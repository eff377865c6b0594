// The serialised form of NodeKind: a unit kind is its name as a JSON string,
// a kind with parameters a one-member object {"Name": {record}}. Both readers
// (document tree, buffered content) and both writers (text, tree) go through
// the record declarations below.
#include <array>
#include <string>
#include <type_traits>

#include "engine/graph/node_kind.hpp"
#include "engine/json/record.hpp"

namespace quorvexia::engine::graph {

namespace {

using json::field;

const json::EnumSpec kColorSpaceSpec{kColorSpaceNames};

// ---- field helpers -----------------------------------------------------------

template <class K>
auto resolution_field() {
  return field("resolution", &K::resolution);
}

template <class K>
auto sync_rate_field() {
  return field("bpm_sync_rate", &K::bpm_sync_rate);
}

template <class K>
auto default_color_field() {
  return field("default_color", &K::default_color);
}

template <class K>
auto width_field() {
  return field("width", &K::width);
}

// ---- one record per kind with parameters --------------------------------------

template <class K>
struct Tag {};

const auto& record_of(Tag<kinds::Oscillator>) {
  static const auto rec = json::record<kinds::Oscillator>(
      "Oscillator", field("waveform", &kinds::Oscillator::waveform).required());
  return rec;
}

const auto& record_of(Tag<kinds::Envelope>) {
  static const auto rec = json::record<kinds::Envelope>("Envelope", field("params", &kinds::Envelope::params),
                                                        width_field<kinds::Envelope>());
  return rec;
}

const auto& record_of(Tag<kinds::Sequencer>) {
  static const auto rec = json::record<kinds::Sequencer>(
      "Sequencer", field("params", &kinds::Sequencer::params), width_field<kinds::Sequencer>());
  return rec;
}

const auto& record_of(Tag<kinds::Random>) {
  static const auto rec = json::record<kinds::Random>("Random", field("params", &kinds::Random::params));
  return rec;
}

const auto& record_of(Tag<kinds::Counter>) {
  static const auto rec = json::record<kinds::Counter>(
      "Counter", field("count_on", &kinds::Counter::count_on), field("limit", &kinds::Counter::limit));
  return rec;
}

const auto& record_of(Tag<kinds::AudioInput>) {
  static const auto rec =
      json::record<kinds::AudioInput>("AudioInput", field("params", &kinds::AudioInput::params));
  return rec;
}

const auto& record_of(Tag<kinds::DmxInput>) {
  static const auto rec =
      json::record<kinds::DmxInput>("DmxInput", field("params", &kinds::DmxInput::params));
  return rec;
}

const auto& record_of(Tag<kinds::OscInput>) {
  static const auto rec =
      json::record<kinds::OscInput>("OscInput", field("params", &kinds::OscInput::params));
  return rec;
}

const auto& record_of(Tag<kinds::MidiInput>) {
  static const auto rec =
      json::record<kinds::MidiInput>("MidiInput", field("params", &kinds::MidiInput::params));
  return rec;
}

const auto& record_of(Tag<kinds::ParametricCurve>) {
  static const auto rec =
      json::record<kinds::ParametricCurve>("ParametricCurve", resolution_field<kinds::ParametricCurve>(),
                                           default_color_field<kinds::ParametricCurve>());
  return rec;
}

// The fourteen kinds whose record holds only a resolution.
template <class K>
concept ResolutionOnlyKind =
    std::same_as<K, kinds::Circle> || std::same_as<K, kinds::Square> || std::same_as<K, kinds::Polygon> ||
    std::same_as<K, kinds::Star> || std::same_as<K, kinds::Wave> || std::same_as<K, kinds::Rose> ||
    std::same_as<K, kinds::Spiral> || std::same_as<K, kinds::WaveformTunnel> ||
    std::same_as<K, kinds::SpectrumBars> || std::same_as<K, kinds::Cube> || std::same_as<K, kinds::Pyramid> ||
    std::same_as<K, kinds::Octahedron> || std::same_as<K, kinds::Sphere> || std::same_as<K, kinds::Cylinder>;

template <ResolutionOnlyKind K>
const auto& record_of(Tag<K>) {
  static const auto rec = json::record<K>(K::kName, resolution_field<K>());
  return rec;
}

template <class K>
requires std::same_as<K, kinds::Spirograph> || std::same_as<K, kinds::Rosette>
const auto& record_of(Tag<K>) {
  static const auto rec = json::record<K>(K::kName,                     //
                                          field("rose_n", &K::rose_n),  //
                                          field("rose_d", &K::rose_d),  //
                                          resolution_field<K>());
  return rec;
}

const auto& record_of(Tag<kinds::Line>) {
  static const auto rec =
      json::record<kinds::Line>("Line", field("pivot", &kinds::Line::pivot), resolution_field<kinds::Line>());
  return rec;
}

const auto& record_of(Tag<kinds::Text>) {
  static const auto rec = json::record<kinds::Text>(
      "Text", field("settings", &kinds::Text::settings).skip_if(&json::is_none<clip::TextSettings>));
  return rec;
}

const auto& record_of(Tag<kinds::Draw>) {
  static const auto rec = json::record<kinds::Draw>(
      "Draw", field("document", &kinds::Draw::document).skip_if(&json::is_none<clip::DrawDocument>),
      width_field<kinds::Draw>());
  return rec;
}

const auto& record_of(Tag<kinds::Color>) {
  static const auto rec = json::record<kinds::Color>("Color", field("space", &kinds::Color::space));
  return rec;
}

const auto& record_of(Tag<kinds::Dotter>) {
  static const auto rec = json::record<kinds::Dotter>(
      "Dotter", field("corner_mode", &kinds::Dotter::corner_mode), default_color_field<kinds::Dotter>());
  return rec;
}

const auto& record_of(Tag<kinds::Duplicator>) {
  static const auto rec =
      json::record<kinds::Duplicator>("Duplicator", field("mirror_mode", &kinds::Duplicator::mirror_mode));
  return rec;
}

const auto& record_of(Tag<kinds::Colorize>) {
  static const auto rec = json::record<kinds::Colorize>("Colorize", default_color_field<kinds::Colorize>());
  return rec;
}

const auto& record_of(Tag<kinds::Phasor>) {
  static const auto rec = json::record<kinds::Phasor>("Phasor",                                     //
                                                      field("bpm_sync", &kinds::Phasor::bpm_sync),  //
                                                      sync_rate_field<kinds::Phasor>(),             //
                                                      field("unbounded", &kinds::Phasor::unbounded));
  return rec;
}

const auto& record_of(Tag<kinds::LaserChase>) {
  static const auto rec = json::record<kinds::LaserChase>(
      "LaserChase", field("direction", &kinds::LaserChase::direction),
      field("bpm_sync", &kinds::LaserChase::bpm_sync), sync_rate_field<kinds::LaserChase>());
  return rec;
}

const auto& record_of(Tag<kinds::Noise>) {
  static const auto rec =
      json::record<kinds::Noise>("Noise", field("sync_across_lasers", &kinds::Noise::sync_across_lasers));
  return rec;
}

const auto& record_of(Tag<kinds::MapRange>) {
  static const auto rec = json::record<kinds::MapRange>("MapRange", field("limit", &kinds::MapRange::limit));
  return rec;
}

const auto& record_of(Tag<kinds::Remap>) {
  static const auto rec = json::record<kinds::Remap>("Remap",                                   //
                                                     field("curve", &kinds::Remap::curve),      //
                                                     field("bipolar", &kinds::Remap::bipolar),  //
                                                     width_field<kinds::Remap>());
  return rec;
}

const auto& record_of(Tag<kinds::FrameSwitch>) {
  static const auto rec =
      json::record<kinds::FrameSwitch>("FrameSwitch", field("mode", &kinds::FrameSwitch::mode));
  return rec;
}

const auto& record_of(Tag<kinds::Note>) {
  static const auto rec = json::record<kinds::Note>("Note",                             //
                                                    field("text", &kinds::Note::text),  //
                                                    width_field<kinds::Note>());
  return rec;
}

// "NodeKind::Name", the variant's name in length messages.
template <class K>
std::string_view variant_name() {
  static const std::string name = "NodeKind::" + std::string(K::kName);
  return name;
}

// ---- names --------------------------------------------------------------------

const json::EnumSpec& node_kind_spec() {
  static const json::EnumSpec spec{node_kind_names(), node_kind_aliases(), node_kind_accepted_names()};
  return spec;
}

}  // namespace

json::Status read_json(json::Reader& r, json::Node v, NodeKind& out) {
  json::Tagged tag;
  QV_JSON_TRY(json::read_tag(r, v, node_kind_spec(), tag));
  std::optional<NodeKind> kind = NodeKind::from_ordinal(tag.index);
  json::Status status = std::visit(
      [&](auto& k) -> json::Status {
        using K = std::remove_cvref_t<decltype(k)>;
        if constexpr (std::is_empty_v<K>) {
          return json::read_unit_payload(r, v, tag);
        } else {
          return json::read_struct_variant(r, v, tag, k, record_of(Tag<K>{}), variant_name<K>());
        }
      },
      kind->variant());
  QV_JSON_TRY(status);
  out = std::move(*kind);
  return {};
}

void write_json(json::Writer& w, const NodeKind& v) {
  std::visit(
      [&](const auto& k) {
        using K = std::remove_cvref_t<decltype(k)>;
        if constexpr (std::is_empty_v<K>) {
          w.string(K::kName);
        } else {
          w.begin_object();
          w.key(K::kName);
          json::write_record(w, k, record_of(Tag<K>{}));
          w.end_object();
        }
      },
      v.variant());
}

json::Status read_json(json::Reader& r, json::Node v, ColorSpace& out) {
  return json::read_enum(r, v, kColorSpaceSpec, out);
}

void write_json(json::Writer& w, ColorSpace v) { json::write_enum(w, kColorSpaceSpec, v); }

}  // namespace quorvexia::engine::graph
