// The colour side of the evaluator: Color nodes turn three channel inputs
// into one colour, or one colour per point when a channel varies per point.
#include <cstdint>

#include "engine/frame/color.hpp"
#include "engine/graph/eval/eval_internal.hpp"
#include "engine/graph/eval/evaluator.hpp"

namespace quorvexia::engine::graph {
namespace {

RgbF unit_rgb(Rgb8 c) {
  return RgbF{static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
              static_cast<float>(c.b) / 255.0f};
}

// The hue input is in turns, the colour library's in degrees; HSV and HSL
// colours land on the 8-bit grid.
RgbF convert(ColorSpace space, float c0, float c1, float c2) {
  switch (space) {
    case ColorSpace::Rgb:
      return RgbF{c0, c1, c2};
    case ColorSpace::Hsv:
      return unit_rgb(hsv_to_rgb(c0 * 360.0f, c1, c2));
    case ColorSpace::Hsl:
    default:
      return unit_rgb(hsl_to_rgb(c0 * 360.0f, c1, c2));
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

Color Evaluator::eval_color_inner(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                                  std::size_t n) {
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
