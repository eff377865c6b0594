// Encoding and saving projects.
#include "engine/project/save.hpp"

#include "engine/json/record.hpp"
#include "engine/project/load.hpp"

namespace quorvexia::engine::project {

std::expected<std::string, ProjectError> encode_project(const ProjectFile& project) {
  json::TextWriter writer(json::Style::Pretty);
  writer.set_persistent(true);
  // Saved documents always carry the current version; a copy only when the
  // record holds another.
  if (project.version == kCurrentProjectVersion) {
    write_json(writer, project);
  } else {
    ProjectFile stamped = project;
    stamped.version = kCurrentProjectVersion;
    write_json(writer, stamped);
  }
  std::string text = writer.take();
  auto check = load_project_from_str(text, std::nullopt);
  if (!check) return std::unexpected(std::move(check.error()));
  return text;
}

std::expected<void, ProjectError> save_project(const std::filesystem::path& path, const ProjectFile& project,
                                               const AtomicWriteOptions& options) {
  auto bytes = encode_project(project);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto written = write_file_atomically(path, *bytes, options);
  if (!written) return std::unexpected(ProjectError{ProjectError::Io{std::move(written.error().text)}});
  return {};
}

}  // namespace quorvexia::engine::project
