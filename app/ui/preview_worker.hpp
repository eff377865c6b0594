// The preview worker: the published point frames become preview geometry on
// the "preview-worker" thread, never on the GUI thread. Each GUI frame the
// shell polls the newest output and submits one input made of reference
// counts; the worker builds only the newest input it holds, so a slow build
// never makes the GUI wait or queue work.
//
// Thread ownership: PreviewWorker is used on the GUI thread only; the
// thread it starts owns its scratch and the beam builder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "app/ui/beam_geometry.hpp"
#include "engine/geometry/preview.hpp"
#include "engine/util/channel.hpp"
#include "engine/vectorizer/simplify.hpp"

namespace quorvexia::app::ui {

namespace toolkit {
class UiMemory;
}

using GroupFrames = std::unordered_map<std::uint32_t, engine::vectorizer::PointFrame>;
using GroupOpacity = std::unordered_map<std::uint32_t, float>;

struct MainPreviewRequest {
  engine::vectorizer::PointFrame frame;
  float width = 256.0f;  // pixels
  float height = 256.0f;
  float line_width = 2.0f;
  bool laser_limitations = false;
  bool velocity_dimming = false;
};

struct PreviewInput {
  // Present only while the beam view is visible.
  std::optional<BeamViewInput> beam_view;
  std::optional<MainPreviewRequest> main_preview;
  // Shared from the published state: each group's newest preview frame and
  // its effective opacity (1 is fully visible).
  std::shared_ptr<const GroupFrames> group_frames;
  std::shared_ptr<const GroupOpacity> group_opacity;
  BeamViewState beam_state;
  // Side in pixels of each open output preview window, by group id.
  std::unordered_map<std::uint32_t, float> window_sizes;
  float group_preview_size = 80.0f;
};

struct PreviewOutput {
  std::unordered_map<std::uint32_t, engine::geometry::PrebuiltGeometry> group_previews;
  std::unordered_map<std::uint32_t, engine::geometry::PrebuiltGeometry> window_previews;
  std::optional<PrebuiltBeamGeometry> beam;
  std::optional<engine::geometry::PrebuiltGeometry> main_preview;
};

// Widget memory keys the preview sizes are read under, with their defaults.
inline constexpr std::string_view kMainPreviewSquareSizeKey = "main_preview_square_size";  // Vec2
inline constexpr float kMainPreviewDefaultSide = 256.0f;
inline constexpr std::string_view kGroupPreviewSquareSizeKey = "output_group_preview_square_size";  // float
inline constexpr float kGroupPreviewDefaultSide = 80.0f;

struct PreviewSizes {
  float main_width = kMainPreviewDefaultSide;
  float main_height = kMainPreviewDefaultSide;
  float group_side = kGroupPreviewDefaultSide;
};
// The sizes the views left in widget memory, or the defaults.
PreviewSizes read_preview_sizes(const toolkit::UiMemory& memory);

// One build (used by the worker thread; also callable directly). Throws
// whatever a builder throws.
PreviewOutput build_preview_output(const PreviewInput& input, engine::geometry::GeometryBuffers& scratch,
                                   BeamGeometryBuilder& beam);

inline constexpr std::string_view kPreviewWorkerLogger = "quorvexia::preview_worker";
inline constexpr std::string_view kPreviewWorkerThread = "preview-worker";

class PreviewWorker {
 public:
  // Starts the thread. Throws std::runtime_error("failed to spawn preview
  // worker thread: ...") when it cannot be started.
  explicit PreviewWorker(std::unique_ptr<BeamGeometryBuilder> beam = std::make_unique<NoBeamGeometry>());
  // Detaches the thread, which ends by itself once it sees the closed
  // channel; nobody waits for it.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  // Hands the worker an input; dropped quietly when the worker is gone.
  void submit(PreviewInput input);
  // Takes every finished output without waiting and keeps the newest.
  void poll();
  // The newest output received; kept until a newer one arrives.
  const std::optional<PreviewOutput>& latest() const { return latest_; }

 private:
  std::optional<engine::Sender<PreviewInput>> input_tx_;
  std::optional<engine::Receiver<PreviewOutput>> output_rx_;
  std::jthread thread_;
  std::optional<PreviewOutput> latest_;
};

}  // namespace quorvexia::app::ui
