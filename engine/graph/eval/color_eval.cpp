// The colour side of the evaluator: the cache, the cycle and depth guards,
// and the hand-over to the kind's own colour evaluation.
#include <cstdint>

#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"

namespace quorvexia::engine::graph {

Color Evaluator::eval_color(const CompiledGraph& g, const EvalSources& s, std::size_t node, std::size_t port,
                            std::size_t count) {
  if (in_progress_.size() != g.nodes.size()) size_for(g);
  if (const Color* hit = cached_color(node, port, count)) return *hit;
  if (in_progress_[node] & kColorBusy) return Color::black(count);
  if (!enter(node)) return Color::black(count);
  in_progress_[node] |= kColorBusy;
  NodeEval e(*this, g, s, node);
  const auto evaluate = kind_info(g.nodes[node].kind).evaluation.color;
  Color result = evaluate != nullptr ? evaluate(e, count) : Color::black(count);
  in_progress_[node] &= static_cast<std::uint8_t>(~kColorBusy);
  leave();
  store_color(node, port, count, result);
  return result;
}

}  // namespace quorvexia::engine::graph
