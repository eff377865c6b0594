// The runtime of one ordinary layer of a playing clip: its input (a media
// file, a live video source, a network laser stream, or nothing), its graph
// runtime, the copies of its settings that the graph is refreshed from, the
// live-input and drawing state, and the frames its last tick left: the
// layer frame, the source frame, the path frame and the point frame. Show
// thread only; everything it hands out is shared and never changed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/clip/model/layer_content.hpp"
#include "engine/clip/modulation/modulation_state.hpp"
#include "engine/clip_handler/draw.hpp"
#include "engine/clip_handler/eval_sources.hpp"
#include "engine/clip_handler/layer/failure_log.hpp"
#include "engine/clip_handler/layer/runtimes.hpp"
#include "engine/clip_handler/node_values.hpp"
#include "engine/clip_handler/source_cache.hpp"
#include "engine/clip_handler/tick_context.hpp"
#include "engine/frame/frame.hpp"
#include "engine/frame/ndi_frame.hpp"
#include "engine/graph/presets/view.hpp"
#include "engine/input/handler/playback_info.hpp"
#include "engine/util/recycled_shared.hpp"
#include "engine/vectorizer/worker.hpp"

namespace quorvexia::engine::input {
class FileHandler;
}

namespace quorvexia::engine::clip_handler {

using PointFrame = std::vector<FlatPoint>;
using SharedPathFrame = std::shared_ptr<const PathFrame>;
using SharedPointFrame = std::shared_ptr<const PointFrame>;
using SharedModulation = std::shared_ptr<const clip::ClipModulationState>;

// Where the path and point frames derived from a tick's frame are written,
// tick after tick.
struct DerivedFrameStorage {
  RecycledShared<PathFrame> paths;
  RecycledShared<PointFrame> points;
};

// What a network laser-stream receiver delivers: frame segments, or the
// received points as they came.
struct ReceivedGeometry {
  std::variant<FrameGraph, std::vector<ReceivedPoint>> value;
};

// The input a layer's tick reads.
struct NdiInput {};
struct LaserReceiverInput {};
using LayerInput =
    std::variant<std::monostate, NdiInput, LaserReceiverInput, std::unique_ptr<input::FileHandler>>;

// A graph pass of a node-graph layer: the tick's (with the node whose frame
// the editor previews) or one laser's.
struct TickPass {
  std::optional<std::uint64_t> preview_node;
};
using GraphPass = std::variant<TickPass, LaserContext>;

// Frame count and frames per second (the playback speed applied).
struct LoopInfo {
  std::uint64_t frame_count = 0;
  float frame_rate = 0.0f;
  friend bool operator==(const LoopInfo&, const LoopInfo&) = default;
};

class LayerHandler {
 public:
  // A handler for a layer that has none yet. With `background` set, file
  // inputs prepare their media on the media-prepare workers.
  static LayerHandler with_loading(std::uint64_t layer_id, std::uint64_t clip_id,
                                   const clip::LayerContent& content, SharedModulation modulation,
                                   bool background);
  LayerHandler(LayerHandler&&) noexcept;
  LayerHandler& operator=(LayerHandler&&) noexcept;
  ~LayerHandler();

  // Brings the handler up to date with the edited layer, keeping what the
  // edit did not touch (evaluator, media, vectorizer, caches).
  void update(const clip::LayerContent& content, SharedModulation next_modulation);

  // One show tick: never throws; a layer that fails leaves no frame.
  void process_tick(const TickContext& ctx);
  void clear_stale_rendered_frame();

  // ---- graph passes ----
  // The preset graph on `source` (for one laser, or the tick's pass).
  graph::Frame evaluate_preset_graph(graph::Frame source, std::optional<LaserContext> laser,
                                     const AudioTable& audio, const SpectrumTable& spectra);
  // One pass of the layer's node graph; nothing when it does not compile or
  // fails to evaluate.
  graph::Frame evaluate_node_graph_pass(const GraphPass& pass, graph::Frame source, const AudioTable& audio,
                                        const SpectrumTable& spectra);
  // The layer drawn for one laser, on the tick's cached source.
  graph::Frame evaluate_for_laser(const LaserContext& laser, const AudioTable& audio,
                                  const SpectrumTable& spectra);

  // ---- playback and live inputs, between ticks ----
  std::optional<input::PlaybackInfo> playback_info() const;
  void seek_playback(std::uint64_t frame);
  std::optional<LoopInfo> playback_loop_info(float default_rate) const;
  void reset_preset_phasor(const clip::ParameterOwner& owner);
  void request_phasor_reset(std::uint64_t node_stable_id);
  void receive_ndi_frame(std::shared_ptr<const NdiFrame> frame);
  void clear_live_raster();
  void receive_laser_receiver_geometry(std::shared_ptr<const ReceivedGeometry> geometry);
  void clear_laser_receiver_geometry();
  // The latest live video frame waiting to be vectorised.
  const std::shared_ptr<const NdiFrame>& latest_ndi_frame() const { return latest_raster; }

