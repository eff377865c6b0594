// Graph passes of a layer: the preset graph of a simple layer, one pass of a
// node-graph layer's own graph (the tick's, or one laser's), and the layer
// drawn for one laser.
#include <algorithm>
#include <span>
#include <sstream>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/clip/write.hpp"
#include "engine/clip_handler/draw_budget.hpp"
#include "engine/clip_handler/draw_node.hpp"
#include "engine/clip_handler/layer/handler.hpp"
#include "engine/clip_handler/node_graph_runtime.hpp"
#include "engine/clip_handler/preset_runtime.hpp"
#include "engine/graph/kinds/media.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

const log::Logger& runtime_log() {
  static const log::Logger& logger = log::get("quorvexia_engine::clip_handler::node_graph_runtime");
  return logger;
}

// Text node inputs that shape the text: scale x, scale y, trim, spacing.
constexpr std::size_t kTextScaleX = 3;
constexpr std::size_t kTextScaleY = 4;
constexpr std::size_t kTextTrim = 5;
constexpr std::size_t kTextSpacing = 6;

std::uint32_t saturate_u32(std::uint64_t v) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, UINT32_MAX));
}

float input_value(graph::Evaluator& ev, const graph::CompiledGraph& g, const graph::EvalSources& sources,
                  const graph::CompiledNode& node, std::size_t input, float fallback) {
  if (input >= node.inputs.size()) return fallback;
  const graph::InputSlot& slot = node.inputs[input];
  if (!slot.connected) return slot.default_value;
  float value = slot.default_value;
  return ev.evaluate_scalar_into(g, sources, slot.source, slot.port, std::span(&value, 1))
             ? value
             : slot.default_value;
}

const clip::TextSettings& layer_text(const clip::SimpleLayerCommon& settings) {
  static const clip::TextSettings defaults;
  const auto* t = settings.source.get_if<clip::TextSettings>();
  return t != nullptr ? *t : defaults;
}

std::span<const clip::DrawObject> layer_objects(const clip::SimpleLayerCommon& settings) {
  const auto* d = settings.source.get_if<clip::DrawSettings>();
  return d != nullptr ? std::span<const clip::DrawObject>(d->objects) : std::span<const clip::DrawObject>{};
}

}  // namespace

SourceInputs LayerHandler::source_inputs(const AudioTable& audio, const SpectrumTable& spectra) const {
  return SourceInputs{eval_time, audio, spectra, control_snapshots};
}

graph::Frame LayerHandler::evaluate_preset_graph(graph::Frame source, std::optional<LaserContext> laser,
                                                 const AudioTable& audio, const SpectrumTable& spectra) {
  const bool was_synced = std::exchange(preset_synced, true);
  PresetGraphRuntime* p = graph.preset();
  if (p == nullptr) return nullptr;
  if (!was_synced) p->sync(view());
  const SourceInputs inputs = source_inputs(audio, spectra);

  if (!laser && input_mode == clip::InputMode::Draw) {
    std::optional<PreparedPreset> prepared = p->sources(std::move(source), inputs, std::nullopt);
    if (!prepared || !p->preset || prepared->graph == nullptr) return nullptr;
    const graph::CompiledGraph& cg = *prepared->graph;
    if (!p->preset->source_node || *p->preset->source_node >= cg.nodes.size()) return nullptr;
    std::uint32_t budget = saturate_u32(target_points);
    const ProvisionalStroke* stroke = provisional.stroke ? &*provisional.stroke : nullptr;
    std::uint32_t stroke_budget = 0;
    if (stroke != nullptr && !stroke->is_black() && !provisional.target) {
      stroke_budget = provisional_share(budget);
      budget -= stroke_budget;
    }
    const DrawInputs draw{provisional.target,   &draw_caches, layer_objects(settings), stroke,
                          provisional.revision, false};
    std::optional<SharedFrameGraph> drawing =
        draw.render_node(p->evaluator, cg, *p->preset->source_node, prepared->sources, budget, stroke_budget);
    if (!drawing) return nullptr;
    auto result = p->evaluator.evaluate_frame_with_sources(cg, prepared->sources);
    // Laser passes of this tick draw the same drawing.
    source_cache.frame = *drawing;
    return result ? std::move(*result) : nullptr;
  }

  std::optional<PreparedPreset> prepared = p->sources(std::move(source), inputs, laser);
  if (!prepared || !p->preset || prepared->graph == nullptr) return nullptr;
  auto result = laser ? p->evaluator.evaluate_frame_for_laser(*prepared->graph, prepared->sources)
                      : p->evaluator.evaluate_frame_with_sources(*prepared->graph, prepared->sources);
  return result ? std::move(*result) : nullptr;
}

