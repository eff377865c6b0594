// The colour side of the evaluator: Color nodes turn three channel inputs
// into one colour, or one colour per point when a channel varies per point.
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/engine/graph/eval/eval_internal.hpp"
#include "engine/engine/graph/eval/evaluator.hpp"
#include "engine/types/color.hpp"

namespace quorvexia::engine::graph {
namespace {

float on_grid(float c) { return static_cast<float>(quantise_channel(c)) / 255.0f; }

std::int32_t floor_to_i32(float x) {
  const float f = std::floor(x);
  if (std::isnan(f)) return 0;
  if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(f);
}

RgbF hsv(float c0, float s, float v) {
  const float x = (c0 * 360.0f) / 60.0f;
  const std::int32_t w = floor_to_i32(x);
  std::int32_t sector = w % 6;
  if (sector < 0) sector += 6;
  const float f = x - static_cast<float>(w);
  const float p = (1.0f - s) * v;
  const float q = (1.0f - f * s) * v;
  const float t = (1.0f - (1.0f - f) * s) * v;
  RgbF c;
  switch (sector) {
    case 0: c = {v, t, p}; break;
    case 1: c = {q, v, p}; break;
    case 2: c = {p, v, t}; break;
    case 3: c = {p, q, v}; break;
    case 4: c = {t, p, v}; break;
    default: c = {v, p, q}; break;
  }
  return RgbF{on_grid(c.r), on_grid(c.g), on_grid(c.b)};
}

RgbF convert(ColorSpace space, float c0, float c1, float c2) {
  switch (space) {
    case ColorSpace::Rgb:
      return RgbF{c0, c1, c2};
    case ColorSpace::Hsv:
      return hsv(c0, c1, c2);
    case ColorSpace::Hsl:
    default: {
      const Rgb8 rgb = hsl_to_rgb(c0 * 360.0f, c1, c2);
      return RgbF{static_cast<float>(rgb.r) / 255.0f, static_cast<float>(rgb.g) / 255.0f,
                  static_cast<float>(rgb.b) / 255.0f};
    }
  }
}

}  // namespace

Color Evaluator::eval_color(const CompiledGraph& g, const EvalSources& s, std::size_t node, std::size_t port,
                            std::size_t count) {
  if (in_progress_.size() != g.nodes.size()) size_for(g);
  if (const Color* hit = cached_color(node, port, count)) return *hit;
  if (in_progress_[node] & kColorBusy) return Color::black(count);
  if (!enter(node)) return Color::black(count);
  in_progress_[node] |= kColorBusy;
  Color result = eval_color_inner(g, s, node, count);
  in_progress_[node] &= static_cast<std::uint8_t>(~kColorBusy);
  leave();
  store_color(node, port, count, result);
  return result;
}

Color Evaluator::eval_color_inner(const CompiledGraph& g, const EvalSources& s, std::size_t node, std::size_t n) {
  const CompiledNode& cn = g.nodes[node];
  const kinds::Color* params = cn.kind.get_if<kinds::Color>();
  if (params == nullptr) return Color::black(n);
  const Scalar c0 = eval_scalar_input(g, s, cn, 0, n);
  const Scalar c1 = eval_scalar_input(g, s, cn, 1, n);
  const Scalar c2 = eval_scalar_input(g, s, cn, 2, n);
  if (!c0.is_varying() && !c1.is_varying() && !c2.is_varying()) {
    return Color::uniform(convert(params->space, c0.first(), c1.first(), c2.first()), n);
  }
  auto list = color_target(node, n);
  for (std::size_t i = 0; i < n; ++i) (*list)[i] = convert(params->space, c0.at(i), c1.at(i), c2.at(i));
  return Color{Color::Varying{std::move(list)}};
}

}  // namespace quorvexia::engine::graph
