// The value rules every laser-setup request and every imported laser
// configuration passes before anything reaches the show thread: tuning
// ranges, names, the geometry of output and blind-zone quadrilaterals,
// raster styles, stream sizes, and the consistency of a whole configuration.
// The first rule that fails decides; later rules do not run.
//
// Thread ownership: any thread; pure functions over their arguments.
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "runtime/control/dispatch/error.hpp"
#include "runtime/control/dispatch/laser_setup.hpp"

namespace quorvexia::runtime::laser_setup_validation {

using Check = std::expected<void, ControlError>;

// "{name} must be finite and in {lo}..={hi}" unless the value is finite and
// within the bounds (both included); the bounds print as the shortest fixed
// decimal of the f32, never with an exponent.
Check range(std::string_view name, float value, float lo, float hi);

// At most 256 bytes and something besides Unicode white space.
Check validate_name(std::string_view name);

Check validate_corners(const engine::LaserCorners& corners);
Check validate_style(const engine::laser::RasterOutputStyle& style);
Check validate_zone(const ZonePatch& patch);
// The profile reference is looked up in `profiles`.
Check validate_laser_patch(const LaserPatch& patch,
                           const std::vector<engine::laser_profile::LaserProfile>& profiles);
Check validate_profile_patch(const ProfilePatch& patch);
Check validate_config(const LaserConfigExport& config);

// The patch that names every tuning value of the profile, and its name.
ProfilePatch full_patch(const engine::laser_profile::LaserProfile& profile);

}  // namespace quorvexia::runtime::laser_setup_validation
