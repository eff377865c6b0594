#pragma once

// The summary of the show state: counts, selection, arming, frame rates and
// tempo from the published state, and the GUI's last timings from the
// context. An immediate reply; it never fails.
//
// Thread ownership: the host thread; read only.

#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

// {"any_armed", "bpm", "clip_count", "fps", "frame_count", "laser_count",
// "measured_fps" (null before the first measurement), "selected_clip" (null
// without one), "ui_render_panels_us", "ui_update_us"}.
struct GetStateSummaryMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
