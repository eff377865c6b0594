// The node-graph requests over the clip-edit seam.

#include "runtime/control/dispatch/node_graph.hpp"

#include <fmt/format.h>

#include "engine/graph/kinds/media.hpp"
#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/clip_edits.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/tokens.hpp"

namespace quorvexia::runtime::node_graph {

namespace {

namespace clip = engine::clip;
namespace graph = engine::graph;
namespace json = engine::json;
using GraphEdit = clip::GraphEdit;

constexpr std::string_view kNoOwnColourAdvice =
    "connect a Color node (or another colour output) to it, or colour the frame with a Colorize node";

// The clip, the chosen layer and its graph.
struct Target {
  const clip::Clip* clip = nullptr;
  std::uint64_t layer_id = 0;
  const graph::NodeGraph* graph = nullptr;
};

std::uint64_t chosen_layer(const ControlContext& context, const clip::Clip& clip,
                           std::optional<std::uint64_t> layer_id) {
  if (layer_id) return *layer_id;
  const auto selected = context.state.selected_layer_id;
  if (selected && clip.layers.find(*selected)) return *selected;
  return clip.layers.empty() ? 0 : clip.layers[0].id;
}

std::expected<Target, ControlError> resolve(const ControlContext& context, const Address& at) {
  auto clip = context.require_target_clip(at.clip_id);
  if (!clip) return std::unexpected(std::move(clip.error()));
  const std::uint64_t layer_id = chosen_layer(context, **clip, at.layer_id);
  auto graph = context.require_graph_layer(**clip, layer_id);
  if (!graph) return std::unexpected(std::move(graph.error()));
  return Target{*clip, layer_id, *graph};
}

ClipEdit graph_edit(const Target& t, GraphEdit::Variant op) {
  return ClipEdit::Graph{t.layer_id, GraphEdit{std::move(op)}};
}

const graph::NodeSpec* find_node(const graph::NodeGraph& g, std::uint64_t stable_id) {
  const auto index = g.index_for_stable_id(stable_id);
  return index ? &g.nodes()[*index] : nullptr;
}

// The font of the node with that id when it is a Text node that has one:
// the previous font its new configuration is resolved against.
std::optional<std::string> current_font(const graph::NodeGraph& g, std::uint64_t stable_id) {
  const graph::NodeSpec* node = find_node(g, stable_id);
  const auto* text = node ? node->kind.get_if<graph::kinds::Text>() : nullptr;
  if (!text || !text->settings) return std::nullopt;
  return text->settings->font_path;
}

// The fonts as one set-graph request sees them: each name is looked up once
// (and the default font asked for once), so a graph of many Text nodes does
// not search the font folders node by node.
class RequestFonts final : public text_fonts::FontSource {
 public:
  explicit RequestFonts(const text_fonts::FontSource& fonts) : fonts_(fonts) {}

  std::vector<text_fonts::FontEntry> bundled_fonts() const override { return fonts_.bundled_fonts(); }
  std::shared_ptr<const std::vector<text_fonts::FontEntry>> os_fonts() const override { return fonts_.os_fonts(); }
  std::optional<std::string> default_font_path() const override {
    if (!default_) default_ = fonts_.default_font_path();
    return *default_;
  }
  std::optional<std::string> resolve_font_path(const std::string& name) const override {
    for (const auto& [asked, found] : resolved_) {
      if (asked == name) return found;
    }
    auto found = fonts_.resolve_font_path(name);
    resolved_.emplace_back(name, found);
    return found;
  }

 private:
  const text_fonts::FontSource& fonts_;
  mutable std::optional<std::optional<std::string>> default_;
  mutable std::vector<std::pair<std::string, std::optional<std::string>>> resolved_;
};

// Whether the kind keeps a colour of its own at the input `index`.
bool keeps_own_colour(const graph::NodeKind& kind, std::size_t index) {
  return (index == 5 && (kind.is<graph::kinds::ParametricCurve>() || kind.is<graph::kinds::Dotter>())) ||
         (index == 1 && kind.is<graph::kinds::Colorize>());
}

// Settles an add-node batch with the id the show thread gave the node.
struct NodeCreatedPoller {
  std::uint64_t token = 0;
  std::uint64_t clip_id = 0;
  std::uint64_t layer_id = 0;