  // ---- what the editors read after a tick ----
  ModulatedValues modulated_param_values() const;
  CurvePositions routing_curve_positions() const;
  EnvelopePhases envelope_phases() const;
  const ScalarPreviews& scalar_previews() const;
  const NodeValues& node_values() const;

  input::FileHandler* file();
  const input::FileHandler* file() const;
  // The view of the layer's settings that its preset graph follows.
  graph::SimpleLayerView view() const;

  // ---- content identity ----
  clip::LayerType layer_type = clip::LayerType::Simple;
  clip::InputMode input_mode = clip::InputMode::Shape;
  LayerGraph graph;
  LayerInput input;

  // ---- copies of the layer's settings ----
  clip::SimpleLayerCommon settings;
  SharedModulation modulation;
  graph::MacroValueMap macro_values;  // macros and timeline automation
  vectorizer::VectorizationParams vectorization_params;
  std::uint64_t target_points = 0;
  float ilda_speed = 1.0f;
  bool receiver_as_paths = false;
  double start_time = 0.0;

  // ---- bookkeeping of the layer stack ----
  std::uint64_t layer_id = 0;
  std::uint64_t clip_id = 0;
  bool background = false;
  std::optional<std::string> file_path;
  std::optional<std::string> live_key;
  std::optional<double> timecode_lock;

  // ---- evaluation inputs ----
  ControlSnapshots control_snapshots;
  EvalTime eval_time;
  DrawNodeCaches draw_caches;
  ProvisionalState provisional;

  // ---- live inputs ----
  vectorizer::VectorizerWorker vectorizer;
  std::shared_ptr<const NdiFrame> latest_raster;
  SharedPixels submitted_buffer;
  std::shared_ptr<const ReceivedGeometry> receiver_geometry;
  std::optional<double> last_frame_at;
  std::optional<double> pending_since;
  bool frame_received = false;
  bool frame_submitted = false;
  std::uint64_t prepared_media = 0;

  // ---- outputs ----
  graph::Frame frame;
  graph::Frame source_frame;
  SharedPathFrame path_frame;
  SharedPointFrame point_frame;
  std::uint64_t source_revision = 0;
  std::uint64_t frame_revision = 0;
  SourceCache source_cache;

  // ---- requests between ticks ----
  std::optional<std::uint64_t> preview_node;
  bool node_values_requested = false;
  bool preset_synced = false;

  FailureLog failures;
  double tick_time = 0.0;  // of the last tick, for the failure log

 private:
  struct Restore {
    std::size_t node = 0;
    std::size_t input = 0;
    float value = 0.0f;
  };

  LayerHandler(vectorizer::VectorizationParams params, std::uint64_t points, LayerGraph graph);
  void tick(const TickContext& ctx);
  void tick_file_input(const TickContext& ctx, input::FileHandler& file, graph::Frame& new_strokes);
  graph::Frame text_source(const TickContext& ctx);
  // False when the graph does not compile (the tick ends there).
  bool tick_node_graph(const TickContext& ctx, const graph::Frame& cached, const graph::Frame& new_strokes,
                       std::optional<std::uint64_t> preview);
  void render_draw_nodes(NodeGraphRuntime& runtime, graph::EvalSources& sources);
  void finish_outputs();
  void refresh_node_values(const TickContext& ctx, bool requested);
  void count_new_source();
  graph::Frame preset_frame_or(const TickContext& ctx, const graph::Frame& source);
  SourceInputs source_inputs(const AudioTable& audio, const SpectrumTable& spectra) const;

  std::vector<Restore> restore_;  // node-input values a pass overrides, to put back
  DerivedFrameStorage derived_;
};

// Which file source a layer's content describes, with `background` loading.
std::unique_ptr<input::FileHandler> file_handler(const clip::LayerContent& content, bool background);
// "syphon:", "spout:" or "ndi:" and the source's name, the first one set, for
// a live video layer; none otherwise.
std::optional<std::string> live_source_key(const clip::LayerContent& content);
// The file path of a file layer (or a node-graph layer's file settings).
std::optional<std::string> layer_file_path(const clip::LayerContent& content);

// Replaces `path` and `point` by empty frames when every lit point of the
// point frame lies within 1e-4 of the first one (a frame that would park the
// beam on one spot draws nothing).
void drop_static_point(SharedPathFrame& path, SharedPointFrame& point);
// The path and point frames of `frame` (none without a frame), written into
// `storage` that no reader holds any more, the static-point rule applied.
void derive_path_and_point_frames(const graph::Frame& frame, SharedPathFrame& path, SharedPointFrame& point,
                                  DerivedFrameStorage& storage);

}  // namespace quorvexia::engine::clip_handler
