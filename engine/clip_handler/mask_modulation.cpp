// Mask parameter writes, the mask modulator and the tick's mask.
#include "engine/clip_handler/mask_modulation.hpp"

#include <algorithm>
#include <map>
#include <span>

#include "engine/clip/param_metadata.hpp"
#include "engine/clip/write.hpp"
#include "engine/graph/ops/remap.hpp"

namespace quorvexia::engine::clip_handler {

using clip::ParameterType;

bool is_mask_parameter(ParameterType param) {
  return std::ranges::find(kMaskParameters, param) != kMaskParameters.end();
}

// ---- writes ----

void sort_mask_writes(std::span<MaskWrite> writes) {
  std::ranges::stable_partition(
      writes, [](const MaskWrite& w) { return w.param != ParameterType::MaskCornerRadius; });
}

void apply_mask_writes(clip::MaskLayer& mask, std::span<const MaskWrite> writes) {
  for (const MaskWrite& w : writes) clip::write_mask_param(mask, w.param, w.value);
}

std::vector<MaskWrite> mask_writes_from_overrides(const AutomationValues& clip_wide,
                                                  const AutomationValues* layer) {
  std::map<ParameterType, float> collected;
  const auto collect = [&collected](const AutomationValues& values) {
    for (const auto& [target, value] : values) {
      const auto* param = std::get_if<clip::MacroTarget::Param>(&target.target);
      if (param == nullptr || param->owner.kind != clip::MacroOwnerKind::Mask) continue;
      collected.insert_or_assign(param->param, value);
    }
  };
  collect(clip_wide);
  if (layer != nullptr) collect(*layer);
  std::vector<MaskWrite> writes;
  writes.reserve(collected.size());
  for (const auto& [param, value] : collected) writes.push_back(MaskWrite{param, value});
  sort_mask_writes(writes);
  return writes;
}

// ---- the modulator ----

MaskModulator::MaskModulator(std::shared_ptr<const clip::ClipModulationState> modulation,
                             std::uint64_t clip_id, std::optional<graph::Evaluator> evaluator)
    : modulation_(std::move(modulation)), clip_id_(clip_id) {
  if (evaluator) evaluator_ = std::move(*evaluator);
  if (!modulation_ || modulation_->modulators.empty()) return;
  graph::GraphBuilder builder;
  graph::IdIndexMap unused;
  graph::build_modulator_source_nodes(builder, modulation_->modulators, modulator_nodes_, unused);
  if (builder.nodes.empty()) {
    modulator_nodes_.clear();
    return;
  }
  const std::size_t output = builder.add_generic(graph::kinds::Output{});
  const std::uint64_t output_id = builder.nodes[output].stable_id;
  graph_.emplace(std::move(builder.nodes), output_id);
}

graph::Evaluator MaskModulator::into_evaluator() && { return std::move(evaluator_); }

bool MaskModulator::compile() {
  if (compiled_) return true;
  if (!graph_ || !graph_->validate()) return false;
  auto resolved = graph::CompiledGraph::resolve(*graph_);
  if (!resolved) return false;
  compiled_ = std::move(*resolved);
  source_nodes_ = SourceNodes::of(compiled_->nodes);
  return true;
}

float MaskModulator::modulator_value(std::uint64_t modulator_id, const graph::EvalSources& sources) {
  for (const auto& [id, value] : values_) {
    if (id == modulator_id) return value;
  }
  float value = 0.0f;
  const auto node = modulator_nodes_.find(modulator_id);
  if (node != modulator_nodes_.end()) {
    float out = 0.0f;
    if (evaluator_.evaluate_scalar_into(*compiled_, sources, node->second, 0, std::span(&out, 1)))
      value = out;
  }
  values_.emplace_back(modulator_id, value);
  return value;
}

namespace {

// Whether a routing reaches this mask layer: a mask parameter of this very
// layer (a routing for every layer does not reach masks), from a modulator
// the graph has.
bool reaches_mask(const clip::ModulationRouting& routing, std::uint64_t layer_id,
                  const graph::IdIndexMap& nodes) {
  return routing.target.owner.kind == clip::OwnerKind::Mask && routing.layer_id == std::optional(layer_id) &&
         nodes.contains(routing.source_id);
}

}  // namespace

void MaskModulator::modulate(clip::MaskLayer& mask, std::uint64_t layer_id, const SourceInputs& inputs) {
  if (!graph_ || !modulation_) return;
  const auto& routings = modulation_->routings;
  const bool any = std::ranges::any_of(
      routings, [&](const auto& r) { return reaches_mask(r, layer_id, modulator_nodes_); });
  if (!any || !compile()) return;
  refresh_graph_sources(sources_, source_nodes_, clip_id_, inputs, std::nullopt);
  const graph::EvalSources& sources = sources_;
  values_.clear();

  std::array<MaskWrite, kMaskParameters.size()> writes{};
  std::size_t count = 0;
  for (const ParameterType param : kMaskParameters) {
    const std::optional<float> base = clip::read_mask_param(mask, param);
    bool grouped = false;
    float sum = 0.0f;
    const clip::ParameterMetadata meta = clip::metadata(param);
    const float range = meta.max - meta.min;
    for (const auto& routing : routings) {
      if (routing.target.param != param || !reaches_mask(routing, layer_id, modulator_nodes_)) continue;
      grouped = true;
      if (!base) break;  // the shape kind lacks the parameter
      const bool bipolar = graph::source_is_bipolar(modulation_->modulators, routing.source_id);
      float v = modulator_value(routing.source_id, sources);
      if (routing.curve) v = graph::remap(routing.curve->keyframes, bipolar, v);
      if (!routing.invert) {
        sum += routing.amount * range * v;
      } else {
        sum += routing.amount * range * (bipolar ? -v : 1.0f - v);
      }
    }
    if (grouped && base) writes[count++] = MaskWrite{param, *base + sum};
  }
  const std::span<MaskWrite> list(writes.data(), count);
  sort_mask_writes(list);
  apply_mask_writes(mask, list);
}

MaskModulator& ensure_mask_modulator(std::optional<MaskModulator>& modulator,
                                     const std::shared_ptr<const clip::ClipModulationState>& modulation,
                                     std::uint64_t clip_id) {
  if (!modulator) {
    modulator.emplace(modulation, clip_id);
  } else if (!modulator->built_from(modulation.get())) {
    graph::Evaluator evaluator = std::move(*modulator).into_evaluator();
    modulator.reset();
    modulator.emplace(modulation, clip_id, std::move(evaluator));
  }
  return *modulator;
}

void update_tick_mask(clip::MaskLayer& tick_mask, const clip::MaskLayer& configured,
                      std::span<const MaskWrite> pending_writes, std::optional<MaskModulator>& modulator,
                      const std::shared_ptr<const clip::ClipModulationState>& modulation,
                      std::uint64_t clip_id, std::uint64_t layer_id, const SourceInputs& inputs) {
  tick_mask = configured;
  apply_mask_writes(tick_mask, pending_writes);
  ensure_mask_modulator(modulator, modulation, clip_id).modulate(tick_mask, layer_id, inputs);
}

}  // namespace quorvexia::engine::clip_handler
