#pragma once

// The project the program starts with: a project file named on the command
// line, else the one open last, else a fresh default project, with the media
// files named on the command line placed into it as clips. Chosen once,
// before the show thread starts; the outcome and its report tell the user,
// the web API and the configuration persistence what happened.
//
// Thread ownership: the thread that starts the pipeline.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "app/startup/report.hpp"
#include "engine/project/load.hpp"
#include "engine/project/project_file.hpp"
#include "runtime/pipeline/command/control_command.hpp"

namespace quorvexia::app::startup {

// Whether a project was asked for, and whether loading it worked.
enum class ProjectOutcome : std::uint8_t { None, Loaded, Failed };

// A project file by its extension: exactly "quor" in any ASCII case.
bool is_project_path(const std::filesystem::path& path);

// The default document with one new clip in column 0, selected. Every call
// draws a fresh clip id.
engine::project::ProjectFile default_project_file();

struct StartupProject {
  engine::project::ProjectFile project;
  // The loaded file's path; no path for the default project and for a
  // project converted from a legacy file (see `converted_source`).
  runtime::ProjectIdentity identity;
  ProjectOutcome outcome = ProjectOutcome::None;
  StartupReport report;
  // The loaded file when it was converted from the legacy format.
  std::optional<std::filesystem::path> converted_source;

  // `paths` in command-line order. Never fails: every problem with the
  // asked-for project falls back to the default project and is reported.
  static StartupProject select(std::span<const std::filesystem::path> paths,
                               const std::optional<std::filesystem::path>& last_project_path);

  // A copy of the document in the form a freshly loaded project is handed
  // on in (the id counter raised past its ids, the selection picked).
  engine::project::LoadedProject loaded() const;
};

}  // namespace quorvexia::app::startup
