// Building a layer handler and bringing it up to date with an edited layer,
// dropping only what the edit touched.
#include <utility>

#include "engine/clip_handler/layer/handler.hpp"
#include "engine/clip_handler/node_graph_runtime.hpp"
#include "engine/clip_handler/preset_runtime.hpp"
#include "engine/graph/kinds/media.hpp"
#include "engine/graph/presets/preset_graph.hpp"
#include "engine/input/handler/file_handler.hpp"

namespace quorvexia::engine::clip_handler {

namespace {

const clip::FileSettings* file_settings(const clip::SimpleLayerCommon& common) {
  return common.source.get_if<clip::FileSettings>();
}

bool receiver_paths(const clip::SimpleLayerCommon& common) {
  const auto* r = common.source.get_if<clip::LaserReceiverSettings>();
  return r != nullptr && r->laser_receiver_point_mode == clip::LaserReceiverPointMode::RebuildPaths;
}

float file_speed(const clip::SimpleLayerCommon& common, float otherwise) {
  const clip::FileSettings* f = file_settings(common);
  return f != nullptr ? f->ilda_speed : otherwise;
}

// The input a layer gets from its content when it is built: a node-graph
// layer with a file path plays the file; otherwise by input mode.
LayerInput input_for(const clip::LayerContent& content, bool background) {
  if (content.layer_type() == clip::LayerType::NodeGraph && layer_file_path(content))
    return file_handler(content, background);
  switch (content.common().input_mode()) {
    case clip::InputMode::File:
      return file_handler(content, background);
    case clip::InputMode::Ndi:
      return NdiInput{};
    case clip::InputMode::LaserReceiver:
      return LaserReceiverInput{};
    default:
      return std::monostate{};
  }
}

const clip::DrawObjectList* draw_objects(const clip::SimpleLayerCommon& common) {
  const auto* d = common.source.get_if<clip::DrawSettings>();
  return d != nullptr ? &d->objects : nullptr;
}

}  // namespace

std::unique_ptr<input::FileHandler> file_handler(const clip::LayerContent& content, bool background) {
  // A node-graph layer keeps its file settings in its common settings too.
  const clip::FileSettings* f = file_settings(content.common());
  const clip::FileSettings settings = f != nullptr ? *f : clip::FileSettings{};
  if (background) return input::FileHandler::new_background(settings);
  return std::make_unique<input::FileHandler>(settings);
}

std::optional<std::string> live_source_key(const clip::LayerContent& content) {
  const auto* ndi = content.common().source.get_if<clip::NdiSettings>();
  if (ndi == nullptr) return std::nullopt;
  if (ndi->syphon_source) return "syphon:" + *ndi->syphon_source;
  if (ndi->spout_source) return "spout:" + *ndi->spout_source;
  if (ndi->ndi_source) return "ndi:" + *ndi->ndi_source;
  return std::nullopt;
}

std::optional<std::string> layer_file_path(const clip::LayerContent& content) {
  const clip::FileSettings* f = file_settings(content.common());
  return f != nullptr ? f->image_path : std::nullopt;
}

LayerHandler::LayerHandler(vectorizer::VectorizationParams params, std::uint64_t points, LayerGraph g)
    : graph(std::move(g)), vectorizer(std::move(params), points) {}
LayerHandler::LayerHandler(LayerHandler&&) noexcept = default;
LayerHandler& LayerHandler::operator=(LayerHandler&&) noexcept = default;
LayerHandler::~LayerHandler() = default;

LayerHandler LayerHandler::with_loading(std::uint64_t layer_id, std::uint64_t clip_id,
                                        const clip::LayerContent& content, SharedModulation modulation,
                                        bool background) {
  const clip::SimpleLayerCommon& common = content.common();
  LayerHandler h(common.vectorization_params, common.source_fidelity.upstream_cap,
                 LayerGraph::make(content.layer_type(), layer_id, clip_id, content, graph::Evaluator{}));
  h.layer_type = content.layer_type();
  h.input_mode = common.input_mode();
  h.input = input_for(content, background);
  h.settings = common;
  h.receiver_as_paths = receiver_paths(common);
  h.vectorization_params = common.vectorization_params;
  h.target_points = common.source_fidelity.upstream_cap;
  h.ilda_speed = file_speed(common, 1.0f);
  h.modulation = std::move(modulation);
  h.layer_id = layer_id;
  h.clip_id = clip_id;
  h.background = background;
  h.file_path = layer_file_path(content);
  h.live_key = live_source_key(content);
  return h;
}

void LayerHandler::update(const clip::LayerContent& content, SharedModulation next_modulation) {
  const clip::SimpleLayerCommon& c = content.common();
  preset_synced = false;
  const bool params_changed = !(c.vectorization_params == vectorization_params);
  const std::uint64_t previous_points = target_points;

  const clip::InputMode previous_mode = input_mode;
  if (c.input_mode() != input_mode) {
    input_mode = c.input_mode();
    source_cache.invalidate(SourceInvalidation::InputModeChanged);
    clear_live_raster();
  }
  if (std::optional<std::string> key = live_source_key(content); key != live_key) {
    clear_live_raster();
    live_key = std::move(key);
  }
  if (content.layer_type() != layer_type) {
    layer_type = content.layer_type();
    source_cache.invalidate(SourceInvalidation::LayerTypeChanged);
  }
  if (std::optional<std::string> path = layer_file_path(content); path != file_path) {
    file_path = std::move(path);
    vectorizer.invalidate();
    source_cache.invalidate(SourceInvalidation::FilePathChanged);
  }

  // Graph runtime: a switch between simple and node-graph content hands the
  // evaluator over; a node graph is taken over (and compiled again) on every
  // update; a preset follows the settings on the next tick.
  const bool wants_node = layer_type == clip::LayerType::NodeGraph;
  if (wants_node != graph.is_node()) {
    graph = LayerGraph::make(layer_type, layer_id, clip_id, content, graph.take_evaluator());
  } else if (NodeGraphRuntime* n = graph.node()) {
    const graph::NodeGraph* g = content.graph();
    n->replace_graph(g != nullptr ? *g : graph::NodeGraph{});
  }

  // Input.
  if (layer_type == clip::LayerType::NodeGraph) {
    const bool has_file = std::holds_alternative<std::unique_ptr<input::FileHandler>>(input);
    if (file_path && !has_file)
      input = file_handler(content, background);
    else if (!file_path && has_file)
      input = std::monostate{};
  } else if (input_mode != previous_mode) {
    // A simple layer takes the input of its new mode, as a new layer would.
    input = input_for(content, background);
  }
  if (input_mode == clip::InputMode::LaserReceiver) {
    input = LaserReceiverInput{};
  } else if (std::holds_alternative<LaserReceiverInput>(input)) {
    if (input_mode == clip::InputMode::Ndi)
      input = NdiInput{};
    else if (input_mode == clip::InputMode::File)
      input = file_handler(content, background);
    else
      input = std::monostate{};
  }
  if (input::FileHandler* f = file()) {
    if (const clip::FileSettings* fs = file_settings(c)) f->update(*fs);
    const bool bitmap =
        f->content() && std::holds_alternative<input::LoadedContent::Image>(f->content()->value);
    if ((params_changed || c.source_fidelity.upstream_cap != previous_points) && bitmap)
      f->request_resubmit();
  }

  // Settings copies; text and drawings drop their renders when they changed.
  if (input_mode == clip::InputMode::Text) {
    const auto* next_text = c.source.get_if<clip::TextSettings>();
    const auto* text = settings.source.get_if<clip::TextSettings>();
    if (PresetGraphRuntime* p = graph.preset();
        p != nullptr && (!text || !next_text || !(*text == *next_text)))
      p->text_sources.forget(kSimpleTextLayerKey);
  }
  if (input_mode == clip::InputMode::Draw) {
    const clip::DrawObjectList* before = draw_objects(settings);
    const clip::DrawObjectList* after = draw_objects(c);
    if (before == nullptr || after == nullptr || !(*before == *after)) draw_caches.erase_layer_drawings();
  }
  settings = c;
  receiver_as_paths = input_mode == clip::InputMode::LaserReceiver && receiver_paths(c);
  modulation = std::move(next_modulation);
  ilda_speed = input_mode == clip::InputMode::File ? file_speed(c, ilda_speed) : ilda_speed;

  if (params_changed) {
    vectorizer.set_params(c.vectorization_params);
    vectorization_params = c.vectorization_params;
    source_cache.invalidate(SourceInvalidation::VectorizationParamsChanged);
  }
  const bool points_changed = c.source_fidelity.upstream_cap != previous_points;
  if (points_changed) {
    vectorizer.set_target_points(c.source_fidelity.upstream_cap);
    target_points = c.source_fidelity.upstream_cap;
    source_cache.invalidate(SourceInvalidation::TargetPointsChanged);
  }
  if (input_mode == clip::InputMode::Ndi && (params_changed || points_changed)) clear_live_raster();

  // The stroke being drawn stays only while its target does.
  if (provisional.stroke) {
    bool target_exists = false;
    if (provisional.target) {
      if (const NodeGraphRuntime* n = graph.node()) {
        for (const graph::NodeSpec& spec : n->graph.nodes())
          if (spec.stable_id == *provisional.target && spec.kind.is<graph::kinds::Draw>())
            target_exists = true;
      }
    } else {
      target_exists = layer_type == clip::LayerType::Simple && input_mode == clip::InputMode::Draw;
    }
    if (!target_exists) {
      ++provisional.revision;
      provisional.stroke.reset();
      provisional.target.reset();
    }
  }
  if (const NodeGraphRuntime* n = graph.node()) {
    draw_caches.retain([&](std::uint64_t id) {
      for (const graph::NodeSpec& spec : n->graph.nodes())
        if (spec.stable_id == id && spec.kind.is<graph::kinds::Draw>()) return true;
      return false;
    });
  } else {
    draw_caches.retain([](std::uint64_t id) { return id == graph::kDrawNodeId; });
  }
}

input::FileHandler* LayerHandler::file() {
  auto* f = std::get_if<std::unique_ptr<input::FileHandler>>(&input);
  return f != nullptr ? f->get() : nullptr;
}
const input::FileHandler* LayerHandler::file() const {
  const auto* f = std::get_if<std::unique_ptr<input::FileHandler>>(&input);
  return f != nullptr ? f->get() : nullptr;
}

graph::SimpleLayerView LayerHandler::view() const {
  return graph::SimpleLayerView::of(settings, *modulation, macro_values);
}

}  // namespace quorvexia::engine::clip_handler
