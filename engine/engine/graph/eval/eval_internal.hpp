// Helpers shared by the evaluator's source files; not part of its interface.
#pragma once

#include <cstddef>
#include <type_traits>
#include <variant>

#include "engine/engine/graph/node_kind.hpp"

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

}  // namespace quorvexia::engine::graph::eval_detail
