// The shape and curve nodes: each fills a shape settings record from fixed
// values and its inputs, picks the number of outline points from its
// resolution, gathers the per-point values of its wired inputs and hands
// them to the shape generator. The parametric curve builds its one stroke
// point by point here.
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/clip/shape_settings.hpp"
#include "engine/frame/color.hpp"
#include "engine/graph/eval/eval_internal.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/graph/ops/shape/shape.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph::eval_detail {
namespace {

using clip::ResolutionSetting;
using clip::ShapeKind;
using clip::ShapeSettings;

// Outline points per unit of outline length, by resolution.
float points_per_unit(ResolutionSetting r) {
  switch (r) {
    case ResolutionSetting::Low:
      return 12.0f;
    case ResolutionSetting::Medium:
      return 20.0f;
    case ResolutionSetting::High:
      return 32.0f;
    case ResolutionSetting::VeryHigh:
      return 80.0f;
  }
  return 32.0f;
}

// The shape settings every shape node starts from.
ShapeSettings shape_template(ShapeKind kind) {
  ShapeSettings t;
  t.kind = kind;
  t.size = 0.5f;
  t.scale_x = 0.5f;
  t.scale_y = 0.5f;
  t.star_depth = 0.5f;
  t.depth = 0.5f;
  t.wave_cycles = 2.0f;
  t.wave_shape = 0.0f;
  t.phase_offset = 0.0f;
  t.phase_speed = 0.0f;
  t.phase_speed_hz = 0.0f;
  t.phase_spread = 0.0f;
  t.spiral_turns = 3.0f;
  t.spiral_exponent = 1.0f;
  t.square_corner_radius = 0.0f;
  t.angle = 0.0f;
  t.bar_level = 0.0f;
  t.notch_depth = 0.03f;
  t.inner_radius = 0.35f;
  t.polygon_sides = 6;
  t.star_points = 5;
  t.segments = 8;
  t.rose_n = 5;
  t.rose_d = 1;
  t.bar_count = 12;
  t.phase_mod_sync_rate = clip::SyncRate::Bpm;
  t.phase_bpm_sync_rate = clip::SyncRate::Bpm;
  t.resolution = ResolutionSetting::High;
  t.line_pivot = clip::LinePivot::Center;
  t.phase_mod_sync = false;
  t.phase_bpm_sync = false;
  t.bar_mirror = false;
  t.bar_circular = false;
  return t;
}

// A count input: rounded half away from zero, limited to 0..255 (NaN is 0).
std::uint8_t to_count(float v) { return saturating_cast<std::uint8_t>(std::round(v)); }

// Hands the lists of a modulation record back to the evaluator's pool.
void return_lists(Evaluator& ev, ShapePerPointModulation& mod) {
  for (std::optional<RcVec>* list :
       {&mod.scale_x, &mod.scale_y, &mod.size, &mod.phase_offset, &mod.wave_shape, &mod.wave_cycles,
        &mod.star_depth, &mod.spiral_turns, &mod.spiral_exponent}) {
    if (!*list) continue;
    ev.recycle(**list);
    list->reset();
  }
}

// Reading the inputs of one shape node.
struct ShapeReader {
  Evaluator& ev;
  const CompiledGraph& g;
  const EvalSources& s;
  const CompiledNode& cn;

  bool connected(std::size_t input) const { return input < cn.inputs.size() && cn.inputs[input].connected; }

  float once(std::size_t input) { return ev.eval_scalar_input(g, s, cn, input, 1).first(); }

  std::uint8_t count(std::size_t input) { return to_count(once(input)); }