  PollAnswer operator()(const PipelineState& state) {
    auto found = clip_edits::applied_receipt(state, token);
    if (auto* answer = std::get_if<PollAnswer>(&found)) return std::move(*answer);
    const ClipEditReceipt* receipt = std::get<const ClipEditReceipt*>(found);
    if (receipt->applied.empty()) {
      return poll::Failed{ControlError{ErrorCode::BadRequest, "node create receipt had no id"}};
    }
    auto rendered = Snapshot(snapshot::NodeAdded{clip_id, layer_id, receipt->applied.front()}).render(state);
    if (!rendered) return poll::Failed{std::move(rendered.error())};
    return poll::Settled{std::move(*rendered)};
  }
};

}  // namespace

MutationResult GetGraphMutation::apply(const ControlContext& context) && {
  auto t = resolve(context, at);
  if (!t) return std::unexpected(std::move(t.error()));
  json::TreeWriter graph;
  write_json(graph, *t->graph);
  return MutationOutcome(
      outcome::Immediate{sorted_object({{"layer_id", json::Value(t->layer_id)}, {"graph", graph.take()}})});
}

MutationResult SetGraphMutation::apply(const ControlContext& context) && {
  if (auto valid = graph.validate(); !valid) {
    return std::unexpected(ControlError{ErrorCode::InvalidGraph,
                                        fmt::format("graph validation failed: {}", valid.error().message())});
  }
  auto t = resolve(context, at);
  if (!t) return std::unexpected(std::move(t.error()));
  const RequestFonts request_fonts(*fonts);
  for (graph::NodeSpec& node : graph.nodes_mut()) {
    auto font = text_fonts::resolve_text_font(node.kind, current_font(*t->graph, node.stable_id), request_fonts);
    if (!font) return std::unexpected(std::move(font.error()));
  }
  return clip_edits::poll_clip_edit_snapshot(*t->clip, graph_edit(*t, GraphEdit::SetGraph{std::move(graph)}),
                                             snapshot::GraphLayer{t->clip->id, t->layer_id});
}

MutationResult AddNodeMutation::apply(const ControlContext& context) && {
  auto t = resolve(context, at);
  if (!t) return std::unexpected(std::move(t.error()));
  if (auto font = text_fonts::resolve_text_font(kind, std::nullopt, *fonts); !font) {
    return std::unexpected(std::move(font.error()));
  }
  std::vector<ClipEdit> edits;
  edits.push_back(
      graph_edit(*t, GraphEdit::AddNode{std::move(kind), position.value_or(graph::NodePosition{0.0f, 0.0f})}));
  clip::Clip copy = *t->clip;
  if (auto tried = clip::apply_clip_edit(copy, edits.front()); !tried) {
    return std::unexpected(clip_edits::clip_edit_error(tried.error()));
  }
  const std::uint64_t token = next_clip_edit_token();
  return MutationOutcome(outcome::Poll{
      PipelineCommand::from(ClipCommand(ClipCommand::ApplyClipEdits{t->clip->id, std::move(edits), token})),
      NodeCreatedPoller{token, t->clip->id, t->layer_id}});
}

MutationResult RemoveNodeMutation::apply(const ControlContext& context) && {
  auto t = resolve(context, at);
  if (!t) return std::unexpected(std::move(t.error()));
  return clip_edits::poll_clip_edit_snapshot(*t->clip, graph_edit(*t, GraphEdit::RemoveNode{node_stable_id}),
                                             snapshot::NodeCount{t->clip->id, t->layer_id});
}

MutationResult ConnectNodesMutation::apply(const ControlContext& context) && {
  auto t = resolve(context, at);
  if (!t) return std::unexpected(std::move(t.error()));
  snapshot::NodesConnected connected{t->graph->frame_rate_wirings(), t->clip->id, t->layer_id};
  return clip_edits::poll_clip_edit_snapshot(
      *t->clip,
      graph_edit(*t, GraphEdit::Connect{from_node_stable_id, std::move(from_port_key), to_node_stable_id,
                                        std::move(to_port_key)}),
      std::move(connected));
}

MutationResult SetNodeConfigMutation::apply(const ControlContext& context) && {
  auto t = resolve(context, at);
  if (!t) return std::unexpected(std::move(t.error()));
  if (auto font = text_fonts::resolve_text_font(kind, current_font(*t->graph, node_stable_id), *fonts); !font) {
    return std::unexpected(std::move(font.error()));
  }
  return clip_edits::poll_clip_edit_snapshot(
      *t->clip, graph_edit(*t, GraphEdit::SetNodeConfig{node_stable_id, std::move(kind)}),
      snapshot::NodeState{t->clip->id, t->layer_id, node_stable_id});
}

MutationResult DisconnectInputMutation::apply(const ControlContext& context) && {
  auto t = resolve(context, at);
  if (!t) return std::unexpected(std::move(t.error()));
  return clip_edits::poll_clip_edit_snapshot(
      *t->clip, graph_edit(*t, GraphEdit::Disconnect{node_stable_id, std::move(input_key)}),
      snapshot::Json{sorted_object({{"disconnected", json::Value(true)}})});
}

MutationResult SetNodeInputDefaultMutation::apply(const ControlContext& context) && {
  auto t = resolve(context, at);
  if (!t) return std::unexpected(std::move(t.error()));
  const graph::NodeSpec* node = find_node(*t->graph, node_stable_id);
  snapshot::Json reply{sorted_object({{"value", value.to_json()}})};
  const auto bad = [](std::string message) {
    return std::unexpected(ControlError{ErrorCode::BadRequest, std::move(message)});
  };

  if (const auto* rgb = value.colour(); rgb && node) {
    graph::NodeKind kind = node->kind;
    auto set = input_defaults::set_colour_default(kind, node_stable_id, input_key, (*rgb)[0], (*rgb)[1], (*rgb)[2]);
    if (!set) return bad(std::move(set.error()));
    return clip_edits::poll_clip_edit_snapshot(
        *t->clip, graph_edit(*t, GraphEdit::SetNodeConfig{node_stable_id, std::move(kind)}), std::move(reply));
  }
  if (value.scalar() && node) {
    const auto port = input_defaults::port_type(node->kind, input_key);
    if (port.type == graph::PortType::Color) {
      const std::string_view name = input_defaults::kind_name(node->kind);
      if (keeps_own_colour(node->kind, port.index)) {
        return bad(fmt::format("`{}` on {} node {} is a colour input; its default takes [r, g, b] (each 0..1), not a number",
                               input_key, name, node_stable_id));
      }
      return bad(fmt::format("`{}` on {} node {} is a colour input with no colour of its own: {}", input_key, name,
                             node_stable_id, kNoOwnColourAdvice));
    }
  }
  // A missing node (with either form) is the edit's own check on the copy.
  const float scalar = value.scalar() ? *value.scalar() : 0.0f;
  return clip_edits::poll_clip_edit_snapshot(
      *t->clip, graph_edit(*t, GraphEdit::SetInputDefault{node_stable_id, std::move(input_key), scalar}),
      std::move(reply));
}

}  // namespace quorvexia::runtime::node_graph
