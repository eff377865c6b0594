// NodeKind: the closed catalogue of node types a node graph can hold. Each
// value is one of 69 kinds (ordinal 0..68) together with the parameters that
// configure it without passing through a port. `NodeKinds` below is the one
// list of kinds in ordinal order; everything else about a kind is in its
// declaration (engine/graph/kinds/). The port questions (counts, port types,
// switch flags, defaults of unconnected inputs) are answered from the kind's
// port schema.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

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

// A list of kinds; the position in the list is the ordinal.
template <class... K>
struct KindList {};

// The kinds in catalogue order: the position of a kind is its ordinal, the
// number the files store.
using NodeKinds = KindList<
    kinds::Oscillator, kinds::Envelope, kinds::Sequencer, kinds::Random, kinds::Counter, kinds::AudioInput,
    kinds::DmxInput, kinds::OscInput, kinds::MidiInput, kinds::Add, kinds::Subtract, kinds::Multiply,
    kinds::Divide, kinds::MultiplyAdd, kinds::ParametricCurve, kinds::Circle, kinds::Square, kinds::Polygon,
    kinds::Star, kinds::Wave, kinds::Rose, kinds::Spiral, kinds::Spirograph, kinds::Rosette,
    kinds::WaveformTunnel, kinds::Line, kinds::SpectrumBars, kinds::Cube, kinds::Pyramid, kinds::Octahedron,
    kinds::Sphere, kinds::Cylinder, kinds::Ndi, kinds::File, kinds::FxInput, kinds::Text, kinds::Draw,
    kinds::TrimPath, kinds::CameraProjection, kinds::Color, kinds::Dotter, kinds::Duplicator, kinds::Colorize,
    kinds::ToChannelsRgb, kinds::Phasor, kinds::Bpm, kinds::LaserIndex, kinds::Timecode, kinds::LaserChase,
    kinds::Noise, kinds::Sin, kinds::Cos, kinds::Abs, kinds::Power, kinds::Min, kinds::Max, kinds::Mod,
    kinds::Clamp, kinds::Mix, kinds::MapRange, kinds::Remap, kinds::FromPolar, kinds::ToPolar, kinds::Merge,
    kinds::ScalarSwitch, kinds::FrameSwitch, kinds::Brightness, kinds::Output, kinds::Note>;

namespace node_kind_detail {

template <class K, class... Ts>
constexpr std::size_t ordinal_in(KindList<Ts...>*) {
  constexpr bool same[] = {std::is_same_v<K, Ts>...};
  for (std::size_t i = 0; i < sizeof...(Ts); ++i)
    if (same[i]) return i;
  return sizeof...(Ts);
}

template <class... Ts>
constexpr std::size_t count(KindList<Ts...>*) {
  return sizeof...(Ts);
}

template <class... Ts>
constexpr std::size_t largest_size(KindList<Ts...>*) {
  std::size_t largest = 1;
  for (std::size_t size : {sizeof(Ts)...})
    if (size > largest) largest = size;
  return largest;
}

template <class... Ts>
constexpr std::size_t largest_alignment(KindList<Ts...>*) {
  std::size_t largest = 1;
  for (std::size_t alignment : {alignof(Ts)...})
    if (alignment > largest) largest = alignment;
  return largest;
}

}  // namespace node_kind_detail

// One kind of the catalogue with its parameters, held in place. Copying,
// moving, destroying and comparing go through a table by ordinal defined
// in node_kind.cpp: a 69-way std::variant compiles its special members and
// its comparison into every file that copies or compares one, at whole
// seconds each.
class NodeKind {
  static constexpr NodeKinds* kList = nullptr;

 public:
  static constexpr std::size_t kCount = node_kind_detail::count(kList);
  static_assert(kCount == kNodeKindCount);

  // The ordinal of kind K; kCount for a type that is not a kind.
  template <class K>
  static constexpr std::size_t ordinal_of = node_kind_detail::ordinal_in<K>(kList);

  template <class K>
  static constexpr bool is_kind_v = ordinal_of<K> < kCount;

  // An Oscillator with a sine waveform.
  NodeKind();
  NodeKind(const NodeKind&);
  NodeKind(NodeKind&&) noexcept;
  NodeKind& operator=(const NodeKind&);
  NodeKind& operator=(NodeKind&&) noexcept;
  ~NodeKind();
  template <class K>
  requires is_kind_v<std::remove_cvref_t<K>> NodeKind(K&& kind)
      : ordinal_(static_cast<std::uint8_t>(ordinal_of<std::remove_cvref_t<K>>)) {
    ::new (static_cast<void*>(storage_)) std::remove_cvref_t<K>(std::forward<K>(kind));
  }

  // The kind with this ordinal and every parameter at its default; none
  // outside 0..68.
  static std::optional<NodeKind> from_ordinal(std::size_t ordinal);

  std::uint8_t ordinal() const { return ordinal_; }
  // Serialised name, the only name ever written ("MultiplyAdd", "Ndi", ...).
  std::string_view name() const;
  // Display title ("Multiply Add", "Video Input", ...).
  std::string_view title() const;
  // Whether the kind carries a parameter record (40 kinds do).
  bool has_params() const;

  template <class K>
  bool is() const {
    return ordinal_ == ordinal_of<K>;
  }
  template <class K>
  const K* get_if() const {
    static_assert(is_kind_v<K>);
    return is<K>() ? std::launder(reinterpret_cast<const K*>(storage_)) : nullptr;
  }
  template <class K>
  K* get_if() {
    static_assert(is_kind_v<K>);
    return is<K>() ? std::launder(reinterpret_cast<K*>(storage_)) : nullptr;
  }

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
  struct Uninitialised {};
  explicit NodeKind(Uninitialised) {}

  alignas(
      node_kind_detail::largest_alignment(kList)) std::byte storage_[node_kind_detail::largest_size(kList)];
  std::uint8_t ordinal_ = 0;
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
