#include "engine/graph/eval/node_eval.hpp"

#include <cmath>

#include "engine/graph/ops/frame_helpers.hpp"

namespace quorvexia::engine::graph {

Frame empty_frame() {
  static const Frame kEmpty = std::make_shared<const FrameGraph>();
  return kEmpty;
}

float NodeEval::unit_factor(std::size_t input) const {
  const InputSpec* spec = schema_for(cn_.kind).input(input);
  return spec == nullptr ? 1.0f : spec->unit_factor;
}

Color NodeEval::color(std::size_t input, std::size_t n, RgbF fallback) {
  if (!connected(input)) return Color::uniform(fallback, n);
  const InputSlot& slot = cn_.inputs[input];
  return ev_.eval_color(g_, s_, slot.source, slot.port, n);
}

Frame NodeEval::dimmed(const Frame& frame, float brightness) {
  constexpr float kEpsilon = 1.1920929e-7f;
  const float b = brightness < 0.0f ? 0.0f : (brightness > 1.0f ? 1.0f : brightness);
  // A NaN brightness leaves the frame as it is.
  if (std::fabs(b - 1.0f) > kEpsilon)
    return write([&](FrameGraph& out) { apply_brightness_into(*frame, b, out); });
  return frame;
}

}  // namespace quorvexia::engine::graph
