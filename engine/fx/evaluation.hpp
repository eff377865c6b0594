// Running one effect over one frame on the show thread: the evaluators that
// keep each effect's node state from tick to tick (one per group, effect and
// laser slot), the sources of one evaluation, and the two entry points, one
// of them also capturing a preview for the effect editor.
//
// Each evaluator keeps the effect graph it last compiled, with the graph's
// revisions: an unchanged graph is validated and compiled once, an edit
// takes effect on the next evaluation, and a change of input defaults alone
// is copied into the compiled graph without compiling it again. The results
// are those of validating and compiling on every call.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/clip_handler/eval_sources.hpp"
#include "engine/fx/effect.hpp"
#include "engine/graph/eval/evaluator.hpp"

namespace quorvexia::engine::fx {

using clip_handler::ControlSnapshots;
using clip_handler::EvalTime;
using clip_handler::LaserContext;

// The node state one effect keeps for one group and laser slot, and the
// graph it was last compiled from.
class EffectEvaluator {
 public:
  graph::Evaluator evaluator;

  // The compiled graph of `effect`: the kept one while its revisions match,
  // otherwise validated (a cycle is allowed) and compiled anew. Errors are
  // the graph's own (validation or compilation).
  std::expected<const graph::CompiledGraph*, graph::EvalError> compiled(const EffectInstance& effect);

  // How many times this evaluator has compiled a graph.
  std::uint64_t compilations() const { return compilations_; }

  // Sources reused from call to call, so a steady tick allocates nothing.
  graph::EvalSources& scratch_sources() { return sources_; }

 private:
  std::optional<graph::CompiledGraph> compiled_;
  std::uint64_t graph_revision_ = 0;
  std::uint64_t defaults_revision_ = 0;
  std::uint64_t compilations_ = 0;
  graph::EvalSources sources_;
};

// The evaluators of every output group, keyed by (group id, effect id,
// laser index). Owned by the output-group manager; show thread only.
class FxEvaluators {
 public:
  // The evaluator for that key, made fresh when missing.
  EffectEvaluator& evaluator(std::uint32_t group_id, std::string_view effect_id, std::uint32_t laser_index);
  // Drops every laser slot of one effect of one group (the effect left the
  // chain, or restarts when switched on).
  void remove_effect(std::uint32_t group_id, std::string_view effect_id);
  // Keeps only the evaluators for which `keep(group_id, effect_id)` holds.
  template <class Keep>
  void retain(Keep keep) {
    std::erase_if(map_,
                  [&](const auto& entry) { return !keep(entry.first.group_id, entry.first.effect_id); });
  }
  std::size_t size() const { return map_.size(); }

 private:
  struct Key {
    std::uint32_t group_id = 0;
    std::string effect_id;
    std::uint32_t laser_index = 0;
  };
  struct KeyView {
    std::uint32_t group_id = 0;
    std::string_view effect_id;
    std::uint32_t laser_index = 0;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const noexcept;
    std::size_t operator()(const Key& k) const noexcept {
      return (*this)(KeyView{k.group_id, k.effect_id, k.laser_index});
    }
  };
  struct KeyEq {
    using is_transparent = void;
    static KeyView view(const Key& k) { return {k.group_id, k.effect_id, k.laser_index}; }
    static KeyView view(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
      const KeyView x = view(a), y = view(b);
      return x.group_id == y.group_id && x.laser_index == y.laser_index && x.effect_id == y.effect_id;
    }
  };
  std::unordered_map<Key, EffectEvaluator, KeyHash, KeyEq> map_;
};

// The sources of one effect evaluation: the time, the laser, new references
// to the control maps and the input frame under node position 0, where an
// effect's FxInput node sits (one elsewhere reads an empty frame).
graph::EvalSources effect_sources(const graph::Frame& input, const EvalTime& time, const LaserContext& laser,
                                  const ControlSnapshots& controls);

// The effect's output frame for `input`. The input is shared, never changed;
// a failure leaves the evaluator's state as the evaluation left it.
std::expected<graph::Frame, graph::EvalError> evaluate_effect_with_inputs(
    const EffectInstance& effect, EffectEvaluator& evaluator, const graph::Frame& input, const EvalTime& time,
    const LaserContext& laser, const ControlSnapshots& controls);

struct PreviewedFrame {
  graph::Frame frame;
  graph::GraphPreview preview;
};

// The same, with the preview of every node of the effect graph (the focused
// node's frame evaluated even when it does not feed the output).
std::expected<PreviewedFrame, graph::EvalError> evaluate_effect_with_preview(
    const EffectInstance& effect, EffectEvaluator& evaluator, const graph::Frame& input, const EvalTime& time,
    const LaserContext& laser, const ControlSnapshots& controls, std::optional<std::uint64_t> focus);

}  // namespace quorvexia::engine::fx
