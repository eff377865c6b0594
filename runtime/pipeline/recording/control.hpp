// The recording commands, still captures and the recording pass of every
// tick, as operations on the show thread's pipeline.
#pragma once

#include <cstdint>

#include "runtime/pipeline/command/recording_command.hpp"

namespace quorvexia::runtime {

class Pipeline;

// Starts and stops recordings and captures stills; records the admission
// outcome of the command's session.
void handle_recording_command(Pipeline& p, RecordingCommand command);
// A still of the clip's last rendered frame, under the current session.
void capture_still(Pipeline& p, RecordingCommand command);
// Once per tick, when the clips' frames are final: frames to the writers,
// rasterised pixels collected, deferred stills taken, an ended loop
// recording completed, ended writers collected, the frame rate given back
// once nothing captures any more. `beats` is the tick's beat position.
void recording_pass(Pipeline& p, double beats);

}  // namespace quorvexia::runtime