graph::Frame LayerHandler::evaluate_node_graph_pass(const GraphPass& pass, graph::Frame source,
                                                    const AudioTable& audio, const SpectrumTable& spectra) {
  NodeGraphRuntime* n = graph.node();
  if (n == nullptr || !n->ensure_compiled()) return nullptr;
  graph::CompiledGraph& cg = *n->compiled;
  graph::Evaluator& ev = n->evaluator;

  // Macro and automation values on node inputs hold for this pass only.
  restore_.clear();
  for (const auto& [target, value] : macro_values) {
    const auto* in = std::get_if<clip::MacroTarget::NodeInput>(&target.target);
    if (in == nullptr) continue;
    if (const auto slot = cg.input_slot_index(in->node_stable_id, in->input_key)) {
      float& d = cg.nodes[slot->first].inputs[slot->second].default_value;
      restore_.push_back({slot->first, slot->second, d});
      d = value;
    }
  }

  const LaserContext* laser = std::get_if<LaserContext>(&pass);
  graph::EvalSources& sources = n->eval_sources;
  refresh_graph_sources(sources, n->sources, layer_id, source_inputs(audio, spectra),
                        laser != nullptr ? std::optional<LaserContext>(*laser) : std::nullopt);
  if (source)
    for (std::size_t i : n->sources.file_nodes) sources.source_frames[i] = source;

  for (std::size_t i = 0; i < cg.nodes.size(); ++i) {
    const graph::CompiledNode& node = cg.nodes[i];
    const auto* text = node.kind.get_if<graph::kinds::Text>();
    if (text == nullptr) continue;
    clip::TextSettings ts = text->settings ? *text->settings : layer_text(settings);
    ts.scale_x = input_value(ev, cg, sources, node, kTextScaleX, ts.scale_x);
    ts.scale_y = input_value(ev, cg, sources, node, kTextScaleY, ts.scale_y);
    ts.trim = input_value(ev, cg, sources, node, kTextTrim, ts.trim);
    ts.letter_spacing = input_value(ev, cg, sources, node, kTextSpacing, ts.letter_spacing);
    const FontBytes font = n->text_sources.font(ts.font_path);
    if (!font) continue;
    graph::Frame strokes = n->text_sources.render_frame(i, font, ts);
    if (!strokes->empty()) sources.source_frames[i] = std::move(strokes);
  }

  render_draw_nodes(*n, sources);

  graph::Frame result;
  auto evaluated = laser != nullptr ? ev.evaluate_frame_for_laser(cg, sources)
                                    : ev.evaluate_frame_with_sources(cg, sources);
  if (evaluated) {
    result = std::move(*evaluated);
    failures.recovered(LayerFailure::EvalFailed, runtime_log(), "NodeGraph evaluation works");
  } else {
    std::ostringstream debug;
    debug << evaluated.error();
    failures.failed(LayerFailure::EvalFailed, tick_time, runtime_log(),
                    fmt::format("NodeGraph evaluation failed: {}", debug.str()));
  }
  if (const TickPass* tick = std::get_if<TickPass>(&pass)) {
    if (tick->preview_node) ev.evaluate_frame_node(cg, sources, *tick->preview_node);
    ev.evaluate_unreached_scalars(cg, sources);
  }
  for (auto it = restore_.rbegin(); it != restore_.rend(); ++it)
    cg.nodes[it->node].inputs[it->input].default_value = it->value;
  restore_.clear();
  return result;
}

