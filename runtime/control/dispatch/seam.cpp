// The control seam's context look-ups, outcome plumbing and reply snapshots.

#include "runtime/control/dispatch/seam.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/json/writer.hpp"
#include "runtime/control/dispatch/dto.hpp"
#include "runtime/control/dispatch/helpers.hpp"

#include "runtime/control/dispatch/describe.hpp"
#include "runtime/dac/arming_gate.hpp"
#include "runtime/pipeline/state/state.hpp"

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

Snapshot::Snapshot() = default;
Snapshot::Snapshot(const Snapshot&) = default;
Snapshot::Snapshot(Snapshot&&) noexcept = default;
Snapshot& Snapshot::operator=(const Snapshot&) = default;
Snapshot& Snapshot::operator=(Snapshot&&) noexcept = default;
Snapshot::~Snapshot() = default;

namespace snapshot_rendering {

using Reply = std::expected<std::optional<json::Value>, ControlError>;

const Clip* find_clip(std::span<const Clip> clips, std::uint64_t id) {
  for (const Clip& c : clips) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

ControlError no_longer_exists(std::uint64_t clip_id) {
  return ControlError{ErrorCode::ClipNotFound, fmt::format("clip {} no longer exists", clip_id)};
}

json::Value f32(float f) { return std::isfinite(f) ? json::Value(static_cast<double>(f)) : json::Value(); }

template <class T>
json::Value nullable(const std::optional<T>& v) {
  return v ? json::Value(*v) : json::Value();
}

json::Value layer_list(const Clip* clip) {
  json::Array layers;
  if (clip) {
    layers.reserve(clip->layers.size());
    for (const auto& l : clip->layers) layers.push_back(ApiLayer::from_layer(l).to_json());
  }
  return json::Value(std::move(layers));
}

std::uint64_t node_count(std::span<const Clip> clips, std::uint64_t clip_id, std::uint64_t layer_id) {
  const auto* graph = clip_graph(clips, clip_id, layer_id);
  return graph ? graph->nodes().size() : 0;
}

// The layer a conversion produced: the converted layer itself when it was
// replaced in place, else the first layer that was not there before.
const engine::clip::Layer* converted_layer(const Clip& clip, const snapshot::LayerConverted& k) {
  for (const auto& l : clip.layers) {
    if (k.replaced) {
      if (l.id == k.layer_id) return &l;
    } else if (std::find(k.layers_before.begin(), k.layers_before.end(), l.id) == k.layers_before.end()) {
      return &l;
    }
  }
  return nullptr;
}

Reply layer_converted(std::span<const Clip> clips, const snapshot::LayerConverted& k) {
  json::Value reply = helpers::layers_response(k.clip_id, clips);
  const Clip* clip = find_clip(clips, k.clip_id);
  const engine::clip::Layer* layer = clip ? converted_layer(*clip, k) : nullptr;
  if (!layer) return reply;
  std::string note =
      k.replaced ? fmt::format("layer {} \"{}\" was converted in place", layer->id, layer->name)
                 : fmt::format(
                       "added layer {} \"{}\" after the original layer {}, which is now hidden; delete the "
                       "original if it is no longer needed{}",
                       layer->id, layer->name, k.layer_id,
                       k.draw_target ? "" : " or send \"replace\": true to convert a layer in place");
  reply.object()->push_back({"converted", sorted_object({{"layer_id", json::Value(layer->id)},
                                                         {"name", json::Value(layer->name)},
                                                         {"original_layer_id", json::Value(k.layer_id)},
                                                         {"replaced", json::Value(k.replaced)},
                                                         {"original_hidden", json::Value(!k.replaced)},
                                                         {"note", json::Value(std::move(note))}})});
  json::normalize_members(*reply.object());
  return reply;
}

Reply dac_arm(const PipelineState& state, const snapshot::DacArm& k) {
  bool armed = false;
  if (state.dac_arming) {
    for (const auto& a : *state.dac_arming) {
      if (a.dac_name == k.dac_id) {
        armed = a.armed;
        break;
      }
    }
  }
  const DacState* status = nullptr;
  if (state.dacs) {
    for (const auto& d : *state.dacs) {
      if (d.device.stable_id == k.dac_id) {
        status = &d;
        break;
      }
    }
  }
  if (!k.arm || armed) {
    return sorted_object({{"name", json::Value(k.dac_id)},
                          {"armed", json::Value(armed)},
                          {"connected", json::Value(status && status->connected)}});
  }
  std::string_view reason = "did not arm";
  if (status && !status->connected) reason = status->connecting ? "is still connecting" : "is not connected";
  return std::unexpected(ControlError{
      ErrorCode::DacNotReady, fmt::format("dac '{}' {}; the laser stays disarmed", k.dac_id, reason)});
}

Reply node_state(std::span<const Clip> clips, const snapshot::NodeState& k) {
  const auto* graph = clip_graph(clips, k.clip_id, k.layer_id);
  const auto index = graph ? graph->index_for_stable_id(k.stable_id) : std::nullopt;
  if (!index) return std::unexpected(helpers::clip_gone_error());
  const auto& node = graph->nodes()[*index];
  json::TreeWriter kind;
  write_json(kind, node.kind);
  return sorted_object({{"node_stable_id", json::Value(k.stable_id)},
                        {"kind", kind.take()},
                        {"input_count", json::Value(static_cast<std::uint64_t>(node.inputs.size()))}});
}

}  // namespace snapshot_rendering

std::expected<std::optional<json::Value>, ControlError> Snapshot::render(const PipelineState& state) && {
  using namespace snapshot_rendering;
  const auto& project_clips = state.project.clips;
  const std::span<const Clip> clips =
      project_clips ? std::span<const Clip>(*project_clips) : std::span<const Clip>();
  return std::visit(
      [&](auto& k) -> Reply {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, snapshot::Empty>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<K, snapshot::Json>) {
          return std::move(k.value);
        } else if constexpr (std::is_same_v<K, snapshot::ActiveLayer>) {
          return sorted_object({{"active_layer", json::Value(k.layer_id)}});
        } else if constexpr (std::is_same_v<K, snapshot::LayerCreated>) {
          const Clip* clip = find_clip(clips, k.clip_id);
          std::uint64_t layer_id = 0;
          if (k.layer_id) {
            layer_id = *k.layer_id;
          } else if (clip && !clip->layers.empty()) {
            layer_id = clip->layers.get().back().id;
          }
          return sorted_object({{"layer_id", json::Value(layer_id)}, {"layers", layer_list(clip)}});
        } else if constexpr (std::is_same_v<K, snapshot::Layers>) {
          return helpers::layers_response(k.clip_id, clips);
        } else if constexpr (std::is_same_v<K, snapshot::LayerConverted>) {
          return layer_converted(clips, k);
        } else if constexpr (std::is_same_v<K, snapshot::SelectedClipModulation>) {
          const Clip* clip = state.selected_clip_id ? find_clip(clips, *state.selected_clip_id) : nullptr;
          if (!clip) return std::unexpected(helpers::clip_gone_error());
          return helpers::modulation_response(*clip);
        } else if constexpr (std::is_same_v<K, snapshot::ClipModulation>) {
          const Clip* clip = find_clip(clips, k.clip_id);
          if (!clip) return std::unexpected(no_longer_exists(k.clip_id));
          return helpers::modulation_response(*clip);
        } else if constexpr (std::is_same_v<K, snapshot::CueState>) {
          return ApiCueState::from_state(state).to_json();
        } else if constexpr (std::is_same_v<K, snapshot::GroupClip>) {
          std::optional<std::uint64_t> clip_id;
          if (state.group_assignments) {
            if (auto it = state.group_assignments->find(k.group_id); it != state.group_assignments->end())
              clip_id = it->second;
          }
          return sorted_object(
              {{"group_id", json::Value(std::uint64_t{k.group_id})}, {"clip_id", nullable(clip_id)}});
        } else if constexpr (std::is_same_v<K, snapshot::Bpm>) {
          return sorted_object({{"bpm", f32(state.bpm)}});
        } else if constexpr (std::is_same_v<K, snapshot::Fps>) {
          return sorted_object({{"fps", json::Value(static_cast<std::uint64_t>(state.frame_rate))}});
        } else if constexpr (std::is_same_v<K, snapshot::Blackout>) {
          return sorted_object({{"blackout", json::Value(state.blackout)}});
        } else if constexpr (std::is_same_v<K, snapshot::SpeedMultiplier>) {
          return sorted_object({{"speed_multiplier", f32(state.project.speed_multiplier)}});
        } else if constexpr (std::is_same_v<K, snapshot::TimecodePosition>) {
          return sorted_object({{"position", json::Value(state.timecode_position)}});
        } else if constexpr (std::is_same_v<K, snapshot::ClipSelection>) {
          return sorted_object({{"selected_clip", nullable(state.selected_clip_id)},
                                {"row", json::Value(k.row)},
                                {"column", json::Value(k.column)}});
        } else if constexpr (std::is_same_v<K, snapshot::ActiveClip>) {
          const Clip* selected = state.selected_clip_id ? find_clip(clips, *state.selected_clip_id) : nullptr;
          return sorted_object({{"active_clip", json::Value(k.clip_id)}, {"layers", layer_list(selected)}});
        } else if constexpr (std::is_same_v<K, snapshot::GlobalParam>) {
          const bool blackout = k.param == engine::GlobalOutputParam::Blackout;
          const double value =
              blackout
                  ? (state.blackout ? 1.0 : 0.0)
                  : static_cast<double>(output_speed_metadata().normalize(state.project.speed_multiplier));
          return sorted_object(
              {{"param", json::Value(engine::name(k.param))}, {"value", json::Value(value)}});
        } else if constexpr (std::is_same_v<K, snapshot::GraphLayer>) {
          if (!find_clip(clips, k.clip_id)) return std::unexpected(no_longer_exists(k.clip_id));
          json::Value reply =
              sorted_object({{"layer_id", json::Value(k.layer_id)},
                             {"node_count", json::Value(node_count(clips, k.clip_id, k.layer_id))}});
          add_rate_warnings(reply, clips, k.clip_id, k.layer_id, {});
          return reply;
        } else if constexpr (std::is_same_v<K, snapshot::NodesConnected>) {
          json::Value reply = sorted_object({{"connected", json::Value(true)}});
          add_rate_warnings(reply, clips, k.clip_id, k.layer_id, k.wirings_before);
          return reply;
        } else if constexpr (std::is_same_v<K, snapshot::NodeCount>) {
          if (!find_clip(clips, k.clip_id)) return std::unexpected(no_longer_exists(k.clip_id));
          return sorted_object({{"node_count", json::Value(node_count(clips, k.clip_id, k.layer_id))}});
        } else if constexpr (std::is_same_v<K, snapshot::NodeAdded>) {
          if (!find_clip(clips, k.clip_id)) return std::unexpected(no_longer_exists(k.clip_id));
          return sorted_object({{"stable_id", json::Value(k.stable_id)},
                                {"node_count", json::Value(node_count(clips, k.clip_id, k.layer_id))}});
        } else if constexpr (std::is_same_v<K, snapshot::NodeState>) {
          return node_state(clips, k);
        } else if constexpr (std::is_same_v<K, snapshot::Clip>) {
          const Clip* clip = find_clip(clips, k.clip_id);
          if (!clip) return std::unexpected(helpers::clip_gone_error());
          return ApiClip::from_clip(*clip).to_json();
        } else if constexpr (std::is_same_v<K, snapshot::ProjectSaved>) {
          if (state.project.project_generation != k.generation) {
            return std::unexpected(
                ControlError{ErrorCode::ProjectSaveFailed, "project replaced while save was pending"});
          }
          return sorted_object({{"path", json::Value(std::move(k.path))}});
        } else if constexpr (std::is_same_v<K, snapshot::ProjectLoaded>) {
          return sorted_object({{"clip_count", json::Value(static_cast<std::uint64_t>(clips.size()))},
                                {"loaded_clip_count", json::Value(k.loaded_clip_count)},
                                {"path", json::Value(std::move(k.path))}});
        } else if constexpr (std::is_same_v<K, snapshot::DacArm>) {
          return dac_arm(state, k);
        } else {
          static_assert(std::is_same_v<K, snapshot::ClipRoutedToDac>);
          return sorted_object({{"dac_name", json::Value(std::move(k.dac_name))},
                                {"laser_id", json::Value(std::uint64_t{k.laser_id})},
                                {"group_id", json::Value(std::uint64_t{k.group_id})},
                                {"clip_id", json::Value(k.clip_id)}});
        }
      },
      kind);
}

void add_rate_warnings(json::Value& reply, std::span<const Clip> clips, std::uint64_t clip_id,
                       std::uint64_t layer_id, std::span<const engine::graph::FrameRateWiring> known) {
  const auto* graph = clip_graph(clips, clip_id, layer_id);
  if (!graph || !reply.object()) return;
  json::Array warnings;
  for (const auto& w : graph->frame_rate_wirings()) {
    if (std::find(known.begin(), known.end(), w) != known.end()) continue;
    warnings.push_back(json::Value(w.message()));
  }
  if (warnings.empty()) return;
  reply.object()->push_back({"warnings", json::Value(std::move(warnings))});
  json::normalize_members(*reply.object());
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
