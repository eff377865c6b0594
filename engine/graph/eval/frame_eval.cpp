// The frame side of the evaluator: one branch per node kind that produces a
// frame. Frames are shared and never changed once handed out.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/graph/eval/eval_internal.hpp"
#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/ops/camera.hpp"
#include "engine/graph/ops/colorize.hpp"
#include "engine/graph/ops/dotter.hpp"
#include "engine/graph/ops/duplicator.hpp"
#include "engine/graph/ops/frame_helpers.hpp"
#include "engine/graph/ops/shape/spectrum_bars.hpp"
#include "engine/graph/ops/trim.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::graph {
namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// One empty list shared by every empty result; frames are never changed
// once handed out, so sharing it is safe.
Frame empty_frame() {
  static const Frame kEmpty = std::make_shared<const FrameGraph>();
  return kEmpty;
}

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A scalar as a per-point camera parameter; it must outlive the result.
PointParam point_param(const Scalar& s) {
  if (const auto* v = std::get_if<Scalar::Varying>(&s.value)) return PointParam{0.0f, v->values.span()};
  return PointParam{s.first(), {}};
}

}  // namespace

std::expected<Frame, EvalError> Evaluator::eval_frame(const CompiledGraph& g, const EvalSources& s,
                                                      std::size_t node) {
  if (in_progress_.size() != g.nodes.size()) size_for(g);
  if (const Frame* hit = cached_frame(node)) return *hit;
  if (in_progress_[node] & kFrameBusy) return empty_frame();
  if (!enter(node)) return empty_frame();
  in_progress_[node] |= kFrameBusy;
  auto result = eval_frame_inner(g, s, node);
  in_progress_[node] &= static_cast<std::uint8_t>(~kFrameBusy);
  leave();
  return result;
}

std::expected<Frame, EvalError> Evaluator::eval_frame_input_at(const CompiledGraph& g, const EvalSources& s,
                                                               const CompiledNode& node, std::size_t input) {
  if (input >= node.inputs.size() || !node.inputs[input].connected) return empty_frame();
  return eval_frame(g, s, node.inputs[input].source);
}

