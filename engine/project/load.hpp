// Reading project text and files into a ProjectFile: the version check,
// migrations of older documents, the legacy branch, and the fix-ups that make
// a loaded record safe for the show; and LoadedProject, the form a freshly
// loaded project is handed on in.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/project/project_file.hpp"

namespace quorvexia::engine::project {

struct LoadResult {
  ProjectFile project;
  bool imported_legacy = false;
};

struct LoadedProject {
  ProjectFile project;
  std::optional<clip::Clip> selected_clip;  // copy of the clip selected after loading
  bool imported_legacy = false;             // the next save asks for a new file name
  BpmSource bpm_source = BpmSource::Internal;

  // Raises the clip and layer id counter past the project's ids, picks the
  // selected clip (the named one, else the first) and resolves the tempo
  // source (an Internal source with link_enabled becomes Link).
  static LoadedProject from_project(ProjectFile project, bool imported_legacy);
  // The record for the show thread: the picked selection and resolved tempo
  // source written in, link_enabled cleared.
  ProjectFile replace_payload() const;
};

// Reads the file; an empty or blank file fails with EmptyFile naming it.
// Relative media paths are resolved against the file's folder.
std::expected<LoadResult, ProjectError> load_project(const std::filesystem::path& path);
// Reads project text; `base` makes relative media paths absolute.
std::expected<LoadResult, ProjectError> load_project_from_str(
    std::string_view text, const std::optional<std::filesystem::path>& base);
std::expected<LoadedProject, ProjectError> load_project_to_loaded(const std::filesystem::path& path);
std::expected<LoadedProject, ProjectError> load_project_from_str_to_loaded(
    std::string_view text, const std::optional<std::filesystem::path>& base);

// ---- fix-ups ----

// An absolute path unchanged; otherwise `base` joined with it (not folded,
// the disk not consulted), invalid UTF-8 replaced by U+FFFD.
std::string resolve_path(std::string_view path, const std::filesystem::path& base);
// The file paths of simple file layers, the font paths of simple text layers
// and the timeline's audio files, resolved against `base`.
void resolve_project_paths(ProjectFile& project, const std::filesystem::path& base);
// With a stored limit, moves clips inside it (at least 2 columns); without
// one (older documents), widens the limit to fit the clips: 8, 12, 16, 20,
// 24, 32, else Unlimited.
void normalize_loaded_max_columns(ProjectFile& project, bool had_max_columns);
// Routings without a layer (and not aimed at a modulator) get the clip's
// first layer; then later routings supersede earlier ones on the same slot.
void fix_routing_layer_ids(std::span<clip::Clip> clips);

}  // namespace quorvexia::engine::project
