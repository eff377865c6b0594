// The control commands: tempo and its source, frame rate, DAC discovery
// types, the controllers' settings, recording, the project document and its
// save acknowledgements, cues, timecode, timeline settings and edits, and the
// audio track and input. Counting an edit raises the project revision.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvexia::runtime {

class Pipeline;
struct ControlCommand;
struct TimelineControl;

void handle_control_command(Pipeline& p, ControlCommand command);
void apply_timeline_control(Pipeline& p, const TimelineControl& control);
// The BPM to OSC and to every MIDI mapping of the tempo value.
void send_bpm_feedback(Pipeline& p, float bpm);

}  // namespace quorvexia::runtime
