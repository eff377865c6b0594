// Exporting a project as one ZIP archive: the project document and a copy of
// every file it refers to under "resources/", the references inside the
// archived document rewritten to the archive's entry names.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "engine/project/project_file.hpp"
#include "engine/util/atomic_file.hpp"

namespace quorvexia::engine::project {

struct ExportError {
  struct Io {
    std::string text;
  };
  struct Project {
    ProjectError error;
  };
  struct Zip {
    std::string text;
  };
  std::variant<Io, Project, Zip> value;

  // "IO error: {}", "Project error: {}" or "Zip error: {}".
  std::string to_string() const;
};

// What an export asked through the control API may read: only files of the
// kinds each reference takes (media a file layer reads, audio, fonts), none
// inside `forbidden_folder`, and at most `byte_budget` bytes, checked from
// the file sizes before anything is read. An export from the GUI has no
// policy. Either way only regular files and real folders are read: symbolic
// links inside a folder, FIFOs, devices and sockets are skipped like missing
// files.
struct ExportPolicy {
  std::optional<std::filesystem::path> forbidden_folder;  // the configuration folder
  std::uint64_t byte_budget = 0;
};

// Writes the archive to `target` in one piece. The first entry is
// "{base_name}.quor" ("project.quor" without a base name). `write` lets tests
// inject failures into the final replacement.
std::expected<void, ExportError> export_project(const ProjectFile& project,
                                                const std::filesystem::path& target,
                                                const std::optional<std::string>& base_name,
                                                const std::optional<ExportPolicy>& policy = std::nullopt,
                                                const AtomicWriteOptions& write = {});

}  // namespace quorvexia::engine::project
