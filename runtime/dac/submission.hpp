// Frame submission to a DAC session: park frames, the travel cells a
// submission writes and the transition function a session reads them with.
// Nothing here waits for a device or for the session's scheduler.
#pragma once

#include <memory>

#include "dac/presentation/transition.hpp"
#include "runtime/dac/dac_entry.hpp"

namespace quorvexia::runtime::dac {

// Replaces the session's pending frame with 100 blanked points at the park
// position, at the session's applied point rate. Show thread, job threads, retirement thread.
void submit_park_frame(DacEntry& entry);

// The function a session calls between two frames: the blanked travel from
// the travel timing last submitted. Runs on the session's scheduler thread.
quorvexia::dac::TransitionFn transition_fn_for_session(std::shared_ptr<TravelCell> travel);

}  // namespace quorvexia::runtime::dac
