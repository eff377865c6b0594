// Checks of tracked commands against the current show.
#include "runtime/pipeline/loop/tracked_checks.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "engine/clip/model/clip.hpp"
#include "runtime/output_group/manager.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/timeline_edit.hpp"
#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::runtime {

namespace {

using P = PipelineCommand;
using C = ClipCommand;
using Check = std::expected<void, ControlError>;

ControlError control_error(ErrorCode code, std::string message) {
  return ControlError{code, std::move(message)};
}

std::expected<const engine::clip::Clip*, ControlError> require_layer(
    std::span<const engine::clip::Clip> clips, std::uint64_t clip_id, std::uint64_t layer_id,
    const engine::clip::Layer** layer) {
  auto clip = require_tracked_clip(clips, clip_id);
  if (!clip) return clip;
  *layer = (*clip)->layers.find(layer_id);
  if (!*layer) return std::unexpected(control_error(ErrorCode::LayerNotFound, "clip layer no longer exists"));
  return clip;
}

Check check_clip_command(std::span<const engine::clip::Clip> clips, const ClipCommand& command) {
  const engine::clip::Layer* layer = nullptr;
  auto exists = [&](std::uint64_t id) -> Check {
    if (auto c = require_tracked_clip(clips, id); !c) return std::unexpected(c.error());
    return {};
  };
  auto layer_exists = [&](std::uint64_t clip_id, std::uint64_t layer_id) -> Check {
    if (auto c = require_layer(clips, clip_id, layer_id, &layer); !c) return std::unexpected(c.error());
    return {};
  };
  const auto index_error = [] {
    return std::unexpected(control_error(ErrorCode::IndexOutOfBounds, "layer index no longer exists"));
  };
  return std::visit(
      [&](const auto& c) -> Check {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, C::SelectClip> || std::is_same_v<T, C::DeleteClip> ||
                      std::is_same_v<T, C::SeekLayerPlayback> || std::is_same_v<T, C::ReloadClipFile> ||
                      std::is_same_v<T, C::MoveClip> || std::is_same_v<T, C::AddLayer> ||
                      std::is_same_v<T, C::AddLayerFromData> || std::is_same_v<T, C::RequestClipPreview>) {
          return exists(c.clip_id);
        } else if constexpr (std::is_same_v<T, C::PasteClip>) {
          return require_new_clip_slot(clips, c.clip.id, c.clip.row, c.clip.column);
        } else if constexpr (std::is_same_v<T, C::InsertLayer>) {
          auto clip = require_tracked_clip(clips, c.clip_id);
          if (!clip) return std::unexpected(clip.error());
          if (c.index && *c.index > (*clip)->layers.size()) return index_error();
          if (c.layer && (*clip)->layers.find(c.layer->id)) {
            return std::unexpected(control_error(ErrorCode::BadRequest, "layer identity already exists"));
          }
          return {};
        } else if constexpr (std::is_same_v<T, C::AddClipAsLayers>) {
          if (auto r = exists(c.target_clip_id); !r) return r;
          return exists(c.source_clip_id);
        } else if constexpr (std::is_same_v<T, C::DeleteLayer> || std::is_same_v<T, C::SelectLayer> ||
                             std::is_same_v<T, C::RequestPhasorReset> || std::is_same_v<T, C::ExtractLayer> ||
                             std::is_same_v<T, C::ResetPresetPhasor> ||
                             std::is_same_v<T, C::SetDrawProvisional> ||
                             std::is_same_v<T, C::ConvertLayerToDraw>) {
          return layer_exists(c.clip_id, c.layer_id);
        } else if constexpr (std::is_same_v<T, C::ConvertLayer>) {
          if (auto r = layer_exists(c.clip_id, c.layer_id); !r) return r;
          if (layer->content.layer_type() != engine::clip::LayerType::Simple) {
            return std::unexpected(
                control_error(ErrorCode::BadRequest, "graph conversion requires a simple layer"));
          }
          return {};
        } else if constexpr (std::is_same_v<T, C::MoveLayer>) {
          auto clip = require_tracked_clip(clips, c.clip_id);
          if (!clip) return std::unexpected(clip.error());
          const auto n = (*clip)->layers.size();
          if (c.from >= n || c.to >= n) return index_error();
          return {};
        } else if constexpr (std::is_same_v<T, C::ExtractLayerToCell>) {
          if (auto r = layer_exists(c.clip_id, c.layer_id); !r) return r;
          auto clip = require_tracked_clip(clips, c.clip_id);
          if ((*clip)->layers.size() < 2) {
            return std::unexpected(control_error(ErrorCode::BadRequest, "cannot extract the last layer"));
          }
          return require_new_clip_slot(clips, c.new_clip_id, c.row, c.column);
        } else {
          // Whole-clip replacements and batches answer through their
          // clip-edit receipt; focus, selection, undo and redo need nothing.
          return {};
        }
      },
      command.value);
}

