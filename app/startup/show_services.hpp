// The show thread's devices as the program runs them: the MIDI ports over
// the kernel's sequencer. Everything else the pipeline makes itself.
#pragma once

#include "runtime/pipeline/pipeline.hpp"

namespace quorvexia::app::startup {

runtime::PipelineServices show_services();

}  // namespace quorvexia::app::startup
