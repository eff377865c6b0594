#pragma once

// The recording requests: start a recording of a clip, capture a still, stop
// every recording, and read the recording state. Start and still draw a
// session id, send one command tagged with it and settle by what the
// published recording events say about that session; stop waits for every
// session that was running.
//
// Thread ownership: the host thread; reads only the published state.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/aiff_avb.hpp"
#include "runtime/control/dispatch/seam.hpp"
#include "runtime/pipeline/command/recording_formats.hpp"

namespace quorvexia::runtime {

// What the recording events of a state say about one session.
struct SessionOutcome {
  std::vector<std::string> files;  // saved paths in event order (invalid UTF-8 replaced)
  std::optional<std::string> error;  // the first failure's message
  std::uint64_t dropped_frames = 0;  // summed over the saved events
  bool finished = false;             // at least one file saved

  static SessionOutcome of(const PipelineState& state, std::uint64_t session_id);
};

// The body's options; defaults are those of a body that leaves a key out.
// Before anything is sent: width and height in 1..=8192, every float option
// finite, a timed stop not negative and an AIFF sample rate above 0
// (bad_request); then the clip (the named one, else the selected one) and no
// recording in progress. A perfect loop or a timed stop records a loop in
// any format; an SVG recording with the PNG image format records PNG.
// Reply {"clip_id", "format", "recording"} once the session has started
// ("recording": false when it had already finished).
struct StartRecordingMutation final : Mutation {
  CaptureMode format = CaptureMode::Video;
  std::optional<std::uint64_t> clip_id;
  std::uint32_t width = 1080;
  std::uint32_t height = 1080;
  VideoCodec codec = VideoCodec::H264;
  float line_width = 3.0f;
  float afterglow = 0.0f;
  float afterglow_blur = 0.3f;
  float glow = 0.0f;
  bool laser_limitations = false;
  bool velocity_dimming = false;
  bool transparent_bg = false;
  IldaFormat ilda_format = IldaFormat::Format5;
  bool ilda_include_palette = false;
  ImageFormat image_format = ImageFormat::Svg;
  bool image_single_file = false;
  engine::input::LaserAiffChannels aiff_channels = engine::input::LaserAiffChannels::Xyrgbz;
  std::uint32_t aiff_sample_rate = 48000;
  bool aiff_scene_markers = true;
  bool perfect_loop = false;
  std::optional<double> timed_stop_seconds;
  std::uint32_t capture_fps = 30;
  MutationResult apply(const ControlContext& context) && override;
};

// The same checks as a start; reply {"files"} once the still is saved.
struct CaptureStillMutation final : Mutation {
  ImageFormat format = ImageFormat::Svg;
  std::optional<std::uint64_t> clip_id;
  std::uint32_t width = 1080;
  std::uint32_t height = 1080;
  float line_width = 3.0f;
  float afterglow = 0.0f;
  float afterglow_blur = 0.3f;
  float glow = 0.0f;
  bool laser_limitations = false;
  bool velocity_dimming = false;
  bool transparent_bg = false;
  MutationResult apply(const ControlContext& context) && override;
};

// Reply {"dropped_frames", "files"} once every session running at the
// request (and any the next state shows finishing) has saved its files.
struct StopRecordingMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

// {"files", "is_recording", "sessions": [{"captured_frames",
// "dropped_frames", "finalizing", "id", "started"}]}, at once.
struct GetRecordingStateMutation final : Mutation {
  MutationResult apply(const ControlContext& context) && override;
};

}  // namespace quorvexia::runtime
