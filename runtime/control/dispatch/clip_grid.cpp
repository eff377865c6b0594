// Clip-grid, history and project requests.

#include "runtime/control/dispatch/clip_grid.hpp"

#include <fmt/format.h>
#include <filesystem>
#include <system_error>

#include "engine/clip/model/clip.hpp"
#include "engine/project/load.hpp"
#include "runtime/pipeline/command/clip_command.hpp"
#include "runtime/pipeline/project/document.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace {

namespace clip = engine::clip;

MutationResult send_project(engine::project::ProjectFile project, std::optional<std::string> path,
                            Snapshot snapshot) {
  std::vector<PipelineCommand> commands;
  commands.push_back(PipelineCommand::control(ControlCommand(ControlCommand::ReplaceProject{
      make_box<engine::project::ProjectFile>(std::move(project)), ProjectIdentity{std::move(path)}})));
  return MutationOutcome(outcome::Commands{std::move(commands), std::move(snapshot)});
}

ControlError no_clip(std::uint64_t id) {
  return ControlError{ErrorCode::ClipNotFound, fmt::format("clip {} not found", id)};
}

bool names_project_file(std::string_view path) {
  constexpr std::string_view kExtension = ".quor";
  if (path.size() < kExtension.size()) return false;
  const std::string_view tail = path.substr(path.size() - kExtension.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kExtension[i]) return false;
  }
  return true;
}

}  // namespace

MutationResult send_clip_command(ClipCommand command, Snapshot snapshot) {
  std::vector<PipelineCommand> commands;
  // Grid and layer edits go into the undo history, as the GUI's do.
  commands.push_back(
      PipelineCommand(PipelineCommand::ClipUi{std::nullopt, make_box<ClipCommand>(std::move(command))}));
  return MutationOutcome(outcome::Commands{std::move(commands), std::move(snapshot)});
}

std::expected<clip::Layer, std::string> NewLayer::build(std::optional<std::string> name,
                                                        std::uint64_t number) const {
  static constexpr std::string_view kDisplayNames[] = {"Shape",          "Lissajous", "File", "Video Input",
                                                       "Laser Receiver", "Text",      "Draw"};
  const std::string_view display =
      input_mode ? kDisplayNames[static_cast<std::size_t>(*input_mode)] : std::string_view("Layer");
  std::string layer_name = name ? std::move(*name) : fmt::format("{} {}", display, number);
  if (input_mode) return clip::Layer::new_simple(std::move(layer_name), *input_mode);
  return clip::Layer::new_node_graph(std::move(layer_name));
}

MutationResult CreateClipMutation::apply(const ControlContext& context) && {
  // The clip's id is drawn first, and stays used whatever follows.
  auto made = clip::Clip::make_default();
  if (!made) return std::unexpected(ControlError{ErrorCode::BadRequest, std::move(made.error())});
  clip::Clip new_clip = std::move(*made);

  const auto clips = context.clips();
  const PipelineState& state = context.state;
  const std::optional<std::uint64_t> max_columns =
      state.project.document ? state.project.document->max_columns.to_option() : std::nullopt;
  const clip::GridCell target =
      cell ? *cell : clip::find_empty_slot(clips, state.selected_clip_id, max_columns);
  for (const auto& c : clips) {
    if (c.column == target.column && c.row == target.row) {
      return std::unexpected(ControlError{
          ErrorCode::CellOccupied,
          fmt::format("row {}, column {} already holds a clip", target.row + 1, target.column + 1)});
    }
  }

  std::string name = layer_name ? std::move(*layer_name) : std::string(new_clip.layers.front().name);
  auto& layers = new_clip.layers.make_mut();
  if (layer) {
    auto built = layer->build(std::move(name), 1);
    if (!built) return std::unexpected(ControlError{ErrorCode::BadRequest, std::move(built.error())});
    layers.front() = std::move(*built);
  } else {
    layers.front().name = std::move(name);
  }
  new_clip.column = target.column;
  new_clip.row = target.row;
  const std::uint64_t id = new_clip.id;
  return send_clip_command(ClipCommand(ClipCommand::PasteClip{std::move(new_clip)}),
                           Snapshot{snapshot::Clip{id}});
}