std::expected<Frame, EvalError> Evaluator::eval_frame_inner(const CompiledGraph& g, const EvalSources& s,
                                                            std::size_t node) {
  using eval_detail::ord;
  const CompiledNode& cn = g.nodes[node];
  const auto frame_in = [&](std::size_t i) { return eval_frame_input_at(g, s, cn, i); };
  const auto once = [&](std::size_t i) { return read_once(g, s, cn, i); };
  const auto source_frame = [&]() -> const Frame* {
    const auto it = s.source_frames.find(node);
    return it == s.source_frames.end() || !it->second ? nullptr : &it->second;
  };

  // Writes this node's frame into its own list of the last tick.
  const auto write = [&](auto&& fill) -> Frame {
    std::shared_ptr<FrameGraph> out = frame_target(node);
    fill(*out);
    return out;
  };

  Frame result;
  switch (cn.kind.ordinal()) {
    case ord<kinds::Ndi>():
    case ord<kinds::File>():
    case ord<kinds::FxInput>():
    case ord<kinds::Text>(): {
      const Frame* f = source_frame();
      result = f ? *f : empty_frame();
      break;
    }
    case ord<kinds::Draw>(): {
      const Frame* f = source_frame();
      if (f == nullptr) {
        result = empty_frame();
        break;
      }
      const float p = clamp01(once(0)), t = clamp01(once(1)), fade = clamp01(once(2));
      const float start = p - t > 0.0f ? p - t : 0.0f;
      result = (p >= 1.0f && start <= 0.0f && fade <= 0.0f)
                   ? *f
                   : write([&](FrameGraph& out) { apply_animated_trim_path_into(**f, start, p, fade, out); });
      break;
    }
    case ord<kinds::TrimPath>(): {
      auto f = frame_in(0);
      if (!f) return f;
      const float end = once(1), start = once(2), fade = once(3);
      const bool start_off = start == 0.0f || (start < 0.0f && std::isfinite(start));
      const bool end_off = std::isfinite(end) && end >= 1.0f;
      const bool fade_off = fade == 0.0f || (fade < 0.0f && std::isfinite(fade));
      result = (start_off && end_off && fade_off) ? *f : write([&](FrameGraph& out) {
        apply_animated_trim_path_into(**f, start, end, fade, out);
      });
      break;
    }
    case ord<kinds::CameraProjection>(): {
      auto f = frame_in(0);
      if (!f) return f;
      std::size_t n = count_frame_points(**f);
      if (n == 0) n = 1;
      // Translation in units of 2.5, angles in half turns.
      constexpr std::array<float, 6> kUnits{2.5f, 2.5f, 2.5f, 180.0f, 180.0f, 180.0f};
      std::array<Scalar, 6> in;
      for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = scaled(eval_scalar_input(g, s, cn, i + 1, n), kUnits[i]);
      const CameraParams params{point_param(in[0]), point_param(in[1]), point_param(in[2]),
                                point_param(in[3]), point_param(in[4]), point_param(in[5])};
      result = write([&](FrameGraph& out) { apply_camera_to_frame_per_point_into(**f, params, out); });
      for (Scalar& v : in) recycle(v);
      break;
    }
    case ord<kinds::Duplicator>(): {
      auto f = frame_in(0);
      if (!f) return f;
      const float amount = once(1), rotation = once(2) * 720.0f, scale = once(3), sx = once(4), sy = once(5);
      const clip::MirrorMode mirror = cn.kind.get_if<kinds::Duplicator>()->mirror_mode;
      result = write([&](FrameGraph& out) {
        apply_duplicator_into(**f, mirror, amount, rotation, scale, sx, sy, kFramePointBudget, out);
      });
      break;
    }
    case ord<kinds::Colorize>(): {
      auto f = frame_in(0);
      if (!f) return f;
      std::size_t n = count_frame_points(**f);
      if (n == 0) n = 1;
      const InputSlot& slot = cn.inputs[1];
      Color color;
      if (slot.connected) {
        color = eval_color(g, s, slot.source, slot.port, n);
      } else {
        const ColorTriple& d = cn.kind.get_if<kinds::Colorize>()->default_color;
        color = Color::uniform(RgbF{d[0], d[1], d[2]}, n);
      }
      const bool keep_brightness = once(2) >= 0.5f, keep_saturation = once(3) >= 0.5f;
      const float fade_ends = once(4), amount = once(5);
      result = write([&](FrameGraph& out) {
        out = **f;  // reuses the list's storage
        out =
            apply_colorize(std::move(out), color.arg(), keep_brightness, keep_saturation, fade_ends, amount);
      });
      break;
    }
    case ord<kinds::Brightness>():
    case ord<kinds::LaserChase>(): {
      auto f = frame_in(0);
      if (!f) return f;
      const float raw = cn.kind.is<kinds::Brightness>() ? once(1) : eval_scalar(g, s, node, 1, 1).first();
      const float b = clamp01(raw);
      result = std::fabs(b - 1.0f) > kEpsilon
                   ? write([&](FrameGraph& out) { apply_brightness_into(**f, b, out); })
                   : *f;
      break;
    }
    case ord<kinds::Merge>(): {
      std::shared_ptr<FrameGraph> out = frame_target(node);
      std::size_t at = 0;
      for (const InputSlot& slot : cn.inputs) {
        if (!slot.connected) continue;
        auto f = eval_frame(g, s, slot.source);
        if (!f) return f;
        for (const FrameSegment& seg : **f) assign_segment(*out, at++, seg);
      }
      truncate_frame(*out, at);
      result = std::move(out);
      break;
    }
    case ord<kinds::FrameSwitch>(): {
      const float sel = once(0);
      if (!std::isfinite(sel)) {
        result = empty_frame();
        break;
      }
      const BlendMode mode = cn.kind.get_if<kinds::FrameSwitch>()->mode;
      if (mode == BlendMode::Cut) {
        auto f = frame_in(sel < 0.5f ? 1 : 2);
        if (!f) return f;
        result = *f;
        break;
      }
      if (sel <= 0.0f || sel >= 1.0f) {
        auto f = frame_in(sel <= 0.0f ? 1 : 2);
        if (!f) return f;
        result = *f;
        break;
      }
      auto a = frame_in(1);
      if (!a) return a;
      auto b = frame_in(2);
      if (!b) return b;
      BlendParams params;
      params.amount = sel;
      params.seam = once(3);
      params.mode = mode;
      params.reverse = once(4) >= 0.5f;
      MorphTrack& track = morph_tracks_[MorphTrackKey{cn.stable_id, s.laser_index}];
      result = write([&](FrameGraph& out) { apply_blend_tracked_into(**a, **b, params, track, out); });
      break;
    }
    case ord<kinds::Output>(): {
      auto f = frame_in(0);
      if (!f) return f;
      OutputTransform t;
      t.scale_x = once(1);
      t.scale_y = once(2);
      t.shift_x = once(3);
      t.shift_y = once(4);
      t.rotation = once(5) * 180.0f;
      result = write([&](FrameGraph& out) { apply_output_transform_into(**f, t, out); });
      break;
    }
    case ord<kinds::SpectrumBars>(): {
      const float bars_in = once(1);
      const std::size_t bars =
          std::isfinite(bars_in) ? static_cast<std::size_t>(std::clamp(std::round(bars_in), 3.0f, 64.0f)) : 3;
      const Scalar level = eval_scalar_input(g, s, cn, 0, bars);
      std::array<float, 64> levels{};
      for (std::size_t i = 0; i < bars; ++i) levels[i] = level.at(i);
      SpectrumBarsParams params;
      params.scale_x = once(2);
      params.scale_y = once(3);
      params.notch_depth = once(4);
      params.notch_width = once(5);
      params.mirror = once(6) >= 0.5f;
      params.circular = once(7) >= 0.5f;
      params.inner_radius = once(8);
      const clip::ResolutionSetting resolution = cn.kind.get_if<kinds::SpectrumBars>()->resolution;
      result = write([&](FrameGraph& out) {
        generate_spectrum_bars_into(std::span<const float>(levels.data(), bars), params, resolution, out);
      });
      break;
    }
    case ord<kinds::Dotter>(): {
      auto f = frame_in(0);
      if (!f) return f;
      DotterParams params;
      params.count = once(1);
      params.phase = once(2);
      params.path_mix = once(3);
      params.corner_threshold = once(4);
      params.corner_mode = cn.kind.get_if<kinds::Dotter>()->corner_mode;
      Color color;
      const InputSlot& slot = cn.inputs[5];
      if (slot.connected) {
        const std::int32_t c = std::clamp(saturating_cast<std::int32_t>(std::round(params.count)), 1, 200);
        color = eval_color(g, s, slot.source, slot.port, static_cast<std::size_t>(c));
        params.color = color.arg();
      }
      result = write([&](FrameGraph& out) { apply_dotter_into(**f, params, out); });
      break;
    }
    case ord<kinds::ParametricCurve>():
    case ord<kinds::Circle>():
    case ord<kinds::Square>():
    case ord<kinds::Polygon>():
    case ord<kinds::Star>():
    case ord<kinds::Wave>():
    case ord<kinds::Rose>():
    case ord<kinds::Spiral>():
    case ord<kinds::Spirograph>():
    case ord<kinds::Rosette>():
    case ord<kinds::WaveformTunnel>():
    case ord<kinds::Line>():
    case ord<kinds::Cube>():
    case ord<kinds::Pyramid>():
    case ord<kinds::Octahedron>():
    case ord<kinds::Sphere>():
    case ord<kinds::Cylinder>():
      result = write([&](FrameGraph& out) { eval_detail::eval_shape_frame_into(*this, g, s, cn, out); });
      break;
    default:
      return std::unexpected(EvalError{EvalError::UnsupportedNode{node}});
  }
  frame_cache_[node] = result;
  return result;
}

}  // namespace quorvexia::engine::graph
