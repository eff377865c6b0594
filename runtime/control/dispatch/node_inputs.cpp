// Node inputs by parameter id: resolution and the value a write stores.

#include "runtime/control/dispatch/node_inputs.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/graph/node_kind.hpp"

namespace quorvexia::runtime {

float NodeInput::current_value() const {
  const auto it = node->inputs.find(spec.key);
  return it != node->inputs.end() ? it->second.default_value : spec.scalar_default();
}

bool NodeInput::connected() const {
  const auto it = node->inputs.find(spec.key);
  return it != node->inputs.end() && it->second.connection.has_value();
}

float NodeInput::write_value(float v) const {
  const float c = current_value();
  if (v == c) return c;
  // A switch write takes effect only when it crosses the middle.
  if (spec.is_switch && (v >= 0.5f) == (c >= 0.5f)) return c;
  return std::min(spec.max, std::max(spec.min, v));
}

namespace node_inputs {

std::expected<NodeInput, ControlError> resolve(std::span<const engine::clip::Clip> clips, const ParamId& id) {
  const auto* form = std::get_if<param_id::NodeInput>(&id.form);
  const auto fail = [](ErrorCode code, std::string message) {
    return std::unexpected(ControlError{code, std::move(message)});
  };
  if (!form) return fail(ErrorCode::BadRequest, fmt::format("{} is not a node input", id.to_string()));
  const auto clip =
      std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.id == form->clip; });
  if (clip == clips.end()) return fail(ErrorCode::ClipNotFound, fmt::format("clip {} not found", form->clip));
  const auto* layer = clip->layers.find(form->layer);
  if (!layer) return fail(ErrorCode::LayerNotFound, fmt::format("layer {} not found", form->layer));
  const auto* graph = layer->content.graph();
  if (!graph) {
    return fail(ErrorCode::NotNodeGraphLayer, fmt::format("layer {} is not a node-graph layer", form->layer));
  }
  const auto index = graph->index_for_stable_id(form->node);
  if (!index) return fail(ErrorCode::NodeNotFound, fmt::format("node {} not found", form->node));
  const engine::graph::NodeSpec& node = graph->nodes()[*index];
  const engine::graph::NodeSchema schema = engine::graph::schema_for(node.kind);
  const auto input = schema.input_index(form->key.text());
  if (!input) {
    return fail(ErrorCode::PortNotFound,
                fmt::format("node {} has no input {}", form->node, form->key.text()));
  }
  const engine::graph::InputSpec& spec = schema.inputs[*input];
  if (spec.port_type == engine::graph::PortType::Frame) {
    return fail(ErrorCode::BadRequest,
                fmt::format("{} is a frame input: it takes a wire, not a value", id.to_string()));
  }
  if (spec.port_type == engine::graph::PortType::Color) {
    return fail(ErrorCode::BadRequest,
                fmt::format("{} is a color input: set its color through the node's config", id.to_string()));
  }
  return NodeInput{*input, &node, spec};
}

}  // namespace node_inputs
}  // namespace quorvexia::runtime
