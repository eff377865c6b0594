// What the editors read of a layer after its tick: the node values, the
// modulated parameter values, the routing curve positions and the scalar
// previews.
#include "engine/clip_handler/layer/handler.hpp"
#include "engine/clip_handler/node_graph_runtime.hpp"
#include "engine/clip_handler/preset_runtime.hpp"

namespace quorvexia::engine::clip_handler {

void LayerHandler::refresh_node_values(const TickContext& ctx, bool requested) {
  const bool was_synced = std::exchange(preset_synced, true);
  if (NodeGraphRuntime* n = graph.node()) {
    n->node_values.refresh(n->evaluator, requested ? &n->graph.nodes().get() : nullptr);
    return;
  }
  PresetGraphRuntime* p = graph.preset();
  if (p == nullptr) return;
  if (!was_synced) p->sync(view());
  std::optional<PreparedPreset> prepared =
      p->sources(nullptr, source_inputs(*ctx.audio, *ctx.spectra), std::nullopt);
  const bool compiled = prepared && p->preset && prepared->graph != nullptr;
  if (compiled) p->evaluator.evaluate_unreached_scalars(*prepared->graph, prepared->sources);
  p->node_values.refresh(p->evaluator, requested ? p->nodes() : nullptr);
  rebuild_scalar_previews(p->previews, p->preset ? &*p->preset : nullptr, *modulation, p->evaluator,
                          compiled ? &prepared->sources : nullptr);
}

const NodeValues& LayerHandler::node_values() const {
  if (const NodeGraphRuntime* n = graph.node()) return n->node_values;
  return graph.preset()->node_values;
}

ModulatedValues LayerHandler::modulated_param_values() const {
  const PresetGraphRuntime* p = graph.preset();
  if (p == nullptr || !p->preset) return {};
  return clip_handler::modulated_param_values(&*p->preset, p->node_values);
}

CurvePositions LayerHandler::routing_curve_positions() const {
  const PresetGraphRuntime* p = graph.preset();
  if (p == nullptr || !p->preset) return {};
  return clip_handler::routing_curve_positions(&*p->preset, p->node_values);
}

EnvelopePhases LayerHandler::envelope_phases() const {
  const auto t = static_cast<float>(eval_time.seconds);
  if (const NodeGraphRuntime* n = graph.node()) return graph_envelope_phases(n->graph, n->evaluator, t);
  return modulator_envelope_phases(*modulation, graph.evaluator(), t);
}

const ScalarPreviews& LayerHandler::scalar_previews() const {
  const PresetGraphRuntime* p = graph.preset();
  return p != nullptr ? p->previews : empty_scalar_previews();
}

}  // namespace quorvexia::engine::clip_handler
