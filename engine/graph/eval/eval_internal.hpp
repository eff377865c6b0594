// Helpers shared by the evaluator's source files; not part of its interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "engine/frame/frame.hpp"
#include "engine/graph/node_kind.hpp"

namespace quorvexia::engine::graph {
class Evaluator;
struct CompiledGraph;
struct CompiledNode;
struct EvalSources;
}  // namespace quorvexia::engine::graph

namespace quorvexia::engine::graph::eval_detail {

// The ordinal of kind K, usable as a case label.
template <class K, std::size_t I = 0>
constexpr std::size_t ord() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, NodeKind::Variant>, K>) {
    return I;
  } else {
    return ord<K, I + 1>();
  }
}

// Outline shapes are drawn with this many points at least and at most.
inline constexpr std::uint64_t kMinOutlinePoints = 32;
inline constexpr std::uint64_t kMaxOutlinePoints = 4096;

// The frame of a shape, solid or parametric-curve node (shape_eval.cpp);
// empty for any other kind. Never fails.
// The same frame written over `out`, reusing its segments and their point
// storage.
void eval_shape_frame_into(Evaluator& ev, const CompiledGraph& g, const EvalSources& s,
                           const CompiledNode& cn, FrameGraph& out);

}  // namespace quorvexia::engine::graph::eval_detail
