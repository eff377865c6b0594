// Projects of the earlier product: reading the document's clips and
// converting them into a current project.
#pragma once

#include <expected>
#include <string_view>

#include "engine/project/project_error.hpp"
#include "engine/project/project_file.hpp"

namespace quorvexia::engine::project::legacy {

// The project a legacy document converts to: the default record with the
// converted clips of every dirty legacy clip, moved into 16 columns.
std::expected<ProjectFile, ProjectError> load_legacy_project(std::string_view text);

}  // namespace quorvexia::engine::project::legacy
