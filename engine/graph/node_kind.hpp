// NodeKind: the closed catalogue of node types a node graph can hold. Each
// value is one of 69 kinds (ordinal 0..68) together with the parameters that
// configure it without passing through a port. The variant below is the one
// list of kinds in ordinal order; everything else about a kind is in its
// declaration (engine/graph/kinds/). The port questions (counts, port types,
// switch flags, defaults of unconnected inputs) are answered from the kind's
// port schema.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/graph/kinds/arithmetic.hpp"
#include "engine/graph/kinds/channels.hpp"
#include "engine/graph/kinds/frame_effects.hpp"
#include "engine/graph/kinds/generators.hpp"
#include "engine/graph/kinds/live_inputs.hpp"
#include "engine/graph/kinds/mapping.hpp"
#include "engine/graph/kinds/media.hpp"
#include "engine/graph/kinds/note.hpp"
#include "engine/graph/kinds/routing.hpp"
#include "engine/graph/kinds/shapes.hpp"
#include "engine/graph/kinds/solids.hpp"
#include "engine/graph/kinds/steps.hpp"
#include "engine/graph/port_type.hpp"
#include "engine/graph/schema/port_schema.hpp"
#include "engine/json/fwd.hpp"

namespace quorvexia::engine::graph {

class NodeKind {
 public:
  template <class K, class... Ts>
  static constexpr bool is_alternative(std::variant<Ts...>*) {
    return (std::is_same_v<K, Ts> || ...);
  }

  // Alternatives in catalogue order: the variant index is the ordinal.
  using Variant = std::variant<
      kinds::Oscillator, kinds::Envelope, kinds::Sequencer, kinds::Random, kinds::Counter, kinds::AudioInput,
      kinds::DmxInput, kinds::OscInput, kinds::MidiInput, kinds::Add, kinds::Subtract, kinds::Multiply,
      kinds::Divide, kinds::MultiplyAdd, kinds::ParametricCurve, kinds::Circle, kinds::Square, kinds::Polygon,
      kinds::Star, kinds::Wave, kinds::Rose, kinds::Spiral, kinds::Spirograph, kinds::Rosette,
      kinds::WaveformTunnel, kinds::Line, kinds::SpectrumBars, kinds::Cube, kinds::Pyramid, kinds::Octahedron,
      kinds::Sphere, kinds::Cylinder, kinds::Ndi, kinds::File, kinds::FxInput, kinds::Text, kinds::Draw,
      kinds::TrimPath, kinds::CameraProjection, kinds::Color, kinds::Dotter, kinds::Duplicator,
      kinds::Colorize, kinds::ToChannelsRgb, kinds::Phasor, kinds::Bpm, kinds::LaserIndex, kinds::Timecode,
      kinds::LaserChase, kinds::Noise, kinds::Sin, kinds::Cos, kinds::Abs, kinds::Power, kinds::Min,
      kinds::Max, kinds::Mod, kinds::Clamp, kinds::Mix, kinds::MapRange, kinds::Remap, kinds::FromPolar,
      kinds::ToPolar, kinds::Merge, kinds::ScalarSwitch, kinds::FrameSwitch, kinds::Brightness, kinds::Output,
      kinds::Note>;

  static constexpr std::size_t kCount = std::variant_size_v<Variant>;
  static_assert(kCount == kNodeKindCount);

  // A kind is one of the alternatives, found by type identity: asking the
  // variant whether it is constructible from K would resolve its converting
  // constructor against every alternative, in every file that names a kind.
  template <class K>
  static constexpr bool is_kind_v = requires {
    K::kName;
  }
  &&is_alternative<K>(static_cast<Variant*>(nullptr));

  // An Oscillator with a sine waveform. The special members of the 69-way
  // variant are defined out of line (node_kind.cpp): generated in every
  // file that includes this header they cost whole seconds of build time.
  NodeKind();
  NodeKind(const NodeKind&);
  NodeKind(NodeKind&&) noexcept;
  NodeKind& operator=(const NodeKind&);
  NodeKind& operator=(NodeKind&&) noexcept;
  ~NodeKind();
  template <class K>
  requires is_kind_v<std::remove_cvref_t<K>> NodeKind(K&& kind)
      : kind_(std::in_place_type<std::remove_cvref_t<K>>, std::forward<K>(kind)) {}

  // The kind with this ordinal and every parameter at its default; none
  // outside 0..68.
  static std::optional<NodeKind> from_ordinal(std::size_t ordinal);

  std::uint8_t ordinal() const { return static_cast<std::uint8_t>(kind_.index()); }
  // Serialised name, the only name ever written ("MultiplyAdd", "Ndi", ...).
  std::string_view name() const;
  // Display title ("Multiply Add", "Video Input", ...).
  std::string_view title() const;
  // Whether the kind carries a parameter record (40 kinds do).
  bool has_params() const;

  template <class K>
  bool is() const {
    return std::holds_alternative<K>(kind_);
  }
  template <class K>
  const K* get_if() const {
    return std::get_if<K>(&kind_);
  }
  template <class K>
  K* get_if() {
    return std::get_if<K>(&kind_);
  }
  const Variant& variant() const { return kind_; }
  Variant& variant() { return kind_; }

  // ---- port queries (never fail; an index past the end answers false,
  // Scalar, Scalar and 0.0) ----
  std::size_t input_count() const;
  bool input_is_switch(std::size_t input) const;
  PortType input_port_type(std::size_t input) const;
  std::size_t output_port_count() const;
  PortType output_port_type(std::size_t output) const;
  // The value an unconnected input takes: the kind's own parameter where it
  // overrides the schema (Envelope duration; AudioInput gain and frequency
  // range; Spirograph and Rosette N and D), else the schema default.
  float default_input_value(std::size_t input) const;

  // An independent copy; a Draw kind's document is shared, not copied.
  NodeKind clone() const;

  // Same kind and every parameter equal (floats by IEEE equality).
  friend bool operator==(const NodeKind&, const NodeKind&);

 private:
  Variant kind_;
};

// The port schema of this kind: chosen by its ordinal, and for Color by its
// space and for FrameSwitch by its mode. Views of constant tables.
NodeSchema schema_for(const NodeKind& kind);

// The 69 serialised names in catalogue order.
std::span<const std::string_view> node_kind_names();
// The 69 titles in catalogue order.
std::span<const std::string_view> node_kind_titles();
// The 73 names reading accepts, in the order an unknown-name message lists
// them (each alias beside its kind, the pair in byte order).
std::span<const std::string_view> node_kind_accepted_names();
// Older names accepted on reading, with the ordinal each stands for.
std::span<const json::Alias> node_kind_aliases();
// The ordinal named by one of the accepted names (aliases included).
std::optional<std::uint8_t> node_kind_ordinal(std::string_view name);

// The externally tagged JSON form: a unit kind as its name, a kind with
// parameters as {"Name": {record}}. Reading from a document tree or buffered
// content follows the reader's source.
json::Status read_json(json::Reader& r, json::Node v, NodeKind& out);
void write_json(json::Writer& w, const NodeKind& v);

// The serialised form of the colour space of a Color kind.
json::Status read_json(json::Reader& r, json::Node v, ColorSpace& out);
void write_json(json::Writer& w, ColorSpace v);

}  // namespace quorvexia::engine::graph
