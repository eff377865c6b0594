#pragma once

// Control learning and mapping persistence on the host thread, once per GUI
// frame or headless round:
// - `poll_learn` turns fresh MIDI and OSC input the show thread has seen
//   into mappings while a learn mode is on, and sends the changed lists to
//   the show thread (MIDI first);
// - `persist` writes the manager's changed lists into the MIDI and OSC
//   configuration records and marks them for saving.
// Neither waits for the show thread; both read one immutable state.

#include "app/control_learn/control_learn_manager.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app {

struct AllConfigs;
class ShowLink;

namespace control {

void poll_learn(ControlLearnManager& learn, const runtime::PipelineState& state, ShowLink& show);

void persist(ControlLearnManager& learn, const runtime::PipelineState& state, AllConfigs& configs);

}  // namespace control
}  // namespace quorvexia::app
