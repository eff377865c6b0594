#pragma once

// Requests on the clip grid and the project as a whole: create, delete, move
// and select clips, undo and redo, start a new project, load a project
// file, and the undo history as the history route shows it. Each checks
// against the newest published state, sends one command, and answers from
// the state that acknowledged it.
//
// Thread ownership: the host thread, except prepare_project_load, which
// reads a file and runs on a blocking worker.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/clip/clip_enums.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::engine::project {
struct ProjectFile;
}

namespace quorvexia::runtime {

struct ClipCommand;

// One clip command as a GUI edit (recorded for undo), replying with the
// snapshot once acknowledged.
MutationResult send_clip_command(ClipCommand command, Snapshot snapshot);

// The first layer a create request asks for: a simple layer of an input
// mode, or a node-graph layer.
struct NewLayer {
  std::optional<engine::clip::InputMode> input_mode;  // none: a node-graph layer

  // The layer, named `name`, or without one the kind's display name and
  // `number` ("Shape 2", "Video Input 1", "Layer 3").
  std::expected<engine::clip::Layer, std::string> build(std::optional<std::string> name,
                                                        std::uint64_t number) const;
};

// A new clip with one layer at the given cell, or at the first free cell
// after the selected clip's; the layer keeps the default layer's name
// ("Layer 1") unless one is given, whatever its kind. The cell must be free:
// cell_occupied "row {}, column {} already holds a clip" (one-based).
struct CreateClipMutation final : Mutation {
  std::optional<engine::clip::GridCell> cell;
  std::optional<NewLayer> layer;
  std::optional<std::string> layer_name;
  MutationResult apply(const ControlContext& context) && override;
};

// {"deleted": id}
struct DeleteClipMutation final : Mutation {
  std::uint64_t clip_id = 0;
  explicit DeleteClipMutation(std::uint64_t id) : clip_id(id) {}
  MutationResult apply(const ControlContext& context) && override;
};

// {"id", "row", "column", "swapped_with"}: the clip the published state
// shows at the destination (null when empty or the moved clip itself); the
// show thread exchanges the two.
struct MoveClipMutation final : Mutation {
  std::uint64_t clip_id = 0;
  std::uint64_t row = 0;
  std::uint64_t column = 0;
  MoveClipMutation(std::uint64_t id, std::uint64_t r, std::uint64_t c) : clip_id(id), row(r), column(c) {}
  MutationResult apply(const ControlContext& context) && override;
};

struct SelectClipMutation final : Mutation {
  std::uint64_t clip_id = 0;
  explicit SelectClipMutation(std::uint64_t id) : clip_id(id) {}
  MutationResult apply(const ControlContext& context) && override;
};

// Undo or redo, sent even with nothing to undo; a reply without body.
struct HistoryMutation final : Mutation {
  enum class Direction : std::uint8_t { Undo, Redo };
  Direction direction = Direction::Undo;
  explicit HistoryMutation(Direction d) : direction(d) {}
  MutationResult apply(const ControlContext& context) && override;
};

// Replaces the project with an empty one.
struct NewProjectMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

// A project file read and parsed, ready to send.
struct PreparedProject {
  std::string path;
  std::shared_ptr<engine::project::ProjectFile> project;  // the show thread's record
  std::uint64_t clip_count = 0;
};

// Checks, reads and parses a project file; blocking, so the route runs it
// off the host thread. Only a path ending in ".quor" (any ASCII case) that
// names a regular file (links followed) is read: anything else is
// bad_request "project file must be a regular .quor file", a missing file
// file_not_found "project file not found: {path}", and a file that does not
// load project_load_failed "failed to load project: {reason}".
std::expected<PreparedProject, ControlError> prepare_project_load(std::string path);

// Sends a prepared project (or answers with the preparation's failure):
// {"clip_count", "loaded_clip_count", "path"} once the show holds it.
struct LoadProjectFileMutation final : Mutation {
  std::expected<PreparedProject, ControlError> prepared;
  explicit LoadProjectFileMutation(std::expected<PreparedProject, ControlError> p) : prepared(std::move(p)) {}
  MutationResult apply(const ControlContext& context) && override;
};

// {"can_undo", "can_redo", "generation", "redo_label", "undo_label"}.
engine::json::Value history_json(const PipelineState& state);

}  // namespace quorvexia::runtime
