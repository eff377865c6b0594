// Choosing the start-up project and placing command-line media into it.

#include "app/startup/startup_project.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/clip/model/clip_ids.hpp"
#include "engine/json/error.hpp"
#include "engine/util/log.hpp"
#include "engine/util/utf8.hpp"
#include "telemetry/analytics.hpp"

namespace quorvexia::app::startup {

namespace {

const engine::log::Logger& startup_log() {
  static const auto& l = engine::log::get("quorvexia::startup");
  return l;
}

std::string display(const std::filesystem::path& path) { return engine::to_utf8_lossy(path.string()); }
std::string debug(const std::filesystem::path& path) { return engine::json::quote_debug(path.string()); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

StartupProject fallback(StartupProject chosen, std::string error) {
  chosen.project = default_project_file();
  chosen.identity = {};
  chosen.outcome = ProjectOutcome::Failed;
  chosen.report.error = std::move(error);
  chosen.report.outcome = StartupOutcome::Fallback;
  return chosen;
}

// Opens the chosen path: loaded, or the default project with the reason.
StartupProject open_project(const std::filesystem::path& path) {
  StartupProject chosen;
  chosen.report.requested_path = path;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    startup_log().info("Last project file not found: {}", debug(path));
    return fallback(std::move(chosen), "Project file not found: " + display(path));
  }
  auto loaded = engine::project::load_project(path);
  if (!loaded) {
    const std::string text = loaded.error().to_string();
    startup_log().warn("Failed to load last project {}: {}", debug(path), text);
    telemetry::analytics::capture("error", {{"error_type", "project_load_failed"}, {"message", text}});
    return fallback(std::move(chosen), text);
  }
  startup_log().info("Loaded last project: {}", debug(path));
  chosen.project = std::move(loaded->project);
  // A converted legacy file is not this project's file: the show keeps no
  // path for it, so nothing saves over the legacy file or remembers it as
  // the last project.
  if (loaded->imported_legacy) {
    chosen.converted_source = path;
  } else {
    chosen.identity.path = path.string();
  }
  chosen.outcome = ProjectOutcome::Loaded;
  chosen.report.outcome = StartupOutcome::Loaded;
  return chosen;
}

// Media file i replaces whatever stands in row 0, column i; the first one
// becomes the selected clip.
void place_media(engine::project::ProjectFile& project, std::span<const std::filesystem::path> media) {
  engine::clip::init_clip_id_counter(project.clips);
  startup_log().info("Opening {} media file(s) from command line", media.size());
  for (std::size_t i = 0; i < media.size(); ++i) {
    const std::uint64_t column = i;
    std::erase_if(project.clips,
                  [&](const engine::clip::Clip& c) { return c.row == 0 && c.column == column; });
    auto clip = engine::clip::Clip::new_at_column(column);
    if (!clip) {
      startup_log().error("Cannot place {} on the grid: {}", debug(media[i]), clip.error());
      continue;
    }
    if (engine::clip::LayerContent* content = clip->layer_content_mut())
      content->common_mut().set_file_source(display(media[i]));
    if (i == 0) project.selected_clip = clip->id;
    project.clips.push_back(std::move(*clip));
  }
}

}  // namespace

bool is_project_path(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  constexpr std::string_view kProject = ".quor";
  return extension.size() == kProject.size() &&
         std::ranges::equal(extension, kProject, [](char a, char b) { return ascii_lower(a) == b; });
}

engine::project::ProjectFile default_project_file() {
  engine::project::ProjectFile project;
  auto clip = engine::clip::Clip::new_at_column(0);
  if (!clip) {
    startup_log().error("Cannot create the default project's clip: {}", clip.error());
    return project;
  }
  project.selected_clip = clip->id;
  project.clips.push_back(std::move(*clip));
  return project;
}

StartupProject StartupProject::select(std::span<const std::filesystem::path> paths,
                                      const std::optional<std::filesystem::path>& last_project_path) {
  std::optional<std::filesystem::path> requested;
  std::vector<std::filesystem::path> media;
  for (const auto& path : paths) {
    if (!is_project_path(path)) {
      media.push_back(path);
    } else if (requested) {
      startup_log().warn("Opening one project at a time; ignoring {}", debug(path));
    } else {
      requested = path;
    }
  }

  const std::optional<std::filesystem::path>& chosen = requested ? requested : last_project_path;
  StartupProject startup;
  if (chosen) {
    startup = open_project(*chosen);
  } else {
    startup.project = default_project_file();
  }
  if (!media.empty()) place_media(startup.project, media);
  return startup;
}

engine::project::LoadedProject StartupProject::loaded() const {
  return engine::project::LoadedProject::from_project(project, converted_source.has_value());
}

}  // namespace quorvexia::app::startup
