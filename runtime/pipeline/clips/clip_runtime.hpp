// The running clips as the show thread's tick stages see them: one
// `ClipRuntime` per clip that is on show, selected, focused, leased for a
// preview or warming up, made by `ClipRuntimes::new_background`. The clip
// runtime behind it lives in the engine (clip_runtime_engine.hpp); tests
// hand in scripted clips, which need only override what they script.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/clip/model/clip.hpp"
#include "engine/clip_handler/eval_sources.hpp"
#include "engine/clip_handler/tick_context.hpp"
#include "engine/frame/frame.hpp"
#include "engine/frame/ndi_frame.hpp"
#include "runtime/pipeline/clips/clip_handlers.hpp"

namespace quorvexia::runtime {

// Parameter values the timeline's automation sets on a clip: for all its
// layers, and for single layers by layer id.
struct ClipAutomation {
  std::unordered_map<engine::clip::MacroTarget, float> all_layers;
  std::unordered_map<std::uint64_t, std::unordered_map<engine::clip::MacroTarget, float>> layers;
};

// Frames of one loop of a file layer and its playback rate (media rate, or
// the fallback, times the layer's speed).
struct LoopInfo {
  std::uint64_t frames = 0;
  float rate = 0.0f;
};

// Every call does nothing by default (no frame, nothing failing, envelopes
// complete), so a runtime overrides what it has.
class ClipRuntime {
 public:
  virtual ~ClipRuntime() = default;

  // Changes whenever the clip's content changes.
  virtual std::uint64_t revision() const { return 0; }
  // How often the clip's file playback wrapped; none without playback.
  virtual std::optional<std::uint64_t> loop_count() const { return std::nullopt; }

  // ---- file layers ----
  // The current error of the layer's file handler; none when fine or when
  // the layer is not a file layer.
  virtual std::optional<std::string> layer_file_error(std::uint64_t /*layer_id*/) const { return std::nullopt; }
  virtual std::optional<LoopInfo> playback_loop_info(std::uint64_t /*layer_id*/, float /*fallback_fps*/) const {
    return std::nullopt;
  }
  virtual void poll_file_preparation() {}
  virtual void submit_file_preparation(bool /*needed*/) {}

  // ---- live inputs ----
  virtual void receive_laser_geometry(std::uint64_t /*layer_id*/,
                                      std::shared_ptr<const engine::FrameGraph> /*geometry*/) {}
  virtual void clear_laser_geometry(std::uint64_t /*layer_id*/) {}

  // ---- timeline automation ----
  // Replaces the overrides the clip applies on its coming ticks; the clear
  // lets every parameter return to its own value.
  virtual void set_automation_overrides(const ClipAutomation& overrides) { (void)overrides; }
  virtual void clear_automation_overrides() {}

  // ---- recording ----
  virtual bool all_envelopes_complete() const { return true; }
  virtual void reset_for_loop_recording(double /*elapsed_seconds*/) {}

  // ---- rendering ----
  // After an edit of the clip.
  virtual void sync(const engine::clip::Clip&) {}
  // The tick's DMX, OSC and MIDI values, handed over before every tick.
  virtual void set_control_values(const engine::clip_handler::ControlSnapshots&) {}
  virtual void process_tick(const engine::clip_handler::TickContext&) {}
  virtual bool sources_prepared() const { return true; }
  // It has composed a frame, or its first layer's file playback is ready
  // with frames.
  virtual bool has_produced_frame() const { return frame() != nullptr; }
  // The frame the last tick composed; null when nothing was drawn.
  virtual std::shared_ptr<const engine::FrameGraph> frame() const { return nullptr; }
  // Whether the last tick left something to show (a single static point
  // does not count).
  virtual bool has_path_frame() const { return frame() != nullptr; }
  virtual engine::DarkRunSplitting dark_run_splitting() const { return {}; }
  virtual bool is_laser_dependent() const { return false; }
  // The clip drawn for one laser after the tick; none when nothing was drawn.
  virtual std::optional<engine::FrameGraph> evaluate_for_laser(const engine::clip_handler::LaserContext&,
                                                               const engine::clip_handler::TickContext&) {
    return std::nullopt;
  }
  // The same, shared; a clip may write it into storage of an earlier one
  // that no reader holds any more.
  virtual std::shared_ptr<const engine::FrameGraph> evaluate_for_laser_shared(
      const engine::clip_handler::LaserContext& laser, const engine::clip_handler::TickContext& ctx) {
    std::optional<engine::FrameGraph> drawn = evaluate_for_laser(laser, ctx);
    return drawn ? std::make_shared<const engine::FrameGraph>(std::move(*drawn)) : nullptr;
  }
  virtual void set_timecode_lock(bool /*locked*/, double /*frames*/, double /*frame_rate*/, double /*now*/) {}
  // The graph preview: the layer (or the first layer when none or unknown)
  // records its node values on the next tick.
  virtual void capture_node_values(std::optional<std::uint64_t> /*layer_id*/) {}
  // Holds the layer's file playback at `frame`; nothing when no such layer.
  virtual void pin_playback(std::uint64_t /*layer_id*/, std::uint64_t /*frame*/) {}
  virtual void receive_ndi_frame(std::uint64_t /*layer_id*/, std::shared_ptr<const engine::NdiFrame>) {}
};

class ClipRuntimes {
 public:
  virtual ~ClipRuntimes() = default;
  // A runtime for the clip that prepares its media in the background.
  virtual std::unique_ptr<ClipRuntime> new_background(const engine::clip::Clip& clip) = 0;
};

}  // namespace quorvexia::runtime
