// The tests' access point to the evaluator's internals: evaluating one
// output directly, reading the caches, the buffer pool and the state of
// stateful nodes, and drawing one shape node into a given list. Only tests
// and benchmarks include it; the evaluator's public interface stays what
// its owner uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/graph/eval/evaluator.hpp"
#include "engine/graph/eval/node_eval.hpp"
#include "engine/graph/kinds/kind_info.hpp"

namespace quorvexia::engine::graph {

struct EvaluatorTestAccess {
  static Scalar eval_scalar(Evaluator& ev, const CompiledGraph& g, const EvalSources& s, std::size_t node,
                            std::size_t port, std::size_t count) {
    return ev.eval_scalar(g, s, node, port, count);
  }
  static Color eval_color(Evaluator& ev, const CompiledGraph& g, const EvalSources& s, std::size_t node,
                          std::size_t port, std::size_t count) {
    return ev.eval_color(g, s, node, port, count);
  }
  static void size_for(Evaluator& ev, const CompiledGraph& g) { ev.size_for(g); }

  static const Frame* cached_frame(const Evaluator& ev, std::size_t node) { return ev.cached_frame(node); }
  static const Scalar* cached_scalar(const Evaluator& ev, std::size_t node, std::size_t port,
                                     std::size_t count) {
    return ev.cached_scalar(node, port, count);
  }
  static const Color* cached_color(const Evaluator& ev, std::size_t node, std::size_t port,
                                   std::size_t count) {
    return ev.cached_color(node, port, count);
  }

  // f(ScalarKey, const Scalar&) for every cached scalar; f(node, const Frame&)
  // for every cached frame.
  template <class F>
  static void for_each_cached_scalar(const Evaluator& ev, F&& f) {
    ev.for_each_cached_scalar(std::forward<F>(f));
  }
  template <class F>
  static void for_each_cached_frame(const Evaluator& ev, F&& f) {
    ev.for_each_cached_frame(std::forward<F>(f));
  }

  static std::size_t buffer_pool_size(const Evaluator& ev) { return ev.buffer_pool_size(); }
  static std::vector<float> pooled_buf(Evaluator& ev, std::size_t n) { return ev.pooled_buf(n); }

  static const ByStableId<EnvelopeState>& envelope_states(const Evaluator& ev) {
    return ev.states_.envelopes;
  }
  static const ByStableId<double>& envelope_triggers(const Evaluator& ev) {
    return ev.states_.envelope_triggers;
  }
  static const ByStableId<PhasorState>& phasor_states(const Evaluator& ev) { return ev.states_.phasors; }

  // Draws a shape, solid or parametric-curve node over `out`, as the
  // evaluator does into the node's own list.
  static void shape_frame_into(Evaluator& ev, const CompiledGraph& g, const EvalSources& s,
                               const CompiledNode& cn, FrameGraph& out) {
    const std::size_t node = static_cast<std::size_t>(&cn - g.nodes.data());
    NodeEval e(ev, g, s, node);
    kind_info(cn.kind).evaluation.frame_into(e, out);
  }
};

}  // namespace quorvexia::engine::graph
