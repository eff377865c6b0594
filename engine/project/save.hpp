// Writing projects: encoding at the current version with a self-check that
// the text loads again, and replacing the target file in one piece.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "engine/project/project_file.hpp"
#include "engine/util/atomic_file.hpp"

namespace quorvexia::engine::project {

// The record as pretty JSON at the current version. A non-finite number is
// written as its field's default, with a warning naming the key. Fails when
// the text would not load again.
std::expected<std::string, ProjectError> encode_project(const ProjectFile& project);

// Encodes and replaces `path` atomically; a failure leaves the target as it
// was and no temporary file behind. `options` lets tests inject failures.
std::expected<void, ProjectError> save_project(const std::filesystem::path& path, const ProjectFile& project,
                                               const AtomicWriteOptions& options = {});

}  // namespace quorvexia::engine::project
