// The scalar side of the evaluator: the cache, the cycle and depth guards,
// and the hand-over to the kind's own scalar evaluation.
#include <cstdint>

#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"

namespace quorvexia::engine::graph {

Scalar Evaluator::eval_scalar(const CompiledGraph& g, const EvalSources& s, std::size_t node,
                              std::size_t port, std::size_t count) {
  if (in_progress_.size() != g.nodes.size()) size_for(g);
  if (const Scalar* hit = cached_scalar(node, port, count)) return *hit;
  if (in_progress_[node] & kScalarBusy) return Scalar::uniform(0.0f, count);
  if (!enter(node)) return Scalar::uniform(0.0f, count);
  in_progress_[node] |= kScalarBusy;
  NodeEval e(*this, g, s, node);
  const auto evaluate = kind_info(g.nodes[node].kind).evaluation.scalar;
  Scalar result = evaluate != nullptr ? evaluate(e, port, count) : Scalar::uniform(0.0f, count);
  in_progress_[node] &= static_cast<std::uint8_t>(~kScalarBusy);
  leave();
  store_scalar(node, port, count, result);
  return result;
}

}  // namespace quorvexia::engine::graph
