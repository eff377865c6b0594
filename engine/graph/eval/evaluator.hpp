// The node-graph evaluator: turns a compiled graph into one laser frame per
// tick by pulling from the output node. Every frame, scalar and colour
// computed during an evaluation is cached for the rest of it, so a node read
// by several consumers is computed once; the caches stay until the next
// evaluation so that previews can read them. The evaluator also owns the
// state of stateful nodes, keyed by stable id so it survives recompilation.
//
// One evaluator belongs to one graph instance and is used on one thread.
// Caches are laid out by node position (one small entry list per node) and
// are emptied, never freed, between evaluations. Per-point buffers come back
// through a pool, and each node writes its frame and per-point colours into
// its own storage of earlier ticks once nobody holds that any more, so a
// steady-state tick allocates nothing.
//
// A clip shown on several lasers evaluates once for the clip per tick and
// then once per laser. The laser passes keep the values of every node that
// is the same on all lasers (laser_sharing.hpp) and run only the nodes that
// depend on the laser again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "engine/graph/compiled/compiled_graph.hpp"
#include "engine/graph/eval/color_value.hpp"
#include "engine/graph/eval/eval_sources.hpp"
#include "engine/graph/eval/laser_sharing.hpp"
#include "engine/graph/eval/live_scalar.hpp"
#include "engine/graph/eval/node_states.hpp"
#include "engine/graph/model/node_graph.hpp"
#include "engine/graph/scalar/scalar.hpp"
#include "engine/util/recycled_shared.hpp"

namespace quorvexia::engine::graph {

// Nesting of node evaluations (a node waiting for its input, waiting for
// its input, ...) beyond which the evaluator stops following a chain. The
// limit keeps a pathological document from exhausting the thread's stack;
// the evaluation then ends with EvalError::TooDeep. Threads that evaluate
// are started with the stack this depth needs (eval_thread.hpp).
inline constexpr std::size_t kMaxEvalDepth = 1024;
// A node takes at most two nesting levels of a chain (its own other output
// read on the way), so shared chains stay well inside the limit.
static_assert(kMaxSharedChain * 4 <= kMaxEvalDepth);

// Pooled per-point vectors kept for reuse.
inline constexpr std::size_t kBufferPoolLimit = 64;
// Per-point colour lists kept for reuse by one node (one per point count it
// is asked for in a tick).
inline constexpr std::size_t kColorListsPerNode = 4;
// Frame lists kept for reuse by one node: one per frame of it still held
// (by every laser of a clip until the show tick is done, say).
inline constexpr std::size_t kFrameListsPerNode = 32;

struct ScalarKey {
  std::size_t node = 0;
  std::size_t port = 0;
  std::size_t count = 0;
  friend bool operator==(const ScalarKey&, const ScalarKey&) = default;
};
using ColorKey = ScalarKey;

// Thread ownership: an evaluator belongs to the thread that evaluates its
// graph instance (the show thread while a clip plays, a worker for
// previews); every member is called from that thread only. The frames it
// hands out may be read and dropped on any thread.
class Evaluator {
 public:
  // `seed` makes the evaluator's random choices (a random chase's order):
  // the same seed and the same ticks give the same choices. The owner seeds
  // each graph instance on its own (by clip and laser, say).
  Evaluator() = default;
  explicit Evaluator(std::uint64_t seed) : seed_(seed) {}

  // ---- entry points of the owner ----

  // One tick: counts it, empties the caches, prunes the state of nodes that
  // are gone, finds the wired quadrature outputs and evaluates the frame of
  // the output node.
  std::expected<FrameGraph, EvalError> evaluate_with_sources(const CompiledGraph& graph,
                                                             const EvalSources& sources);
  // The same tick, handing out the shared frame instead of a list of its
  // own. A caller that drops it before the next tick lets the evaluator
  // write the next frame into the same storage, so a steady-state tick
  // allocates nothing.
  std::expected<Frame, EvalError> evaluate_frame_with_sources(const CompiledGraph& graph,
                                                              const EvalSources& sources);

  // ---- one tick shared by the lasers of a clip ----
  // The tick starts with evaluate_frame_with_sources (the clip's own frame,
  // with the sources of no particular laser) or with begin_tick when that
  // frame is not needed; then evaluate_frame_for_laser runs once per laser.
  // A node that is the same on every laser is computed once in the tick, by
  // whichever pass needs it first, and its values serve every later pass;
  // only nodes that depend on the laser run in each pass. Every pass of a
  // tick must see the same graph and sources except for the laser fields
  // (laser_index, laser_count, laser_position). The frames are exactly those
  // of evaluating each laser on its own.

