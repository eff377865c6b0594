// Threads that evaluate node graphs, and the stack they need. Evaluation
// follows a node's inputs recursively, to at most kMaxEvalDepth nested
// nodes (evaluator.hpp). Measured on chains of scalar, frame and colour
// nodes at that depth, a nesting level takes about 640 bytes of stack
// (0.65 MB at the limit); the stack below leaves a sixfold margin for kinds
// with larger locals. Sanitizer builds take several times more per level.
// Every thread that evaluates is started through spawn_evaluation_thread;
// std::thread's default stack is whatever the process limits say.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "engine/util/thread.hpp"

namespace quorvexia::engine::graph {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kEvalThreadStackBytes = std::size_t{16} << 20;
#else
inline constexpr std::size_t kEvalThreadStackBytes = std::size_t{4} << 20;
#endif

// Starts a named thread with the stack evaluation needs, running `f`
// (which may take the thread's std::stop_token).
template <class F>
SizedThread spawn_evaluation_thread(std::string name, F&& f) {
  return spawn_named(std::move(name), kEvalThreadStackBytes, std::forward<F>(f));
}

}  // namespace quorvexia::engine::graph