Check check_cue_list(const engine::CueState& cues, std::uint64_t list_id) {
  if (!cues.list(list_id))
    return std::unexpected(control_error(ErrorCode::CueListNotFound, "cue list no longer exists"));
  return {};
}

Check check_cue_item(const engine::CueState& cues, std::uint64_t list_id, std::uint64_t item_id) {
  if (auto r = check_cue_list(cues, list_id); !r) return r;
  const auto& items = cues.list(list_id)->items;
  const bool found = std::any_of(items.begin(), items.end(), [&](const auto& i) { return i.id == item_id; });
  if (!found) return std::unexpected(control_error(ErrorCode::CueItemNotFound, "cue item no longer exists"));
  return {};
}

Check check_cue_command(const Pipeline& p, const CueCommand& command) {
  using Q = CueCommand;
  Check r = std::visit(
      [&](const auto& c) -> Check {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, Q::SelectList> || std::is_same_v<T, Q::SelectListHardCut>) {
          return c.list_id ? check_cue_list(p.cues, *c.list_id) : Check{};
        } else if constexpr (std::is_same_v<T, Q::AddItem> || std::is_same_v<T, Q::UpdateListSettings> ||
                             std::is_same_v<T, Q::PatchList> || std::is_same_v<T, Q::CreateItem>) {
          return check_cue_list(p.cues, c.list_id);
        } else if constexpr (std::is_same_v<T, Q::UpdateItem> || std::is_same_v<T, Q::PatchItem> ||
                             std::is_same_v<T, Q::RemoveItem>) {
          return check_cue_item(p.cues, c.list_id, c.item_id);
        } else {
          return {};
        }
      },
      command.value);
  if (!r) return r;
  return p.services.handlers->validate_cue_patch(p, command);
}

Check check_cue_edit(const Pipeline& p, const CueEdit& edit) {
  if (const auto* e = std::get_if<CueEdit::RemoveCueList>(&edit.value))
    return check_cue_list(p.cues, e->list_id);
  if (const auto* e = std::get_if<CueEdit::RenameCueList>(&edit.value))
    return check_cue_list(p.cues, e->list_id);
  return {};
}

Check check_recording(const Pipeline& p, const RecordingCommand& command) {
  const auto clip_id = command.clip_id();
  if (!clip_id) return {};
  if (auto c = require_tracked_clip(p.clips, *clip_id); !c) return std::unexpected(c.error());
  if (p.services.handlers->recording_in_progress(p)) {
    return std::unexpected(control_error(ErrorCode::RecordingInProgress, "recording is already in progress"));
  }
  if (auto admitted = p.services.handlers->recording_admission(p); !admitted) {
    return std::unexpected(control_error(ErrorCode::ServerBusy, std::move(admitted.error())));
  }
  return {};
}