void LayerHandler::render_draw_nodes(NodeGraphRuntime& n, graph::EvalSources& sources) {
  const std::vector<std::uint64_t>& ids = n.draw_nodes;
  if (ids.empty()) return;
  const graph::CompiledGraph& cg = *n.compiled;
  std::uint32_t budget = saturate_u32(target_points);
  const ProvisionalStroke* stroke = provisional.stroke ? &*provisional.stroke : nullptr;
  std::uint32_t stroke_budget = 0;
  if (stroke != nullptr && !stroke->is_black() && provisional.target &&
      std::find(ids.begin(), ids.end(), *provisional.target) != ids.end()) {
    stroke_budget = provisional_share(budget);
    budget -= stroke_budget;
  }
  std::vector<float> lengths;
  std::vector<std::uint32_t> minimums;
  std::vector<std::size_t> positions;
  for (std::uint64_t id : ids) {
    const auto at = cg.index_by_stable_id.find(id);
    if (at == cg.index_by_stable_id.end()) continue;
    const auto* draw = cg.nodes[at->second].kind.get_if<graph::kinds::Draw>();
    if (draw == nullptr) continue;
    const std::span<const clip::DrawObject> objects =
        draw->document ? std::span<const clip::DrawObject>(draw->document->objects())
                       : layer_objects(settings);
    const DrawWeight w = draw_caches.entry(id, draw->document, objects).weight;
    lengths.push_back(w.length);
    minimums.push_back(w.min_points);
    positions.push_back(at->second);
  }
  const std::vector<std::uint32_t> shares = allocate_budget(lengths, minimums, budget);
  const DrawInputs draw{provisional.target,   &draw_caches, layer_objects(settings), stroke,
                        provisional.revision, true};
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const std::uint64_t id = cg.nodes[positions[k]].stable_id;
    const std::uint32_t own_stroke = provisional.target && *provisional.target == id ? stroke_budget : 0;
    draw.render_node(n.evaluator, cg, positions[k], sources, shares[k], own_stroke);
  }
}

graph::Frame LayerHandler::evaluate_for_laser(const LaserContext& laser, const AudioTable& audio,
                                              const SpectrumTable& spectra) {
  graph::Frame source = source_cache.frame;
  graph::Frame result;
  try {
    if (layer_type == clip::LayerType::Simple)
      result = evaluate_preset_graph(std::move(source), laser, audio, spectra);
    else if (layer_type == clip::LayerType::NodeGraph)
      result = evaluate_node_graph_pass(GraphPass{laser}, std::move(source), audio, spectra);
  } catch (const std::exception& e) {
    failures.failed(LayerFailure::TickException, tick_time, runtime_log(),
                    fmt::format("Layer laser pass failed: {}", e.what()));
    return nullptr;
  }
  return result;
}

graph::Frame LayerHandler::text_source(const TickContext& ctx) {
  static const graph::Frame empty = std::make_shared<const FrameGraph>();
  PresetGraphRuntime* p = graph.preset();
  if (p == nullptr) return empty;
  if (!std::exchange(preset_synced, true)) p->sync(view());
  const clip::TextSettings& text = layer_text(settings);
  const FontBytes font = p->text_sources.font(text.font_path);
  if (!font) return empty;
  std::optional<PreparedPreset> prepared =
      p->sources(nullptr, source_inputs(*ctx.audio, *ctx.spectra), std::nullopt);
  if (!prepared || !p->preset || prepared->graph == nullptr) return empty;
  const graph::CompiledGraph* cg = prepared->graph;
  const graph::EvalSources* sources = &prepared->sources;
  clip::TextSettings ts = text;
  // Macros and automation set the text's parameters as they set any other;
  // a routed parameter's modulated value starts from that value and wins.
  for (const auto& [target, value] : macro_values) {
    const auto* param = std::get_if<clip::MacroTarget::Param>(&target.target);
    if (param != nullptr && param->owner.kind == clip::MacroOwnerKind::Text)
      clip::write_text(ts, param->param, value);
  }
  for (const auto& [target, node] : p->preset->bindings.modulated_inputs) {
    if (target.owner.kind != clip::OwnerKind::Text) continue;
    float v = 0.0f;
    if (!p->evaluator.evaluate_scalar_into(*cg, *sources, node, 0, std::span(&v, 1))) continue;
    switch (target.param) {
      case clip::ParameterType::TextScaleX:
        ts.scale_x = v;
        break;
      case clip::ParameterType::TextScaleY:
        ts.scale_y = v;
        break;
      case clip::ParameterType::TextLetterSpacing:
        ts.letter_spacing = v;
        break;
      case clip::ParameterType::TextTrim:
        ts.trim = v;
        break;
      default:
        break;
    }
  }
  return p->text_sources.render_frame(kSimpleTextLayerKey, font, ts);
}

}  // namespace quorvexia::engine::clip_handler
