#include "engine/graph/ops/shape/shape.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/graph/ops/shape/generators.hpp"
#include "engine/graph/ops/shape/shape_math.hpp"
#include "engine/graph/ops/shape/solids.hpp"
#include "engine/graph/ops/shape/spectrum_bars.hpp"

namespace quorvexia::engine::graph {

using clip::ShapeKind;

namespace {

using OutlineFn = void (*)(const clip::ShapeSettings&, std::uint64_t, const ShapePerPointModulation&,
                           Stroke&);

void one(OutlineFn draw, const clip::ShapeSettings& s, std::uint64_t count, const ShapePerPointModulation& m,
         FrameGraph& out) {
  draw(s, count, m, reuse_stroke(out, 0));
  truncate_frame(out, 1);
}

void spectrum_bars_of(const clip::ShapeSettings& s, FrameGraph& out) {
  const std::size_t bars = std::clamp<std::uint32_t>(s.bar_count, 3, 64);
  std::array<float, 64> levels;
  std::fill_n(levels.begin(), bars, s.bar_level);
  SpectrumBarsParams p;
  p.scale_x = s.scale_x;
  p.scale_y = s.scale_y;
  p.notch_depth = s.notch_depth;
  p.notch_width = 0.3f;
  p.inner_radius = s.inner_radius;
  p.mirror = s.bar_mirror;
  p.circular = s.bar_circular;
  generate_spectrum_bars_into(std::span<const float>(levels.data(), bars), p, s.resolution, out);
}

}  // namespace

void generate_shape_into(const clip::ShapeSettings& s, std::uint64_t requested,
                         const ShapePerPointModulation& m, FrameGraph& out) {
  namespace gen = shape_generators;
  // Node evaluation asks for at most 4096 points; a runaway count from any
  // other caller must not exhaust memory.
  const std::uint64_t count = std::min(requested, kMaxShapePoints);
  switch (s.kind) {
    case ShapeKind::Circle:
      return one(gen::circle, s, count, m, out);
    case ShapeKind::Square:
      return one(gen::square, s, count, m, out);
    case ShapeKind::Polygon:
      return one(gen::polygon, s, count, m, out);
    case ShapeKind::Star:
      return one(gen::star, s, count, m, out);
    case ShapeKind::Wave:
      return one(gen::wave, s, count, m, out);
    case ShapeKind::Rose:
      return one(gen::rose, s, count, m, out);
    case ShapeKind::Spiral:
      return one(gen::spiral, s, count, m, out);
    case ShapeKind::Spirograph:
      return one(gen::spirograph, s, count, m, out);
    case ShapeKind::Rosette:
      return one(gen::rosette, s, count, m, out);
    case ShapeKind::WaveformTunnel:
      return one(gen::waveform_tunnel, s, count, m, out);
    case ShapeKind::Line:
      return one(gen::line, s, count, m, out);
    case ShapeKind::Cube:
    case ShapeKind::Pyramid:
    case ShapeKind::Octahedron:
    case ShapeKind::Sphere:
    case ShapeKind::Cylinder:
      return generate_solid_into(s, count, out);
    case ShapeKind::SpectrumBars:
      return spectrum_bars_of(s, out);
  }
  // A kind value outside the enumeration draws a circle, the default figure.
  one(gen::circle, s, count, m, out);
}

std::vector<Stroke> generate_shape(const clip::ShapeSettings& s, std::uint64_t requested,
                                   const ShapePerPointModulation& m) {
  FrameGraph frame;
  generate_shape_into(s, requested, m, frame);
  return shape_math::strokes_of(std::move(frame));
}

}  // namespace quorvexia::engine::graph
