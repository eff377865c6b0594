// The frame side of the evaluator: the cache, the cycle and depth guards,
// and the hand-over to the kind's own frame evaluation. Frames are shared
// and never changed once handed out.
#include <cstdint>

#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"

namespace quorvexia::engine::graph {

std::expected<Frame, EvalError> Evaluator::eval_frame(const CompiledGraph& g, const EvalSources& s,
                                                      std::size_t node) {
  if (in_progress_.size() != g.nodes.size()) size_for(g);
  if (const Frame* hit = cached_frame(node)) return *hit;
  if (in_progress_[node] & kFrameBusy) return empty_frame();
  if (!enter(node)) return empty_frame();
  in_progress_[node] |= kFrameBusy;
  NodeEval e(*this, g, s, node);
  const KindEvaluation& kind = kind_info(g.nodes[node].kind).evaluation;
  std::expected<Frame, EvalError> result = std::unexpected(EvalError{EvalError::UnsupportedNode{node}});
  if (kind.frame != nullptr) {
    result = kind.frame(e);
  } else if (kind.frame_into != nullptr) {
    result = e.write([&](FrameGraph& out) { kind.frame_into(e, out); });
  }
  in_progress_[node] &= static_cast<std::uint8_t>(~kFrameBusy);
  leave();
  if (result) frame_cache_[node] = *result;
  return result;
}

std::expected<Frame, EvalError> Evaluator::eval_frame_input_at(const CompiledGraph& g, const EvalSources& s,
                                                               const CompiledNode& node, std::size_t input) {
  if (input >= node.inputs.size() || !node.inputs[input].connected) return empty_frame();
  return eval_frame(g, s, node.inputs[input].source);
}

}  // namespace quorvexia::engine::graph
