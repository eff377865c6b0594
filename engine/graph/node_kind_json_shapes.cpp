// JSON records of the shape kinds: the parametric curve, the outlines and
// solids drawn at a resolution, the rose curves and the line.
#include <concepts>

#include "engine/graph/kind_json.hpp"

namespace quorvexia::engine::graph::kind_json {

static const auto& record_of(Tag<kinds::ParametricCurve>) {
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
static const auto& record_of(Tag<K>) {
  static const auto rec = json::record<K>(K::kName, resolution_field<K>());
  return rec;
}

template <class K>
requires std::same_as<K, kinds::Spirograph> || std::same_as<K, kinds::Rosette>
static const auto& record_of(Tag<K>) {
  static const auto rec = json::record<K>(K::kName,                           //
                                          json::field("rose_n", &K::rose_n),  //
                                          json::field("rose_d", &K::rose_d),  //
                                          resolution_field<K>());
  return rec;
}

static const auto& record_of(Tag<kinds::Line>) {
  static const auto rec = json::record<kinds::Line>("Line", json::field("pivot", &kinds::Line::pivot),
                                                    resolution_field<kinds::Line>());
  return rec;
}

void add_shape_forms(FormTable table) {
  add_forms<kinds::ParametricCurve, kinds::Circle, kinds::Square, kinds::Polygon, kinds::Star, kinds::Wave,
            kinds::Rose, kinds::Spiral, kinds::WaveformTunnel, kinds::SpectrumBars, kinds::Cube,
            kinds::Pyramid, kinds::Octahedron, kinds::Sphere, kinds::Cylinder, kinds::Spirograph,
            kinds::Rosette, kinds::Line>(table);
}

}  // namespace quorvexia::engine::graph::kind_json