  // A per-point input for n points: returns the value the record receives
  // (the first one) and fills `list` with exactly n values when the input
  // is wired.
  float per_point(std::size_t input, std::size_t n, std::optional<RcVec>& list) {
    const Scalar v = ev.eval_scalar_input(g, s, cn, input, n);
    if (connected(input)) {
      const auto* varying = std::get_if<Scalar::Varying>(&v.value);
      if (varying != nullptr && varying->values.size() == n) {
        list = varying->values;  // shared, not copied
      } else {
        std::vector<float> exact = ev.pooled_buf(n);
        for (std::size_t i = 0; i < n; ++i) exact[i] = v.at(i);
        list = RcVec(std::move(exact));
      }
    }
    return v.first();
  }
};

// Outline points for a record holding only the counts that shape the
// outline: ceil(length × points per unit), limited to 32..4096.
std::uint64_t outline_point_count(const ShapeSettings& counts, ResolutionSetting resolution) {
  const std::uint64_t n =
      saturating_cast<std::uint64_t>(std::ceil(counts.perimeter_estimate() * points_per_unit(resolution)));
  return n < kMinOutlinePoints ? kMinOutlinePoints : (n > kMaxOutlinePoints ? kMaxOutlinePoints : n);
}

void eval_outline(ShapeReader& in, ShapeKind kind, ResolutionSetting resolution, clip::LinePivot pivot,
                  FrameGraph& out) {
  ShapeSettings rec = shape_template(kind);
  ShapePerPointModulation mod;

  // The inputs that shape the outline come first.
  ShapeSettings counts = shape_template(kind);
  switch (kind) {
    case ShapeKind::Square:
      rec.square_corner_radius = counts.square_corner_radius = in.once(2);
      break;
    case ShapeKind::Polygon:
      rec.polygon_sides = counts.polygon_sides = in.count(1);
      break;
    case ShapeKind::Star:
      rec.star_points = counts.star_points = in.count(1);
      break;
    case ShapeKind::Rose:
    case ShapeKind::Spirograph:
    case ShapeKind::Rosette:
      rec.rose_n = counts.rose_n = in.count(1);
      rec.rose_d = counts.rose_d = in.count(2);
      break;
    case ShapeKind::Line:
      counts.size = 1.0f;
      break;
    default:
      break;
  }
  const std::uint64_t n64 = outline_point_count(counts, resolution);
  const auto n = static_cast<std::size_t>(n64);

  switch (kind) {
    case ShapeKind::Circle:
    case ShapeKind::Square:
      rec.scale_x = in.per_point(0, n, mod.scale_x);
      rec.scale_y = in.per_point(1, n, mod.scale_y);
      break;
    case ShapeKind::Polygon:
      rec.size = in.per_point(0, n, mod.size);
      break;
    case ShapeKind::Star:
      rec.size = in.per_point(0, n, mod.size);
      rec.star_depth = in.per_point(2, n, mod.star_depth);
      break;
    case ShapeKind::Wave:
      rec.scale_x = in.per_point(0, n, mod.scale_x);
      rec.scale_y = in.per_point(1, n, mod.scale_y);
      rec.phase_offset = in.per_point(2, n, mod.phase_offset);
      rec.wave_shape = in.per_point(3, n, mod.wave_shape);
      rec.wave_cycles = in.per_point(4, n, mod.wave_cycles);
      break;
    case ShapeKind::Line:
      rec.size = in.per_point(0, n, mod.size);
      rec.angle = in.once(1) * 360.0f;
      rec.line_pivot = pivot;
      break;
    case ShapeKind::Rose:
    case ShapeKind::Spirograph:
    case ShapeKind::Rosette:
      rec.size = in.per_point(0, n, mod.size);
      break;
    case ShapeKind::Spiral:
    case ShapeKind::WaveformTunnel:
      rec.size = in.per_point(0, n, mod.size);
      rec.spiral_turns = in.per_point(1, n, mod.spiral_turns);
      rec.spiral_exponent = in.per_point(2, n, mod.spiral_exponent);
      break;
    default:
      break;
  }
  generate_shape_into(rec, n64, mod, out);
  return_lists(in.ev, mod);
}

// The solids take size and depth once per frame (and a segment count for
// the round ones); the generator decides their point count.
void eval_solid(ShapeReader& in, ShapeKind kind, ResolutionSetting resolution, FrameGraph& out) {
  ShapeSettings rec = shape_template(kind);
  rec.size = in.once(0);
  rec.depth = in.once(1);
  if (kind == ShapeKind::Sphere || kind == ShapeKind::Cylinder) rec.segments = in.count(2);
  rec.resolution = resolution;
  generate_shape_into(rec, rec.minimal_geometry_count(), {}, out);
}

std::size_t curve_point_count(ResolutionSetting r) {
  switch (r) {
    case ResolutionSetting::Low:
      return 128;
    case ResolutionSetting::Medium:
      return 256;
    case ResolutionSetting::High:
      return 512;
    case ResolutionSetting::VeryHigh:
      return 2048;
  }
  return 512;
}

void eval_parametric_curve(ShapeReader& in, const kinds::ParametricCurve& params, FrameGraph& out) {
  const std::size_t n = curve_point_count(params.resolution);
  const Scalar xs = in.ev.eval_scalar_input(in.g, in.s, in.cn, 0, n);
  const Scalar ys = in.ev.eval_scalar_input(in.g, in.s, in.cn, 1, n);
  const Scalar zs = in.ev.eval_scalar_input(in.g, in.s, in.cn, 2, n);
  const Scalar scales = in.ev.eval_scalar_input(in.g, in.s, in.cn, 3, n);
  const Scalar rotations = in.ev.eval_scalar_input(in.g, in.s, in.cn, 4, n);
  Color colors;
  if (in.connected(5)) {
    const InputSlot& slot = in.cn.inputs[5];
    colors = in.ev.eval_color(in.g, in.s, slot.source, slot.port, n);
  } else {
    const ColorTriple& d = params.default_color;
    colors = Color::uniform(RgbF{d[0], d[1], d[2]}, n);
  }

  constexpr float kTwoPi = 6.2831855f;
  Stroke& stroke = reuse_stroke(out, 0);
  stroke.points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float x = xs.at(i), y = ys.at(i), sc = scales.at(i);
    const float a = rotations.at(i) * kTwoPi;
    const float c = std::cos(a), sn = std::sin(a);
    const RgbF rgb = colors.at(i);
    PathPoint p;
    p.x = sc * (x * c - y * sn);
    p.y = sc * (x * sn + y * c);
    p.z = zs.at(i);
    p.r = quantise_channel(rgb.r);
    p.g = quantise_channel(rgb.g);
    p.b = quantise_channel(rgb.b);
    stroke.points.push_back(p);
  }
  truncate_frame(out, 1);
}

