#pragma once

// The JSON forms of the cue patch records and the value checks of a cue
// patch. The readers are strict: an undeclared key is refused, and a time
// that may be cleared tells absent (keep), null (clear) and a number (set)
// apart. `validate_item_patch_values` is the one check of a cue's patch: the
// control requests run it against the published state and the show thread
// against its own before it applies a tracked patch.
//
// Thread ownership: any thread; pure functions.

#include <expected>
#include <span>

#include "engine/json/fwd.hpp"
#include "runtime/control/dispatch/error.hpp"
#include "runtime/cue/patch.hpp"

namespace quorvexia::engine::clip {
struct Clip;
}  // namespace quorvexia::engine::clip
namespace quorvexia::runtime::output_group {
struct OutputGroup;
}  // namespace quorvexia::runtime::output_group

namespace quorvexia::runtime {

// {"duration", "hold", "fade_in", "fade_out", "group_assignments",
// "transition", "overrides", "index"}, each optional; assignments are
// {"output_group_id", "clip_id", "clear"} and overrides {"target", "value",
// "color"}, the target in its automation-target form.
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, CueItemPatch& out);
// {"name", "loop_enabled", "default_duration", "default_fade_in",
// "default_fade_out", "duration_mode", "default_transition"}, each optional.
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, CueListPatch& out);

// Checks a cue's patch against the clips and output groups it names, stopping
// at the first failure: times finite and not negative; each assigned group
// existing and named once, a named clip existing and not also cleared; each
// override target named once, its values within 0..1, its group existing, and
// its effect control (or the effect's "enabled") existing with a colour
// exactly where the control takes one. Only opacity and effect-control
// overrides are accepted.
std::expected<void, ControlError> validate_item_patch_values(std::span<const engine::clip::Clip> clips,
                                                             std::span<const output_group::OutputGroup> groups,
                                                             const CueItemPatch& patch);

// Each given list default ("default_duration", "default_fade_in",
// "default_fade_out") finite and not negative.
std::expected<void, ControlError> validate_list_patch_values(const CueListPatch& patch);

}  // namespace quorvexia::runtime
