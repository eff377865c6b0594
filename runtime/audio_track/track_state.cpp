// The audio track's runtime record.
#include "runtime/audio_track/track_state.hpp"

namespace quorvexia::runtime {

namespace {
std::pair<engine::Sender<AudioDecodeResult>, engine::Receiver<AudioDecodeResult>> result_channel() {
  return engine::make_channel<AudioDecodeResult>();
}
}  // namespace

AudioTrackRuntime::AudioTrackRuntime() : AudioTrackRuntime(result_channel()) {}

AudioTrackRuntime::AudioTrackRuntime(
    std::pair<engine::Sender<AudioDecodeResult>, engine::Receiver<AudioDecodeResult>> channel)
    : results_sender(std::move(channel.first)), results(std::move(channel.second)) {}

}  // namespace quorvexia::runtime