template <class K>
ResolutionSetting resolution_of(const K& k) {
  if constexpr (requires { k.resolution; }) {
    return k.resolution;
  } else {
    return ResolutionSetting::High;
  }
}

}  // namespace

void eval_shape_frame_into(Evaluator& ev, const CompiledGraph& g, const EvalSources& s,
                           const CompiledNode& cn, FrameGraph& out) {
  ShapeReader in{ev, g, s, cn};
  const ResolutionSetting resolution =
      std::visit([](const auto& k) { return resolution_of(k); }, cn.kind.variant());

  if (const auto* curve = cn.kind.get_if<kinds::ParametricCurve>())
    return eval_parametric_curve(in, *curve, out);

  switch (cn.kind.ordinal()) {
    case ord<kinds::Circle>():
      return eval_outline(in, ShapeKind::Circle, resolution, {}, out);
    case ord<kinds::Square>():
      return eval_outline(in, ShapeKind::Square, resolution, {}, out);
    case ord<kinds::Polygon>():
      return eval_outline(in, ShapeKind::Polygon, resolution, {}, out);
    case ord<kinds::Star>():
      return eval_outline(in, ShapeKind::Star, resolution, {}, out);
    case ord<kinds::Wave>():
      return eval_outline(in, ShapeKind::Wave, resolution, {}, out);
    case ord<kinds::Rose>():
      return eval_outline(in, ShapeKind::Rose, resolution, {}, out);
    case ord<kinds::Spiral>():
      return eval_outline(in, ShapeKind::Spiral, resolution, {}, out);
    case ord<kinds::Spirograph>():
      return eval_outline(in, ShapeKind::Spirograph, resolution, {}, out);
    case ord<kinds::Rosette>():
      return eval_outline(in, ShapeKind::Rosette, resolution, {}, out);
    case ord<kinds::WaveformTunnel>():
      return eval_outline(in, ShapeKind::WaveformTunnel, resolution, {}, out);
    case ord<kinds::Line>():
      return eval_outline(in, ShapeKind::Line, resolution, cn.kind.get_if<kinds::Line>()->pivot, out);
    case ord<kinds::Cube>():
      return eval_solid(in, ShapeKind::Cube, resolution, out);
    case ord<kinds::Pyramid>():
      return eval_solid(in, ShapeKind::Pyramid, resolution, out);
    case ord<kinds::Octahedron>():
      return eval_solid(in, ShapeKind::Octahedron, resolution, out);
    case ord<kinds::Sphere>():
      return eval_solid(in, ShapeKind::Sphere, resolution, out);
    case ord<kinds::Cylinder>():
      return eval_solid(in, ShapeKind::Cylinder, resolution, out);
    default:
      return truncate_frame(out, 0);
  }
}

}  // namespace quorvexia::engine::graph::eval_detail