Check check_control(const Pipeline& p, const ControlCommand& command) {
  using K = ControlCommand;
  return std::visit(
      [&](const auto& c) -> Check {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, K::Recording>) {
          return c.command ? check_recording(p, *c.command) : Check{};
        } else if constexpr (std::is_same_v<T, K::TriggerEnvelope>) {
          auto clip = require_tracked_clip(p.clips, c.clip_id);
          if (!clip) return std::unexpected(clip.error());
          const auto& mods = (*clip)->modulation.modulators;
          if (std::none_of(mods.begin(), mods.end(), [&](const auto& m) { return m.id == c.modulator_id; })) {
            return std::unexpected(control_error(ErrorCode::ModulatorNotFound, "modulator no longer exists"));
          }
          return {};
        } else if constexpr (std::is_same_v<T, K::CommitProjectImport>) {
          if (c.expected_generation != p.project_generation) {
            return std::unexpected(
                control_error(ErrorCode::BadRequest, "project changed while import was being prepared"));
          }
          return {};
        } else if constexpr (std::is_same_v<T, K::Cue>) {
          return c.command ? check_cue_command(p, *c.command) : Check{};
        } else if constexpr (std::is_same_v<T, K::CueEdit>) {
          return c.edit ? check_cue_edit(p, *c.edit) : Check{};
        } else if constexpr (std::is_same_v<T, K::TimelineEdit>) {
          return c.edit ? p.services.handlers->validate_timeline_edit(p, *c.edit) : Check{};
        } else if constexpr (std::is_same_v<T, K::AudioInput>) {
          const auto* device = c.command.device_name();
          if (!device || !*device) return {};
          if (**device == kTimelineAudioTrackSourceId ||
              p.services.handlers->audio_input_device_exists(p, **device)) {
            return {};
          }
          return std::unexpected(control_error(ErrorCode::BadRequest, "audio input device no longer exists"));
        } else {
          return {};
        }
      },
      command.value);
}

}  // namespace

std::vector<LayerShape> layer_shapes(const engine::clip::Clip& clip) {
  std::vector<LayerShape> shapes;
  shapes.reserve(clip.layers.size());
  for (const auto& layer : clip.layers) shapes.push_back(LayerShape{layer.id, layer.content.layer_type()});
  return shapes;
}

std::expected<const engine::clip::Clip*, ControlError> require_tracked_clip(
    std::span<const engine::clip::Clip> clips, std::uint64_t clip_id) {
  for (const auto& c : clips) {
    if (c.id == clip_id) return &c;
  }
  return std::unexpected(
      control_error(ErrorCode::ClipNotFound, fmt::format("clip {} no longer exists", clip_id)));
}

std::expected<void, ControlError> require_new_clip_slot(std::span<const engine::clip::Clip> clips,
                                                        std::uint64_t new_clip_id, std::uint64_t row,
                                                        std::uint64_t column) {
  for (const auto& c : clips) {
    if (c.row == row && c.column == column) {
      return std::unexpected(
          control_error(ErrorCode::CellOccupied,
                        fmt::format("row {}, column {} already holds a clip", row + 1, column + 1)));
    }
  }
  for (const auto& c : clips) {
    if (c.id == new_clip_id)
      return std::unexpected(control_error(ErrorCode::BadRequest, "clip id already exists"));
  }
  return {};
}