  // Starts a tick without evaluating anything: counts it and empties the
  // caches like evaluate_frame_with_sources.
  void begin_tick(const CompiledGraph& graph, const EvalSources& sources);
  // The frame for the laser in `sources`. Does not count a tick. A pass
  // whose graph or clock (time, beat) is not the tick's starts from empty
  // caches, as a tick of its own would.
  std::expected<Frame, EvalError> evaluate_frame_for_laser(const CompiledGraph& graph,
                                                           const EvalSources& sources);

  // The scalar value of one output for `count` points, as a list (a uniform
  // value repeated). Empties the caches like an evaluation but does not
  // count a tick. The port is not checked to be a scalar port.
  std::expected<std::vector<float>, EvalError> evaluate_scalar_unchecked(const CompiledGraph& graph,
                                                                         const EvalSources& sources,
                                                                         std::size_t node, std::size_t port,
                                                                         std::size_t count);
  // The same value written into `out` (its size is the point count), for
  // callers that refresh a fixed-size preview on every tick: false on an
  // error or when the value comes out with another count.
  bool evaluate_scalar_into(const CompiledGraph& graph, const EvalSources& sources, std::size_t node,
                            std::size_t port, std::span<float> out);

  // Records a pending trigger for that Envelope node (replacing one that
  // was pending).
  void trigger_envelope(std::uint64_t stable_id, float time);

  // ---- state the clip runtime reads and resets (evaluator_states.cpp) ----

  // Whether no Envelope node is in the middle of a run.
  bool envelopes_complete() const;
  // Every envelope back to its state before its first run, pending
  // triggers dropped (a clip jumping back in time or restarting).
  void reset_envelopes();
  // Makes that phasor restart from phase 0 on its next advance; false (and
  // nothing changes) when the phasor has not run yet.
  bool request_phasor_reset(std::uint64_t stable_id);
  // The run state of that Envelope node; null before its first evaluation.
  const EnvelopeState* envelope_state(std::uint64_t stable_id) const;

  std::uint64_t tick_count() const { return tick_count_; }
  std::uint64_t seed() const { return seed_; }

  // ---- previews (preview.cpp); called after evaluate_with_sources of the
  // same tick with the same compiled graph and sources ----

  // Makes sure the frame of that node is cached (nothing for an unknown id
  // or a kind without a frame output).
  void evaluate_frame_node(const CompiledGraph& g, const EvalSources& s, std::uint64_t stable_id);
  // Evaluates, at one point, every scalar output the tick did not reach.
  void evaluate_unreached_scalars(const CompiledGraph& g, const EvalSources& s);
  GraphPreview capture_preview(const CompiledGraph& g, const EvalSources& s,
                               std::optional<std::uint64_t> focused_stable_id);
  // Cached values by stable id, through the document's node list (entries
  // past its end are left out).
  FrameSnapshot frame_value_snapshot(const NodeList& nodes) const;
  ScalarSnapshot scalar_value_snapshot(const NodeList& nodes) const;

 private:
  // Node kinds evaluate through NodeEval; tests reach the internals through
  // their own access point (engine/tests/evaluator_test_access.hpp).
  friend class NodeEval;
  friend struct EvaluatorTestAccess;

  struct ScalarEntry {
    std::size_t port = 0;
    std::size_t count = 0;
    Scalar value;
  };
  struct ColorEntry {
    std::size_t port = 0;
    std::size_t count = 0;
    Color value;
  };
  enum : std::uint8_t { kFrameBusy = 1, kScalarBusy = 2, kColorBusy = 4 };

  // ---- evaluation (frame_eval.cpp, scalar_eval.cpp, color_eval.cpp):
  // cache lookup, cycle and depth guard, then the kind's own evaluation ----

  // The scalar of one output for `count` points, after emptying the caches.
  std::expected<Scalar, EvalError> evaluate_scalar_value(const CompiledGraph& graph,
                                                         const EvalSources& sources, std::size_t node,
                                                         std::size_t port, std::size_t count);
  std::expected<Frame, EvalError> eval_frame(const CompiledGraph& g, const EvalSources& s, std::size_t node);
  Scalar eval_scalar(const CompiledGraph& g, const EvalSources& s, std::size_t node, std::size_t port,
                     std::size_t count);
  Color eval_color(const CompiledGraph& g, const EvalSources& s, std::size_t node, std::size_t port,
                   std::size_t count);

  // The scalar on one input: the kind's default past the node's slots, the
  // source's value when connected, else the slot's default.
  Scalar eval_scalar_input(const CompiledGraph& g, const EvalSources& s, const CompiledNode& node,
                           std::size_t input, std::size_t count);

  // ---- buffers and bookkeeping ----

