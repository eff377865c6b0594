// Bringing project documents of older versions up to the current one, one
// step per version, on the generic JSON tree.
#pragma once

#include <cstdint>
#include <expected>

#include "engine/json/value.hpp"
#include "engine/project/project_error.hpp"

namespace quorvexia::engine::project {

// Applies every step from `from` up to the current version. Versions 34 and
// above come back unchanged; 0 and 1 fail with NoMigration. Steps never fail
// on content: whatever lacks the shape a step looks for stays as it is.
std::expected<json::Value, ProjectError> migrate(json::Value doc, std::uint32_t from);

namespace dotter_path_mix {
// A number becomes half of itself (as a float); anything else stays.
void halve_json_number(json::Value& v);
}  // namespace dotter_path_mix

}  // namespace quorvexia::engine::project
