// Legacy project documents: read, converted, fitted into 16 columns.
#include "engine/project/legacy/legacy_load.hpp"

#include "engine/project/legacy/convert.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::project::legacy {

std::expected<ProjectFile, ProjectError> load_legacy_project(std::string_view text) {
  auto legacy = read_legacy_project(text);
  if (!legacy) {
    const json::Error& e = legacy.error();
    std::string message = e.with_position(text);
    if (e.path != ".") message = e.path + ": " + message;
    return std::unexpected(ProjectError{ProjectError::Parse{std::move(message)}});
  }
  ProjectFile project;
  for (const LegacyClip& c : legacy->clips) {
    if (!c.dirty) continue;
    if (auto converted = convert_clip(c)) project.clips.push_back(std::move(*converted));
  }
  constexpr std::uint64_t kLegacyColumns = 16;
  clip::redistribute_clips(project.clips, kLegacyColumns);
  static const auto& logger = log::get("quorvexia_engine::project::legacy::convert");
  logger.info("Converted legacy project with {} clips", project.clips.size());
  return project;
}

}  // namespace quorvexia::engine::project::legacy
