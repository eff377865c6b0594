// The audio track's and the audio input's commands.
#pragma once

namespace quorvexia::runtime {

class Pipeline;
struct AudioTrackCommand;
struct AudioInputCommand;

void handle_audio_track_command(Pipeline& p, AudioTrackCommand command);
void handle_audio_input_command(Pipeline& p, AudioInputCommand command);

}  // namespace quorvexia::runtime
