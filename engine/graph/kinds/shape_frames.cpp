#include "engine/graph/kinds/shape_frames.hpp"

#include <cmath>

#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph::shape_frames {

using clip::ResolutionSetting;
using clip::ShapeKind;
using clip::ShapeSettings;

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

std::uint8_t ShapeInputs::count(std::size_t input) {
  return saturating_cast<std::uint8_t>(std::round(once(input)));
}

float ShapeInputs::per_point(std::size_t input, std::size_t n, std::optional<RcVec>& list) {
  const Scalar v = e.scalar(input, n);
  if (e.connected(input)) {
    const auto* varying = std::get_if<Scalar::Varying>(&v.value);
    if (varying != nullptr && varying->values.size() == n) {
      list = varying->values;  // shared, not copied
    } else {
      std::vector<float> exact = e.buffer(n);
      for (std::size_t i = 0; i < n; ++i) exact[i] = v.at(i);
      list = RcVec(std::move(exact));
    }
  }
  return v.first();
}

std::uint64_t outline_point_count(const ShapeSettings& counts, ResolutionSetting resolution) {
  return clip::point_count(resolution, counts.perimeter_estimate());
}

void return_lists(NodeEval& e, ShapePerPointModulation& mod) {
  for (std::optional<RcVec>* list :
       {&mod.scale_x, &mod.scale_y, &mod.size, &mod.phase_offset, &mod.wave_shape, &mod.wave_cycles,
        &mod.star_depth, &mod.spiral_turns, &mod.spiral_exponent}) {
    if (!*list) continue;
    e.recycle(**list);
    list->reset();
  }
}

void solid_into(NodeEval& e, ShapeKind kind, ResolutionSetting resolution, std::size_t size,
                std::size_t depth, std::optional<std::size_t> segments, FrameGraph& out) {
  ShapeInputs in{e};
  ShapeSettings rec = shape_template(kind);
  rec.size = in.once(size);
  rec.depth = in.once(depth);
  if (segments) rec.segments = in.count(*segments);
  rec.resolution = resolution;
  generate_shape_into(rec, rec.minimal_geometry_count(), {}, out);
}

}  // namespace quorvexia::engine::graph::shape_frames
