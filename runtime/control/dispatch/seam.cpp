// The control seam's context look-ups, outcome plumbing and reply snapshots.

#include "runtime/control/dispatch/seam.hpp"

#include <fmt/format.h>

#include "runtime/control/dispatch/describe.hpp"
#include "runtime/pipeline/state.hpp"

namespace quorvexia::runtime {

namespace json = engine::json;
using engine::clip::Clip;

MutationOutcome::MutationOutcome(MutationOutcome&&) noexcept = default;
MutationOutcome& MutationOutcome::operator=(MutationOutcome&&) noexcept = default;
MutationOutcome::~MutationOutcome() = default;

json::Value sorted_object(json::Object members) {
  json::normalize_members(members);
  return json::Value(std::move(members));
}

std::expected<std::optional<json::Value>, ControlError> Snapshot::render(const PipelineState& state) && {
  using Result = std::expected<std::optional<json::Value>, ControlError>;
  return std::visit(
      [&](auto& k) -> Result {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, snapshot::Empty>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<K, snapshot::Json>) {
          return std::move(k.value);
        } else if constexpr (std::is_same_v<K, snapshot::Bpm>) {
          return sorted_object({{"bpm", json::Value(static_cast<double>(state.bpm))}});
        } else if constexpr (std::is_same_v<K, snapshot::Fps>) {
          return sorted_object({{"fps", json::Value(static_cast<std::uint64_t>(state.frame_rate))}});
        } else {
          const bool blackout = k.param == engine::GlobalOutputParam::Blackout;
          const double value =
              blackout
                  ? (state.blackout ? 1.0 : 0.0)
                  : static_cast<double>(output_speed_metadata().normalize(state.project.speed_multiplier));
          return sorted_object(
              {{"param", json::Value(engine::name(k.param))}, {"value", json::Value(value)}});
        }
      },
      kind);
}

std::span<const Clip> ControlContext::clips() const {
  const auto& clips = state.project.clips;
  return clips ? std::span<const Clip>(*clips) : std::span<const Clip>();
}

std::expected<const Clip*, ControlError> ControlContext::require_clip(std::uint64_t id) const {
  for (const Clip& c : clips()) {
    if (c.id == id) return &c;
  }
  return std::unexpected(ControlError{ErrorCode::ClipNotFound, fmt::format("clip {} not found", id)});
}

std::expected<const Clip*, ControlError> ControlContext::require_target_clip(
    std::optional<std::uint64_t> id) const {
  if (id) return require_clip(*id);
  if (state.selected_clip_id) {
    for (const Clip& c : clips()) {
      if (c.id == *state.selected_clip_id) return &c;
    }
  }
  return std::unexpected(ControlError{ErrorCode::ClipNotFound, "no clip selected"});
}

std::expected<const engine::graph::NodeGraph*, ControlError> ControlContext::require_graph_layer(
    const Clip& clip, std::uint64_t layer_id) const {
  const auto* layer = clip.layers.find(layer_id);
  if (!layer) {
    const bool active = state.selected_clip_id == clip.id;
    return std::unexpected(ControlError{
        ErrorCode::LayerNotFound,
        fmt::format("layer {} not found in {} {}", layer_id, active ? "active clip" : "clip", clip.id)});
  }
  const auto* graph = layer->content.graph();
  if (!graph) {
    return std::unexpected(ControlError{ErrorCode::NotNodeGraphLayer,
                                        fmt::format("layer {} is not a node graph layer", layer_id)});
  }
  return graph;
}

std::expected<const output_group::OutputGroup*, ControlError> ControlContext::require_output_group(
    std::uint32_t id) const {
  if (state.output_groups) {
    for (const auto& g : *state.output_groups) {
      if (g.id == id) return &g;
    }
  }
  return std::unexpected(
      ControlError{ErrorCode::OutputGroupNotFound, fmt::format("output group {} not found", id)});
}

const engine::graph::NodeGraph* clip_graph(std::span<const Clip> clips, std::uint64_t clip_id,
                                           std::uint64_t layer_id) {
  for (const Clip& c : clips) {
    if (c.id != clip_id) continue;
    const auto* layer = c.layers.find(layer_id);
    return layer ? layer->content.graph() : nullptr;
  }
  return nullptr;
}

}  // namespace quorvexia::runtime
