#pragma once

// A Wavefront OBJ reader for line art: positions and faces (and line
// statements, read like faces), one mesh per object or group section, one
// vertex per distinct position/texture/normal index triple within a section.
// Texture coordinates, normals, colours and materials are not kept.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quorvexia::engine::input::obj {

struct ReaderMesh {
  std::vector<float> positions;        // three floats per vertex
  std::vector<std::uint32_t> indices;  // three per triangle, into positions
};

// Reads OBJ text. A statement of one corner a becomes (a, a, a), two corners
// (a, b, b), more a fan around the first corner. Errors: "position parse
// error", "normal parse error", "texcoord parse error", "face parse error",
// "invalid polygon", "face vertex index out of bounds", "face texcoord index
// out of bounds", "face normal index out of bounds".
std::expected<std::vector<ReaderMesh>, std::string> read_obj(std::string_view text);

}  // namespace quorvexia::engine::input::obj
