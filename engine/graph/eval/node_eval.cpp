#include "engine/graph/eval/node_eval.hpp"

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

}  // namespace quorvexia::engine::graph
