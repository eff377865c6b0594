// Legacy project documents.
#include "engine/project/legacy/legacy_load.hpp"

namespace quorvexia::engine::project::legacy {

std::expected<ProjectFile, ProjectError> load_legacy_project(std::string_view) {
  // Conversion of legacy clips is not available in this build: the document
  // is refused rather than opened empty.
  return std::unexpected(
      ProjectError{ProjectError::Parse{"legacy projects cannot be converted by this version"}});
}

}  // namespace quorvexia::engine::project::legacy