MutationResult DeleteClipMutation::apply(const ControlContext& context) && {
  if (auto found = context.require_clip(clip_id); !found) return std::unexpected(no_clip(clip_id));
  return send_clip_command(
      ClipCommand(ClipCommand::DeleteClip{clip_id}),
      Snapshot{snapshot::Json{sorted_object({{"deleted", engine::json::Value(clip_id)}})}});
}

MutationResult MoveClipMutation::apply(const ControlContext& context) && {
  if (auto found = context.require_clip(clip_id); !found) return std::unexpected(no_clip(clip_id));
  engine::json::Value swapped_with;
  for (const auto& c : context.clips()) {
    if (c.id != clip_id && c.row == row && c.column == column) {
      swapped_with = engine::json::Value(c.id);
      break;
    }
  }
  auto reply = sorted_object({{"id", engine::json::Value(clip_id)},
                              {"row", engine::json::Value(row)},
                              {"column", engine::json::Value(column)},
                              {"swapped_with", std::move(swapped_with)}});
  return send_clip_command(ClipCommand(ClipCommand::MoveClip{clip_id, static_cast<std::size_t>(row),
                                                             static_cast<std::size_t>(column)}),
                           Snapshot{snapshot::Json{std::move(reply)}});
}

MutationResult SelectClipMutation::apply(const ControlContext& context) && {
  if (auto found = context.require_clip(clip_id); !found) return std::unexpected(no_clip(clip_id));
  return send_clip_command(ClipCommand(ClipCommand::SelectClip{clip_id}),
                           Snapshot{snapshot::ActiveClip{clip_id}});
}

MutationResult HistoryMutation::apply(const ControlContext&) && {
  if (direction == Direction::Undo)
    return send_clip_command(ClipCommand(ClipCommand::Undo{}), Snapshot{snapshot::Empty{}});
  return send_clip_command(ClipCommand(ClipCommand::Redo{}), Snapshot{snapshot::Empty{}});
}

MutationResult NewProjectMutation::apply(const ControlContext&) && {
  return send_project(engine::project::ProjectFile{}, std::nullopt, Snapshot{snapshot::Empty{}});
}

std::expected<PreparedProject, ControlError> prepare_project_load(std::string path) {
  const ControlError not_a_project{ErrorCode::BadRequest, "project file must be a regular .quor file"};
  if (!names_project_file(path)) return std::unexpected(not_a_project);
  // Links are followed; a folder, FIFO or device is never opened (a FIFO
  // would hold the reader until someone writes to it).
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    return std::unexpected(
        ControlError{ErrorCode::FileNotFound, fmt::format("project file not found: {}", path)});
  }
  if (ec || status.type() != std::filesystem::file_type::regular) return std::unexpected(not_a_project);

  auto loaded = engine::project::load_project_to_loaded(path);
  if (!loaded) {
    return std::unexpected(ControlError{
        ErrorCode::ProjectLoadFailed, fmt::format("failed to load project: {}", loaded.error().to_string())});
  }
  PreparedProject prepared;
  prepared.project = std::make_shared<engine::project::ProjectFile>(loaded->replace_payload());
  prepared.clip_count = prepared.project->clips.size();
  prepared.path = std::move(path);
  return prepared;
}

MutationResult LoadProjectFileMutation::apply(const ControlContext&) && {
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  if (!prepared->project)
    return std::unexpected(
        ControlError{ErrorCode::ProjectLoadFailed, "failed to load project: already sent"});
  Snapshot loaded{snapshot::ProjectLoaded{prepared->path, prepared->clip_count}};
  engine::project::ProjectFile project = std::move(*prepared->project);
  prepared->project.reset();
  return send_project(std::move(project), prepared->path, std::move(loaded));
}

engine::json::Value history_json(const PipelineState& state) {
  auto label = [](const std::optional<std::string>& l) {
    return l ? engine::json::Value(*l) : engine::json::Value();
  };
  return sorted_object({{"can_undo", engine::json::Value(state.can_undo)},
                        {"can_redo", engine::json::Value(state.can_redo)},
                        {"undo_label", label(state.undo_label)},
                        {"redo_label", label(state.redo_label)},
                        {"generation", engine::json::Value(state.history_generation)}});
}

}  // namespace quorvexia::runtime