std::expected<void, ControlError> validate_tracked_group(const Pipeline& p,
                                                         const OutputGroupCommand& command) {
  using G = OutputGroupCommand;
  const auto& v = command.value;
  if (const auto* c = std::get_if<G::SetGroupClip>(&v); c && c->clip_id) {
    if (auto r = require_tracked_clip(p.clips, *c->clip_id); !r) return std::unexpected(r.error());
  }
  if (const auto* c = std::get_if<G::SetFocusedGroupClip>(&v)) {
    if (auto r = require_tracked_clip(p.clips, c->clip_id); !r) return std::unexpected(r.error());
  }
  if (const auto* c = std::get_if<G::SetFocusedOutputGroup>(&v); c && !c->group) return {};
  if (const auto* c = std::get_if<G::SelectOutputGroup>(&v); c && !c->group) return {};
  if (std::holds_alternative<G::ClearFocusedGroupClip>(v)) return {};
  if (std::holds_alternative<G::AddOutputGroup>(v)) {
    if (p.output_groups->next_group_id() == 4294967295u) {
      return std::unexpected(control_error(ErrorCode::BadRequest, "output-group ID space exhausted"));
    }
    return {};
  }
  const auto group_id = command.group_id();
  const auto groups = p.output_groups->groups();
  const output_group::OutputGroup* group = nullptr;
  for (const auto& g : groups) {
    if (group_id && g.id == *group_id) {
      group = &g;
      break;
    }
  }
  if (!group)
    return std::unexpected(control_error(ErrorCode::OutputGroupNotFound, "output group no longer exists"));

  const std::size_t effects = group->effect_chain.effects.size();
  const auto slot_error = [] {
    return std::unexpected(control_error(ErrorCode::EffectNotFound, "effect slot no longer exists"));
  };
  return std::visit(
      [&](const auto& c) -> Check {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, G::AddLaserToGroup>) {
          if (!p.lasers.get_laser(c.laser)) {
            return std::unexpected(control_error(ErrorCode::BadRequest, "laser no longer exists"));
          }
          return {};
        } else if constexpr (std::is_same_v<T, G::MoveLaserInGroup>) {
          if (c.from >= group->laser_ids.size() || c.to >= group->laser_ids.size()) {
            return std::unexpected(
                control_error(ErrorCode::IndexOutOfBounds, "laser index no longer exists"));
          }
          return {};
        } else if constexpr (std::is_same_v<T, G::RemoveEffect> || std::is_same_v<T, G::SetEffectEnabled> ||
                             std::is_same_v<T, G::SetEffectRetriggerOnEnable> ||
                             std::is_same_v<T, G::SetEffectNameOverride> ||
                             std::is_same_v<T, G::SetEffectGraphAndControls> ||
                             std::is_same_v<T, G::SetEffectControlValue> ||
                             std::is_same_v<T, G::SetEffectControlColor> ||
                             std::is_same_v<T, G::SetEffectControlColorRgb8> ||
                             std::is_same_v<T, G::SetEffectControlSyncRate>) {
          return c.slot < effects ? Check{} : slot_error();
        } else if constexpr (std::is_same_v<T, G::MoveEffect>) {
          return c.from < effects && c.to < effects ? Check{} : slot_error();
        } else {
          return {};
        }
      },
      v);
}

std::expected<void, ControlError> validate_tracked(const Pipeline& p, const PipelineCommand& command) {
  return std::visit(
      [&](const auto& c) -> Check {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, P::RecordingSession>) {
          return c.command ? check_recording(p, *c.command) : Check{};
        } else if constexpr (std::is_same_v<T, P::Tracked>) {
          return std::unexpected(
              control_error(ErrorCode::BadRequest, "nested tracked commands are not supported"));
        } else if constexpr (std::is_same_v<T, P::Clip> || std::is_same_v<T, P::ClipUi>) {
          return c.command ? check_clip_command(p.clips, *c.command) : Check{};
        } else if constexpr (std::is_same_v<T, P::OutputGroup>) {
          return validate_tracked_group(p, c.command);
        } else if constexpr (std::is_same_v<T, P::OutputGroupUi>) {
          return c.command ? validate_tracked_group(p, *c.command) : Check{};
        } else if constexpr (std::is_same_v<T, P::Control>) {
          return check_control(p, c.command);
        } else if constexpr (std::is_same_v<T, P::CueEditUi>) {
          return c.edit ? check_cue_edit(p, *c.edit) : Check{};
        } else if constexpr (std::is_same_v<T, P::TimelineEditUi>) {
          return c.edit ? p.services.handlers->validate_timeline_edit(p, *c.edit) : Check{};
        } else {
          return {};  // lasers, laser setup and output: no checks
        }
      },
      command.value);
}

}  // namespace quorvexia::runtime