  // A zero-filled vector of exactly n values, from the pool when one is
  // large enough.
  std::vector<float> pooled_buf(std::size_t n);
  // Hands a vector the caller no longer needs to the pool.
  void give_back(std::vector<float>&& buf);
  // value × k; a per-point result lives in a pooled vector, which recycle()
  // hands back once the caller is done with it.
  Scalar scaled(const Scalar& value, float k);
  // Takes a per-point vector back into the pool when nobody else holds it;
  // the value is left empty.
  void recycle(Scalar& value);
  void recycle(RcVec& values);
  // Empties the scalar cache, taking unshared per-point vectors back into the
  // pool (up to kBufferPoolLimit).
  void reclaim_scalar_buffers();
  void prune_stale_states(const CompiledGraph& graph);
  void precompute_quadrature_needs(const CompiledGraph& graph);
  std::size_t buffer_pool_size() const { return buffer_pool_.size(); }
  // The list a node writes its frame into: one of its earlier lists that
  // nobody holds any more (contents left for the writer to overwrite,
  // storage kept), else a new one kept among its lists.
  std::shared_ptr<FrameGraph> frame_target(std::size_t node);
  // Likewise for a per-point colour list of n colours (all black).
  std::shared_ptr<std::vector<RgbF>> color_target(std::size_t node, std::size_t n);

  // ---- cache reads ----

  const Scalar* cached_scalar(std::size_t node, std::size_t port, std::size_t count) const;
  const Color* cached_color(std::size_t node, std::size_t port, std::size_t count) const;
  const Frame* cached_frame(std::size_t node) const;
  // Calls f(ScalarKey, const Scalar&) for every cached scalar.
  template <class F>
  void for_each_cached_scalar(F&& f) const {
    for (std::size_t node = 0; node < scalar_cache_.size(); ++node)
      for (const ScalarEntry& e : scalar_cache_[node]) f(ScalarKey{node, e.port, e.count}, e.value);
  }
  template <class F>
  void for_each_cached_frame(F&& f) const {
    for (std::size_t node = 0; node < frame_cache_.size(); ++node)
      if (frame_cache_[node]) f(node, frame_cache_[node]);
  }
  bool quadrature_needed(std::size_t node) const {
    return node < quadrature_needed_.size() && quadrature_needed_[node] != 0;
  }
  void set_quadrature_needed(std::size_t node);

  // Clears the in-progress marks (previews evaluate outside a tick).
  void clear_in_progress();
  // Makes the per-node tables cover the graph's nodes.
  void size_for(const CompiledGraph& graph);

  void begin_evaluation(const CompiledGraph& graph, const EvalSources& sources);
  // Evaluates the output node's frame and reports a depth error over it.
  std::expected<Frame, EvalError> evaluate_output(const CompiledGraph& graph, const EvalSources& sources);
  // Empties the caches of the nodes that depend on the laser.
  void drop_laser_values();
  void store_scalar(std::size_t node, std::size_t port, std::size_t count, Scalar value);
  void store_color(std::size_t node, std::size_t port, std::size_t count, Color value);
  bool enter(std::size_t node);  // false past the nesting limit
  void leave() { --depth_; }
  std::optional<EvalError> take_depth_error();

  std::expected<Frame, EvalError> eval_frame_input_at(const CompiledGraph& g, const EvalSources& s,
                                                      const CompiledNode& node, std::size_t input);

  std::vector<std::vector<float>> buffer_pool_;
  std::vector<std::vector<ScalarEntry>> scalar_cache_;  // by node position
  std::vector<std::vector<ColorEntry>> color_cache_;    // by node position
  std::vector<Frame> frame_cache_;                      // by node position; null when absent
  std::vector<RecycledShared<FrameGraph, kFrameListsPerNode>> frame_lists_;   // by node position
  std::vector<std::vector<std::shared_ptr<std::vector<RgbF>>>> color_lists_;  // by node position
  std::vector<std::uint8_t> in_progress_;  // kFrameBusy | kScalarBusy | kColorBusy
  std::vector<std::uint8_t> quadrature_needed_;
  std::vector<std::vector<std::size_t>> reached_ports_;  // evaluate_unreached_scalars' scratch

  NodeStates states_;
  std::uint64_t seed_ = 0;

  // The graph and clock of the current tick, which laser passes share.
  struct TickClock {
    const CompiledGraph* graph = nullptr;
    double time_seconds = 0.0;
    double beat_position = 0.0;
    friend bool operator==(const TickClock&, const TickClock&) = default;
  };
  TickClock tick_clock_;
  LaserDependence laser_dependence_;
  bool laser_dependence_marked_ = false;  // for the current tick's graph

  std::size_t depth_ = 0;
  std::optional<std::size_t> too_deep_at_;
  std::uint64_t tick_count_ = 0;
};

}  // namespace quorvexia::engine::graph
