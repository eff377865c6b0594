// `ClipRuntime` over `engine::clip_handler::ClipHandler`: every call goes to
// the handler or the layer it names; the revision changes with every edit
// and every new frame, so the output stage never reuses frames converted
// from older ones.
#include "runtime/pipeline/clips/clip_runtime_engine.hpp"

#include <utility>

#include "engine/clip_handler/clip.hpp"
#include "engine/clip_handler/layer/handler.hpp"
#include "engine/input/handler/file_handler.hpp"

namespace quorvexia::runtime {

namespace {

using engine::clip_handler::ClipHandler;
using engine::clip_handler::LayerHandler;

class EngineClip final : public ClipRuntime {
 public:
  explicit EngineClip(const engine::clip::Clip& clip) : handler_(ClipHandler::new_background(clip)) {}

  std::uint64_t revision() const override { return revision_; }
  std::optional<std::uint64_t> loop_count() const override {
    const auto info = handler_.playback_info();
    return info ? std::optional(info->loop_count) : std::nullopt;
  }

  std::optional<std::string> layer_file_error(std::uint64_t layer_id) const override {
    const LayerHandler* layer = handler_.layer(layer_id);
    const engine::input::FileHandler* file = layer ? layer->file() : nullptr;
    return file ? file->error() : std::nullopt;
  }
  std::optional<LoopInfo> playback_loop_info(std::uint64_t layer_id, float fallback_fps) const override {
    const LayerHandler* layer = handler_.layer(layer_id);
    if (layer == nullptr) return std::nullopt;
    const auto info = layer->playback_loop_info(fallback_fps);
    return info ? std::optional(LoopInfo{info->frame_count, info->frame_rate}) : std::nullopt;
  }
  void poll_file_preparation() override { handler_.poll_file_preparation(); }
  void submit_file_preparation(bool needed) override { handler_.submit_file_preparation(needed); }

  void receive_laser_geometry(std::uint64_t layer_id,
                              std::shared_ptr<const engine::FrameGraph> geometry) override {
    LayerHandler* layer = handler_.layer(layer_id);
    if (layer == nullptr || !geometry) return;
    // The receiver hands the same geometry on every tick until a packet
    // arrives: wrap it for the layer only when it is new.
    auto& kept = received_[layer_id];
    if (kept.first != geometry) {
      kept.first = geometry;
      kept.second = std::make_shared<const engine::clip_handler::ReceivedGeometry>(
          engine::clip_handler::ReceivedGeometry{*geometry});
    }
    if (layer->receiver_geometry != kept.second) layer->receive_laser_receiver_geometry(kept.second);
  }
  void clear_laser_geometry(std::uint64_t layer_id) override {
    if (const auto it = received_.find(layer_id); it != received_.end()) received_.erase(it);
    if (LayerHandler* layer = handler_.layer(layer_id); layer && layer->receiver_geometry) {
      layer->clear_laser_receiver_geometry();
    }
  }

  void set_automation_overrides(const ClipAutomation& overrides) override {
    handler_.set_automation_overrides(overrides.all_layers, overrides.layers);
  }
  void clear_automation_overrides() override { handler_.clear_automation_overrides(); }
  bool all_envelopes_complete() const override { return handler_.all_envelopes_complete(); }
  void reset_for_loop_recording(double elapsed_seconds) override {
    handler_.reset_for_loop_recording(elapsed_seconds);
  }

  void sync(const engine::clip::Clip& clip) override {
    handler_.sync(clip);
    ++revision_;
  }
  void set_control_values(const engine::clip_handler::ControlSnapshots& values) override {
    handler_.set_dmx_values(values.dmx);
    handler_.set_osc_values(values.osc);
    handler_.set_midi_values(values.midi);
  }
  void process_tick(const engine::clip_handler::TickContext& ctx) override {
    handler_.process_tick(ctx);
    // A new frame must not be served from frames converted for the old one.
    if (handler_.frame() != last_frame_) {
      last_frame_ = handler_.frame();
      ++revision_;
    }
  }
  bool sources_prepared() const override { return handler_.sources_prepared(); }
  bool has_produced_frame() const override {
    if (handler_.frame_counter() > 0) return true;
    const auto info = handler_.playback_info();
    return info && info->frame_count > 0;
  }
  std::shared_ptr<const engine::FrameGraph> frame() const override { return handler_.frame(); }
  bool has_path_frame() const override { return handler_.path_frame() != nullptr; }
  engine::DarkRunSplitting dark_run_splitting() const override { return handler_.dark_run_splitting(); }
  bool is_laser_dependent() const override { return handler_.is_laser_dependent(); }
  std::optional<engine::FrameGraph> evaluate_for_laser(
      const engine::clip_handler::LaserContext& laser,
      const engine::clip_handler::TickContext& ctx) override {
    return handler_.evaluate_for_laser(laser, *ctx.audio, *ctx.spectra);
  }
  std::shared_ptr<const engine::FrameGraph> evaluate_for_laser_shared(
      const engine::clip_handler::LaserContext& laser,
      const engine::clip_handler::TickContext& ctx) override {
    return handler_.evaluate_for_laser_shared(laser, *ctx.audio, *ctx.spectra);
  }
  void set_timecode_lock(bool locked, double frames, double frame_rate, double now) override {
    handler_.set_timecode_lock(locked, frames, frame_rate, now);
  }
  void capture_node_values(std::optional<std::uint64_t> layer_id) override {
    if (LayerHandler* layer = handler_.layer_or_first(layer_id)) layer->node_values_requested = true;
  }
  void pin_playback(std::uint64_t layer_id, std::uint64_t frame) override {
    if (LayerHandler* layer = handler_.layer(layer_id)) layer->seek_playback(frame);
  }
  void receive_ndi_frame(std::uint64_t layer_id, std::shared_ptr<const engine::NdiFrame> frame) override {
    if (LayerHandler* layer = handler_.layer(layer_id)) layer->receive_ndi_frame(std::move(frame));
  }

 private:
  ClipHandler handler_;
  std::uint64_t revision_ = 0;
  std::shared_ptr<const engine::FrameGraph> last_frame_;
  std::unordered_map<std::uint64_t, std::pair<std::shared_ptr<const engine::FrameGraph>,
                                              std::shared_ptr<const engine::clip_handler::ReceivedGeometry>>>
      received_;
};

class EngineClips final : public ClipRuntimes {
 public:
  std::unique_ptr<ClipRuntime> new_background(const engine::clip::Clip& clip) override {
    return std::make_unique<EngineClip>(clip);
  }
};

}  // namespace

std::shared_ptr<ClipRuntimes> make_engine_clip_runtimes() { return std::make_shared<EngineClips>(); }

}  // namespace quorvexia::runtime
