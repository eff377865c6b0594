// Effect evaluation: the evaluators by group, effect and laser, the compiled
// graph each keeps, and the sources of one evaluation.
#include "engine/fx/evaluation.hpp"

#include <functional>

namespace quorvexia::engine::fx {

namespace {

// Writes the sources of one evaluation into `sources`, keeping its maps'
// storage: the frame-input entry is overwritten in place after the first
// call.
void fill_effect_sources(graph::EvalSources& sources, const graph::Frame& input, const EvalTime& time,
                         const LaserContext& laser, const ControlSnapshots& controls) {
  time.apply_to(sources);
  sources.laser_index = laser.index;
  sources.laser_count = laser.count;
  sources.laser_position = laser.position;
  controls.apply_to(sources);
  sources.source_frames[0] = input ? input : std::make_shared<const FrameGraph>();
}

}  // namespace

std::expected<const graph::CompiledGraph*, graph::EvalError> EffectEvaluator::compiled(
    const EffectInstance& effect) {
  if (compiled_ && graph_revision_ == effect.graph_revision()) {
    if (defaults_revision_ == effect.defaults_revision()) return &*compiled_;
    // Only input defaults moved since the compilation: copy them over when
    // the structure still matches.
    if (compiled_->refresh_defaults_from(effect.graph())) {
      defaults_revision_ = effect.defaults_revision();
      return &*compiled_;
    }
  }
  compiled_.reset();
  if (auto valid = effect.graph().validate(); !valid && !valid.error().is<graph::GraphError::CycleDetected>())
    return std::unexpected(graph::EvalError{graph::EvalError::Graph{std::move(valid.error())}});
  auto resolved = graph::CompiledGraph::resolve(effect.graph());
  if (!resolved)
    return std::unexpected(graph::EvalError{graph::EvalError::Graph{std::move(resolved.error())}});
  compiled_ = std::move(*resolved);
  ++compilations_;
  graph_revision_ = effect.graph_revision();
  defaults_revision_ = effect.defaults_revision();
  sources_.wired_envelope_polarity.clear();
  sources_.insert_wired_envelope_polarity(compiled_->nodes);
  return &*compiled_;
}

std::size_t FxEvaluators::KeyHash::operator()(const KeyView& k) const noexcept {
  const std::size_t h = std::hash<std::string_view>{}(k.effect_id);
  return h ^ graph::FastIdHash{}((std::uint64_t{k.group_id} << 32) | k.laser_index);
}

EffectEvaluator& FxEvaluators::evaluator(std::uint32_t group_id, std::string_view effect_id,
                                         std::uint32_t laser_index) {
  if (const auto it = map_.find(KeyView{group_id, effect_id, laser_index}); it != map_.end())
    return it->second;
  return map_.try_emplace(Key{group_id, std::string(effect_id), laser_index}).first->second;
}

void FxEvaluators::remove_effect(std::uint32_t group_id, std::string_view effect_id) {
  std::erase_if(map_, [&](const auto& entry) {
    return entry.first.group_id == group_id && entry.first.effect_id == effect_id;
  });
}

graph::EvalSources effect_sources(const graph::Frame& input, const EvalTime& time, const LaserContext& laser,
                                  const ControlSnapshots& controls) {
  graph::EvalSources sources;
  fill_effect_sources(sources, input, time, laser, controls);
  return sources;
}

namespace {

// Fills the evaluator's own sources and evaluates the compiled graph.
std::expected<graph::Frame, graph::EvalError> run_effect(EffectEvaluator& e,
                                                         const graph::CompiledGraph& compiled,
                                                         const graph::Frame& input, const EvalTime& time,
                                                         const LaserContext& laser,
                                                         const ControlSnapshots& controls) {
  graph::EvalSources& sources = e.scratch_sources();
  fill_effect_sources(sources, input, time, laser, controls);
  return e.evaluator.evaluate_frame_with_sources(compiled, sources);
}

// Lets go of the input frame once the evaluation (and its preview) is done,
// so that its owner can reuse its storage.
void release_inputs(graph::EvalSources& sources) {
  if (auto it = sources.source_frames.find(0); it != sources.source_frames.end()) it->second = nullptr;
}

}  // namespace

std::expected<graph::Frame, graph::EvalError> evaluate_effect_with_inputs(
    const EffectInstance& effect, EffectEvaluator& evaluator, const graph::Frame& input, const EvalTime& time,
    const LaserContext& laser, const ControlSnapshots& controls) {
  auto compiled = evaluator.compiled(effect);
  if (!compiled) return std::unexpected(std::move(compiled.error()));
  auto out = run_effect(evaluator, **compiled, input, time, laser, controls);
  release_inputs(evaluator.scratch_sources());
  return out;
}

std::expected<PreviewedFrame, graph::EvalError> evaluate_effect_with_preview(
    const EffectInstance& effect, EffectEvaluator& evaluator, const graph::Frame& input, const EvalTime& time,
    const LaserContext& laser, const ControlSnapshots& controls, std::optional<std::uint64_t> focus) {
  auto compiled = evaluator.compiled(effect);
  if (!compiled) return std::unexpected(std::move(compiled.error()));
  auto frame = run_effect(evaluator, **compiled, input, time, laser, controls);
  if (!frame) {
    release_inputs(evaluator.scratch_sources());
    return std::unexpected(std::move(frame.error()));
  }
  PreviewedFrame out{std::move(*frame),
                     evaluator.evaluator.capture_preview(**compiled, evaluator.scratch_sources(), focus)};
  release_inputs(evaluator.scratch_sources());
  return out;
}

}  // namespace quorvexia::engine::fx
