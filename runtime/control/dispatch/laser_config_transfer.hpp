// A laser setup as one portable document: the export of the running show
// (whole, or the chosen output groups with the lasers and profiles they
// use), and the strict check of an uploaded configuration before the
// laser-setup import carries it out. Neither changes the show.
//
// Thread ownership: the caller's thread; both only read their arguments.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "engine/json/fwd.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/laser_config_export.hpp"

namespace quorvexia::runtime {

struct PipelineState;

// Every group, laser and profile of the state; or, with `group_ids`, the
// groups named (each must exist: "output group {id} not found"), the lasers
// they list and the profiles those lasers use. Repeated ids count once.
std::expected<LaserConfigExport, ControlError> laser_config_export(
    const PipelineState& state, const std::optional<std::vector<std::uint32_t>>& group_ids);

// An uploaded configuration, checked strictly: its top-level keys, its
// version, every profile as a profile patch and every raster style with the
// request rules, then the whole document with its reader and the
// configuration rules. Failures are bad_request unless a rule says otherwise.
std::expected<LaserConfigExport, ControlError> parse_laser_config(const engine::json::Value& document);

}  // namespace quorvexia::runtime
