// Frame submission to a DAC session: park frames, the travel cells a
// submission writes and the transition function a session reads them with.
// Nothing here waits for a device or for the session's scheduler.
#pragma once

#include <memory>

#include "dac/presentation/transition.hpp"
#include "runtime/dac/dac_entry.hpp"

namespace quorvexia::runtime::dac {

// Replaces the session's pending frame with 100 blanked points at the park
// position (the applied one when the cell was left abandoned), at the
// session's applied point rate. Show thread, job threads, retirement thread.
void submit_park_frame(DacEntry& entry);

// The function a session calls between two frames: the blanked travel from
// the travel timing last submitted, or the initial timing when a cell was
// left abandoned. Runs on the session's scheduler thread.
quorvexia::dac::TransitionFn transition_fn_for_session(std::shared_ptr<TravelDwellsCell> dwells,
                                                       std::shared_ptr<TravelProfileCell> profile);

}  // namespace quorvexia::runtime::dac
