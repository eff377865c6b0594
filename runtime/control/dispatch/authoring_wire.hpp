#pragma once

// The JSON forms in which control requests name show objects: control
// targets, automation targets, clip parameters and beat grids. They are
// readers only and strict: every key of a record is declared, an undeclared
// one is refused, and reading yields the show's own values. What the values
// mean for the show is checked afterwards by the request that carries them;
// `validate_grid` is the one check shared by every request that sets a grid.
//
// Thread ownership: the host thread; pure functions.

#include <expected>
#include <optional>

#include "engine/json/fwd.hpp"
#include "engine/show/audio_track.hpp"
#include "runtime/control/dispatch/error.hpp"

namespace quorvexia::engine {
struct AutomationTarget;
namespace clip {
struct ModulationTarget;
}
}  // namespace quorvexia::engine

namespace quorvexia::runtime {

struct ControlTarget;

// A beat grid as a request gives it: the grid, and whether "tempo_changes"
// was sent at all (absent and null: not sent, and the grid's list is empty;
// [] is sent and removes every tempo change).
struct GridRequest {
  engine::BeatGrid grid;
  bool tempo_changes_given = false;

  friend bool operator==(const GridRequest&, const GridRequest&) = default;
};

// The beat grid of a request (as authoring_wire::read_grid_request).
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, GridRequest& out);

namespace authoring_wire {

// A control target: an object with one key, the variant name, holding the
// variant's content; a bare name is refused, and so are the two effect-recall
// variants. Errors name the variant as ControlTarget's.
engine::json::Status read_control_target(engine::json::Reader& r, engine::json::Node v, ControlTarget& out);
// Null (or an absent field) is no target; anything else as above.
engine::json::Status deserialize_optional_control_target(engine::json::Reader& r, engine::json::Node v,
                                                         std::optional<ControlTarget>& out);

// {"OutputGroupOpacity": {"output_group_id": 3}} or {"OutputGroupMacro": [2, 0]}.
engine::json::Status read_automation_target(engine::json::Reader& r, engine::json::Node v,
                                            engine::AutomationTarget& out);
// {"owner": ..., "param": ...} or [owner, param].
engine::json::Status read_modulation_target(engine::json::Reader& r, engine::json::Node v,
                                            engine::clip::ModulationTarget& out);

// {"bpm", "first_downbeat_seconds", "tempo_changes"} (or the three as an
// array) into a GridRequest.
engine::json::Status read_grid_request(engine::json::Reader& r, engine::json::Node v, GridRequest& out);
// Null is no grid; anything else as read_grid_request.
engine::json::Status optional_grid_request(engine::json::Reader& r, engine::json::Node v,
                                           std::optional<GridRequest>& out);

}  // namespace authoring_wire

// The most tempo changes one grid may hold.
inline constexpr std::size_t kMaxTempoChanges = 4096;

// No grid, or a grid of at most 4096 tempo changes that song::is_valid
// accepts; else "too many tempo changes (at most 4096)" or "invalid beat
// grid: ..." (bad_request).
std::expected<void, ControlError> validate_grid(const std::optional<engine::BeatGrid>& grid);

}  // namespace quorvexia::runtime
