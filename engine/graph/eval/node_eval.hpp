// What a node kind's evaluation sees of one node during one tick: its own
// parameters, its inputs by position (declarations name the positions), the
// tick's sources, the evaluator's buffer pool and the node's own storage and
// state. Made by the evaluator for each evaluation of a node; used on the
// evaluator's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "engine/graph/eval/evaluator.hpp"

namespace quorvexia::engine::graph {

class NodeEval {
 public:
  NodeEval(Evaluator& ev, const CompiledGraph& g, const EvalSources& s, std::size_t node)
      : ev_(ev), g_(g), s_(s), node_(node), cn_(g.nodes[node]) {}

  // ---- the node ----

  const EvalSources& sources() const { return s_; }
  std::size_t position() const { return node_; }
  std::uint64_t stable_id() const { return cn_.stable_id; }
  const NodeKind& kind() const { return cn_.kind; }
  // The node's parameter record; K must be the node's kind.
  template <class K>
  const K& params() const {
    return *cn_.kind.get_if<K>();
  }

  // ---- inputs, by position in the kind's port table ----

  bool connected(std::size_t input) const { return input < cn_.inputs.size() && cn_.inputs[input].connected; }
  // The scalar on an input for n points.
  Scalar scalar(std::size_t input, std::size_t n) { return ev_.eval_scalar_input(g_, s_, cn_, input, n); }
  // The once-per-frame reading of an input.
  float once(std::size_t input) { return scalar(input, 1).first(); }
  // The factor from an input's stored value to its natural unit (degrees for
  // turns, scene units for camera offsets); 1 for plain numbers.
  float unit_factor(std::size_t input) const;
  // Readings in the input's natural unit.
  float once_natural(std::size_t input) { return once(input) * unit_factor(input); }
  Scalar natural(std::size_t input, std::size_t n) {
    return ev_.scaled(scalar(input, n), unit_factor(input));
  }
  // The frame on a frame input; the empty frame when unconnected.
  std::expected<Frame, EvalError> frame(std::size_t input) {
    return ev_.eval_frame_input_at(g_, s_, cn_, input);
  }
  // The colour wired into a colour input for n points; unconnected, `fallback`.
  Color color(std::size_t input, std::size_t n, RgbF fallback);

  // ---- the node's own outputs ----

  // Another output of this node (read through the cache like a consumer).
  Scalar own_scalar(std::size_t port, std::size_t n) { return ev_.eval_scalar(g_, s_, node_, port, n); }
  const Scalar* cached(std::size_t port, std::size_t n) const { return ev_.cached_scalar(node_, port, n); }
  // Caches a further output computed together with the one asked for.
  void store(std::size_t port, std::size_t n, Scalar value) {
    ev_.store_scalar(node_, port, n, std::move(value));
  }
  // Whether anything reads this node's second (quadrature) output.
  bool quadrature_needed() const { return ev_.quadrature_needed(node_); }

  // ---- storage ----

  std::vector<float> buffer(std::size_t n) { return ev_.pooled_buf(n); }
  void give_back(std::vector<float>&& buf) { ev_.give_back(std::move(buf)); }
  void recycle(Scalar& value) { ev_.recycle(value); }
  void recycle(RcVec& values) { ev_.recycle(values); }
  // Writes this node's frame into its own list of the last tick.
  template <class Fill>
  Frame write(Fill&& fill) {
    std::shared_ptr<FrameGraph> out = ev_.frame_target(node_);
    fill(*out);
    return out;
  }
  std::shared_ptr<FrameGraph> frame_target() { return ev_.frame_target(node_); }
  // `frame` with its brightness scaled by `brightness` (limited to 0..1),
  // written into this node's own list; `frame` itself when that is 1.
  Frame dimmed(const Frame& frame, float brightness);
  std::shared_ptr<std::vector<RgbF>> color_list(std::size_t n) { return ev_.color_target(node_, n); }

  // The state of stateful kinds, owned by the evaluator.
  NodeStates& states() { return ev_.states_; }
  // The seed of this node's random choices: the evaluator's, told apart by
  // the node's stable id.
  std::uint64_t seed() const { return ev_.seed_ ^ (cn_.stable_id * 0x9E3779B97F4A7C15ull); }

 private:
  Evaluator& ev_;
  const CompiledGraph& g_;
  const EvalSources& s_;
  std::size_t node_;
  const CompiledNode& cn_;
};

// The empty frame every kind without a picture returns; shared, never
// changed.
Frame empty_frame();

}  // namespace quorvexia::engine::graph
