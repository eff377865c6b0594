// Which commands edit the project document, replace it, or leave it alone.
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/command/pipeline_command.hpp"

namespace quorvexia::runtime {

ProjectEffect project_effect_of(const ClipCommand& command) {
  using C = ClipCommand;
  const bool edit = std::holds_alternative<C::ReplaceClip>(command.value) ||
                    std::holds_alternative<C::ApplyClipEdits>(command.value) ||
                    std::holds_alternative<C::PasteClip>(command.value) ||
                    std::holds_alternative<C::DeleteClip>(command.value) ||
                    std::holds_alternative<C::MoveClip>(command.value) ||
                    std::holds_alternative<C::AddLayer>(command.value) ||
                    std::holds_alternative<C::InsertLayer>(command.value) ||
                    std::holds_alternative<C::AddLayerFromData>(command.value) ||
                    std::holds_alternative<C::AddClipAsLayers>(command.value) ||
                    std::holds_alternative<C::DeleteLayer>(command.value) ||
                    std::holds_alternative<C::ExtractLayerToCell>(command.value) ||
                    std::holds_alternative<C::ExtractLayer>(command.value) ||
                    std::holds_alternative<C::MoveLayer>(command.value) ||
                    std::holds_alternative<C::ConvertLayer>(command.value) ||
                    std::holds_alternative<C::ConvertLayerToDraw>(command.value) ||
                    std::holds_alternative<C::Undo>(command.value) ||
                    std::holds_alternative<C::Redo>(command.value);
  return edit ? ProjectEffect::Edit : ProjectEffect::NoEffect;
}

ProjectEffect project_effect_of(const OutputCommand& command) {
  return command.index() == output_command_index::kSetSpeedMultiplier ? ProjectEffect::Edit
                                                                      : ProjectEffect::NoEffect;
}

ProjectEffect project_effect_of(const OutputGroupCommand& command) {
  const std::size_t i = command.index();
  const bool edit =
      i == output_group_command_index::kRemoveOutputGroup ||
      (i >= output_group_command_index::kAddEffect && i <= output_group_command_index::kSetGroupDmxPatch);
  return edit ? ProjectEffect::Edit : ProjectEffect::NoEffect;
}

ProjectEffect project_effect_of(const ControlCommand& command) {
  using K = ControlCommand;
  return std::visit(
      [](const auto& c) -> ProjectEffect {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, K::SetBpm> || std::is_same_v<T, K::TapTempo> ||
                      std::is_same_v<T, K::SetBpmSource> || std::is_same_v<T, K::SetMasterDmxPatch> ||
                      std::is_same_v<T, K::RestoreProjectSettings> || std::is_same_v<T, K::CueEdit> ||
                      std::is_same_v<T, K::Timeline> || std::is_same_v<T, K::TimelineEdit>) {
          return ProjectEffect::Edit;
        } else if constexpr (std::is_same_v<T, K::ReplaceProject> ||
                             std::is_same_v<T, K::CommitProjectImport> ||
                             std::is_same_v<T, K::ProjectSaved> || std::is_same_v<T, K::MarkSaved> ||
                             std::is_same_v<T, K::ApplyTimecodeSetting>) {
          return ProjectEffect::Document;
        } else if constexpr (std::is_same_v<T, K::Cue>) {
          if (!c.command) return ProjectEffect::NoEffect;
          const std::size_t i = c.command->index();
          const bool edit = i == cue_command_index::kSelectList ||
                            (i >= cue_command_index::kReplaceState && i <= cue_command_index::kRemoveItem);
          return edit ? ProjectEffect::Edit : ProjectEffect::NoEffect;
        } else if constexpr (std::is_same_v<T, K::Timecode>) {
          const std::size_t i = c.command.index();
          const bool edit = i >= timecode_command_index::kToggleLockClipPlayback &&
                            i <= timecode_command_index::kSetLoopClip;
          return edit ? ProjectEffect::Edit : ProjectEffect::NoEffect;
        } else if constexpr (std::is_same_v<T, K::Audio>) {
          // Mute, toggle, volume and replacing the track edit the project.
          return c.command.index() < 4 ? ProjectEffect::Edit : ProjectEffect::NoEffect;
        } else {
          return ProjectEffect::NoEffect;
        }
      },
      command.value);
}

ProjectEffect PipelineCommand::project_effect() const {
  using P = PipelineCommand;
  return std::visit(
      [](const auto& c) -> ProjectEffect {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, P::Tracked>) {
          return c.command ? c.command->project_effect() : ProjectEffect::NoEffect;
        } else if constexpr (std::is_same_v<T, P::Clip> || std::is_same_v<T, P::ClipUi>) {
          return c.command ? project_effect_of(*c.command) : ProjectEffect::NoEffect;
        } else if constexpr (std::is_same_v<T, P::Output>) {
          return project_effect_of(c.command);
        } else if constexpr (std::is_same_v<T, P::OutputGroup>) {
          return project_effect_of(c.command);
        } else if constexpr (std::is_same_v<T, P::OutputGroupUi>) {
          return c.command ? project_effect_of(*c.command) : ProjectEffect::NoEffect;
        } else if constexpr (std::is_same_v<T, P::Control>) {
          return project_effect_of(c.command);
        } else if constexpr (std::is_same_v<T, P::CueEditUi> || std::is_same_v<T, P::TimelineEditUi>) {
          return ProjectEffect::Edit;
        } else {
          // Recording sessions, lasers and laser setup.
          return ProjectEffect::NoEffect;
        }
      },
      value);
}

}  // namespace quorvexia::runtime
