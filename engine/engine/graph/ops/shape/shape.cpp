#include "engine/engine/graph/ops/shape/shape.hpp"

#include <algorithm>

#include "engine/engine/graph/ops/shape/generators.hpp"
#include "engine/engine/graph/ops/shape/solids.hpp"
#include "engine/engine/graph/ops/shape/spectrum_bars.hpp"

namespace quorvexia::engine::graph {

using clip::ShapeKind;

namespace {

std::vector<Stroke> one(Stroke s) {
  std::vector<Stroke> out;
  out.push_back(std::move(s));
  return out;
}

std::vector<Stroke> spectrum_bars_of(const clip::ShapeSettings& s) {
  const std::size_t bars = std::clamp<std::uint32_t>(s.bar_count, 3, 64);
  const std::vector<float> levels(bars, s.bar_level);
  SpectrumBarsParams p;
  p.scale_x = s.scale_x;
  p.scale_y = s.scale_y;
  p.notch_depth = s.notch_depth;
  p.notch_width = 0.3f;
  p.inner_radius = s.inner_radius;
  p.mirror = s.bar_mirror;
  p.circular = s.bar_circular;
  return generate_spectrum_bars(levels, p, s.resolution);
}

}  // namespace

std::vector<Stroke> generate_shape(const clip::ShapeSettings& s, std::uint64_t requested,
                                   const ShapePerPointModulation& m) {
  namespace gen = shape_generators;
  // Node evaluation asks for at most 4096 points; a runaway count from any
  // other caller must not exhaust memory.
  const std::uint64_t count = std::min(requested, kMaxShapePoints);
  switch (s.kind) {
    case ShapeKind::Circle: return one(gen::circle(s, count, m));
    case ShapeKind::Square: return one(gen::square(s, count, m));
    case ShapeKind::Polygon: return one(gen::polygon(s, count, m));
    case ShapeKind::Star: return one(gen::star(s, count, m));
    case ShapeKind::Wave: return one(gen::wave(s, count, m));
    case ShapeKind::Rose: return one(gen::rose(s, count, m));
    case ShapeKind::Spiral: return one(gen::spiral(s, count, m));
    case ShapeKind::Spirograph: return one(gen::spirograph(s, count, m));
    case ShapeKind::Rosette: return one(gen::rosette(s, count, m));
    case ShapeKind::WaveformTunnel: return one(gen::waveform_tunnel(s, count, m));
    case ShapeKind::Line: return one(gen::line(s, count, m));
    case ShapeKind::Cube:
    case ShapeKind::Pyramid:
    case ShapeKind::Octahedron:
    case ShapeKind::Sphere:
    case ShapeKind::Cylinder: return generate_solid(s, count);
    case ShapeKind::SpectrumBars: return spectrum_bars_of(s);
  }
  // A kind value outside the enumeration draws a circle, the default figure.
  return one(gen::circle(s, count, m));
}

}  // namespace quorvexia::engine::graph
