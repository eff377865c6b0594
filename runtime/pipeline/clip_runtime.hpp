// The running clips as the show thread's tick stages see them: one
// `ClipRuntime` per clip that is on show, selected, focused, leased for a
// preview or warming up, made by `ClipRuntimes::new_background`. The clip
// runtime behind it lives in the engine; tests hand in scripted clips.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/clip/model/clip.hpp"
#include "engine/frame/frame.hpp"

namespace quorvexia::runtime {

// Frames of one loop of a file layer and its playback rate (media rate, or
// the fallback, times the layer's speed).
struct LoopInfo {
  std::uint64_t frames = 0;
  float rate = 0.0f;
};

class ClipRuntime {
 public:
  virtual ~ClipRuntime() = default;

  // Changes whenever the clip's content changes.
  virtual std::uint64_t revision() const = 0;
  // How often the clip's file playback wrapped; none without playback.
  virtual std::optional<std::uint64_t> loop_count() const = 0;

  // ---- file layers ----
  // The current error of the layer's file handler; none when fine or when
  // the layer is not a file layer.
  virtual std::optional<std::string> layer_file_error(std::uint64_t layer_id) const = 0;
  virtual std::optional<LoopInfo> playback_loop_info(std::uint64_t layer_id, float fallback_fps) const = 0;
  virtual void poll_file_preparation() = 0;
  virtual void submit_file_preparation(bool needed) = 0;

  // ---- live inputs ----
  virtual void receive_laser_geometry(std::uint64_t layer_id,
                                      std::shared_ptr<const engine::FrameGraph> geometry) = 0;
  virtual void clear_laser_geometry(std::uint64_t layer_id) = 0;

  // ---- recording ----
  virtual bool all_envelopes_complete() const = 0;
  virtual void reset_for_loop_recording(double elapsed_seconds) = 0;
};

class ClipRuntimes {
 public:
  virtual ~ClipRuntimes() = default;
  // A runtime for the clip that prepares its media in the background.
  virtual std::unique_ptr<ClipRuntime> new_background(const engine::clip::Clip& clip) = 0;
};

using ClipHandlers = std::unordered_map<std::uint64_t, std::unique_ptr<ClipRuntime>>;

}  // namespace quorvexia::runtime
