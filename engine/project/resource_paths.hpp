// The external files a project refers to: media files of file layers, fonts
// of text layers and text nodes, audio files of the timeline. Listing them,
// and rewriting every reference through a mapping.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/project/project_file.hpp"

namespace quorvexia::engine::project {

// What a reference names, and so which files it may take.
enum class ResourceKind : std::uint8_t { Media, Font, Audio };

struct ResourceRef {
  std::string path;  // fonts already resolved
  ResourceKind kind = ResourceKind::Media;
};

// A font reference resolved to a file: the reference itself when a file
// exists there, else the shipped font of that name, else the text unchanged.
std::string resolve_font(std::string_view reference);

// Every reference in visiting order: per clip and layer the file source path
// or the text source's font, or the fonts of a node-graph layer's text
// nodes; then the text-node fonts of the output groups' effects; then the
// timeline's audio files. Duplicates kept.
std::vector<ResourceRef> project_resources(const ProjectFile& project);
std::vector<std::string> project_resource_paths(const ProjectFile& project);

// A reference in, its replacement out; nothing unsets a source path or a
// font, and leaves an audio file as it was.
using ResourceMapping = std::function<std::optional<std::string>(std::string_view reference)>;

// Rewrites every reference in the same order; fonts are resolved before they
// are handed to the mapping.
void map_project_resource_paths(ProjectFile& project, const ResourceMapping& mapping);

}  // namespace quorvexia::engine::project
