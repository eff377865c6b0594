// The runtime of one playing clip: its layer stack (one runtime per ordinary
// layer, the mask state of every mask layer), the shared modulation state
// and control snapshots, the frames its last tick composed and the counters
// the pipeline follows them by. The show thread makes it when a clip starts
// to play, syncs it after every edit, ticks it and reads its frames; the
// moment renderer and the thumbnail worker make private ones. Never locked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/clip/macros/macro_target.hpp"
#include "engine/clip_handler/eval_sources.hpp"
#include "engine/frame/frame.hpp"
#include "engine/frame/ndi_frame.hpp"
#include "engine/input/handler/playback_info.hpp"

namespace quorvexia::engine::clip {
struct Clip;
}

namespace quorvexia::engine::clip_handler {

class LayerHandler;
struct LayerStack;

using AutomationValues = std::unordered_map<clip::MacroTarget, float>;
using LayerAutomationValues = std::unordered_map<std::uint64_t, AutomationValues>;

class ClipHandler {
 public:
  using SharedFrame = std::shared_ptr<const FrameGraph>;
  using SharedPathFrame = std::shared_ptr<const PathFrame>;
  using SharedPointFrame = std::shared_ptr<const std::vector<FlatPoint>>;

  // Loads media files at once (private handlers that may wait).
  static ClipHandler make(const clip::Clip& clip);
  // Prepares media files on the media-prepare workers (the show thread).
  static ClipHandler new_background(const clip::Clip& clip);
  static ClipHandler new_with_loading(const clip::Clip& clip, bool background);

  ClipHandler(ClipHandler&&) noexcept;
  ClipHandler& operator=(ClipHandler&&) noexcept;
  ~ClipHandler();

  // After an edit of the clip (undo and redo included).
  void sync(const clip::Clip& clip);

  // The tick's control input values, handed over before every tick.
  void set_dmx_values(std::shared_ptr<const graph::DmxValues> values);
  void set_osc_values(std::shared_ptr<const graph::OscValues> values);
  void set_midi_values(std::shared_ptr<const graph::MidiValues> values);

  // One show tick: ticks every layer, refreshes every mask, composes the
  // clip frame and derives its path and point frames.
  void process_tick(const TickContext& ctx);

  // ---- per laser ----
  bool is_laser_dependent() const;
  // The clip drawn for one laser after the tick; nothing when no layer
  // contributed. The stored frames are not changed.
  std::optional<FrameGraph> evaluate_for_laser(const LaserContext& laser, const AudioTable& audio,
                                               const SpectrumTable& spectra);
  // The same frame shared, written into storage of an earlier one that no
  // reader holds any more; null when no layer contributed.
  SharedFrame evaluate_for_laser_shared(const LaserContext& laser, const AudioTable& audio,
                                        const SpectrumTable& spectra);

  // ---- timeline automation ----
  void set_automation_overrides(AutomationValues overrides, const LayerAutomationValues& layer_overrides);
  void clear_automation_overrides();

  // ---- layers ----
  LayerHandler* layer(std::uint64_t layer_id);
  const LayerHandler* layer(std::uint64_t layer_id) const;
  LayerHandler* layer_or_first(std::optional<std::uint64_t> layer_id);
  const LayerHandler* layer_or_first(std::optional<std::uint64_t> layer_id) const;
  LayerStack& layer_stack() { return *stack_; }
  const LayerStack& layer_stack() const { return *stack_; }

  // ---- what the pipeline reads ----
  std::optional<input::PlaybackInfo> playback_info() const;
  std::shared_ptr<const NdiFrame> latest_ndi_frame() const;
  std::vector<std::pair<std::uint64_t, SharedPointFrame>> layer_point_frames_visible() const;
  bool sources_prepared() const;
  bool all_envelopes_complete() const;

  // ---- file layers ----
  void poll_file_preparation();
  void submit_file_preparation(bool allow_first_worker);
  void reload_file();

  // ---- envelopes, timecode, loop recording ----
  void trigger_envelope(std::uint64_t envelope_id);
  void set_timecode_lock(bool locked, double frames, double frame_rate, double now);
  void reset_for_loop_recording(double now);

  std::uint64_t clip_id() const { return clip_id_; }
  const DarkRunSplitting& dark_run_splitting() const { return dark_run_splitting_; }
  const AutomationValues& automation_overrides() const { return automation_overrides_; }
  const SharedFrame& frame() const { return frame_; }
  const SharedPathFrame& path_frame() const { return path_frame_; }
  const SharedPointFrame& point_frame() const { return point_frame_; }
  std::uint64_t frame_counter() const { return frame_counter_; }
  std::uint64_t output_counter() const { return output_counter_; }
  double start_time() const { return start_time_; }
  double local_time() const { return local_time_; }
  double beats() const { return beats_; }

 private:
  ClipHandler(const clip::Clip& clip, bool background);
  void tick_masks_and_layers(const TickContext& ctx);
  SharedFrame compose_tick();
  bool compose_for_laser(const LaserContext& laser, const AudioTable& audio, const SpectrumTable& spectra,
                         FrameGraph& spare, FrameGraph& out);

  DarkRunSplitting dark_run_splitting_;
  std::unique_ptr<LayerStack> stack_;
  AutomationValues automation_overrides_;
  std::uint64_t clip_id_ = 0;
  SharedFrame frame_;
  SharedPathFrame path_frame_;
  SharedPointFrame point_frame_;
  std::uint64_t frame_counter_ = 0;
  std::uint64_t output_counter_ = 0;
  double start_time_ = 0.0;
  double local_time_ = 0.0;
  double beats_ = 0.0;
  bool budget_warned_ = false;
  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
};

}  // namespace quorvexia::engine::clip_handler
