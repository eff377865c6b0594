#pragma once

// The audio track request and the audio track's wire records and view. The
// request edits the show's one audio track: add, remove, move or trim a
// clip, set a clip's volume, mute the track, set its volume, or replace the
// whole track. Each is checked against the newest published state and sent
// as one command; the caller answers with `audio_track_json` of the state
// that acknowledged it.
//
// Thread ownership: the host thread; reads only the published state (and
// asks the file system whether an audio file exists).

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "engine/json/fwd.hpp"
#include "engine/show/audio_track.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

namespace authoring_wire {
// {"clips", "muted", "volume"} (or the three as an array; "muted" and
// "volume" may be left off the end): a whole audio track. Each clip is
// {"id", "file_path", "start_frame", "duration_frames",
// "source_offset_frames", "source_total_frames", "sample_rate", "channels",
// "volume", "beat_grid"}, the first eight required. Undeclared keys are
// refused; types and their ranges are all that is checked.
engine::json::Status read_audio_track(engine::json::Reader& r, engine::json::Node v, engine::AudioTrackState& out);
// An array of audio clips, each as above; null and objects are refused.
engine::json::Status clips(engine::json::Reader& r, engine::json::Node v, std::vector<engine::AudioClip>& out);
}  // namespace authoring_wire

// Whether a path names an audio file by its extension: mp3, wav, flac, ogg,
// aac or m4a, in any ASCII letter case. A name without a dot, or whose only
// dot leads it, has none.
bool is_supported_audio_path(std::string_view path);

// An existing regular file ("audio file not found", file_not_found) with a
// supported extension ("unsupported audio format", bad_request).
std::expected<void, ControlError> audio_path(const std::string& path);

namespace audio_track_action {
struct AddClip {
  std::string file_path;
  std::uint64_t start_frame = 0;
};
struct RemoveClip {
  std::uint64_t clip_id = 0;
};
struct MoveClip {
  std::uint64_t clip_id = 0;
  std::uint64_t new_start_frame = 0;
};
struct TrimClip {
  std::uint64_t clip_id = 0;
  std::uint64_t new_start_frame = 0;
  std::uint64_t new_duration_frames = 0;
  std::uint64_t new_source_offset_frames = 0;
};
struct SetMuted {
  bool muted = false;
};
struct SetVolume {
  float volume = 1.0f;
};
struct SetClipVolume {
  std::uint64_t clip_id = 0;
  float volume = 1.0f;
};
struct SetState {
  engine::AudioTrackState state;
};
}  // namespace audio_track_action

// Read from an object tagged by "action" ("add_clip", "remove_clip",
// "move_clip", "trim_clip", "set_muted", "set_volume", "set_clip_volume",
// "set_state"), every field of the action required, any other key refused.
struct AudioTrackMutation final : Mutation {
  using Action = std::variant<audio_track_action::AddClip, audio_track_action::RemoveClip,
                              audio_track_action::MoveClip, audio_track_action::TrimClip,
                              audio_track_action::SetMuted, audio_track_action::SetVolume,
                              audio_track_action::SetClipVolume, audio_track_action::SetState>;
  Action action;

  AudioTrackMutation();
  AudioTrackMutation(Action a);
  AudioTrackMutation(AudioTrackMutation&&) noexcept;
  AudioTrackMutation& operator=(AudioTrackMutation&&) noexcept;
  ~AudioTrackMutation() override;

  MutationResult apply(const ControlContext& context) && override;
};
engine::json::Status read_json(engine::json::Reader& r, engine::json::Node v, AudioTrackMutation& out);

// The most clips one whole-track replacement may hold.
inline constexpr std::size_t kMaxAudioClips = 1024;

// {"clips": [{"beat_grid" (only with a grid; its "tempo_changes" only when
// there are any), "channels", "duration_frames", "file_path", "id",
// "sample_rate", "source_offset_frames", "source_total_frames",
// "start_frame", "volume"}], "muted", "volume"}; non-finite numbers as null.
engine::json::Value audio_track_json(const PipelineState& state);

}  // namespace quorvexia::runtime
