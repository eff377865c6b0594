#include "app/ui/preview_worker.hpp"

#include <stdexcept>
#include <system_error>

#include "app/ui/toolkit/core/geometry.hpp"
#include "app/ui/toolkit/core/id.hpp"
#include "app/ui/toolkit/memory/memory.hpp"
#include "engine/util/log.hpp"
#include "engine/util/thread.hpp"

namespace quorvexia::app::ui {

namespace {

using engine::geometry::GeometryBuffers;
using engine::geometry::GeometryParams;
using engine::geometry::PrebuiltGeometry;

// The card and window previews are drawn thin and plain.
constexpr float kGroupLineWidth = 2.0f;

// A group fading out dims its previews' colours; alpha and places stay.
void dim(GeometryBuffers& buffers, float opacity) {
  for (auto& v : buffers.vertices)
    for (int c = 0; c < 3; ++c) v.color[c] *= opacity;
  for (auto& d : buffers.dots)
    for (int c = 0; c < 3; ++c) d.color[c] *= opacity;
}

std::optional<PrebuiltGeometry> build_group(const GroupFrames& frames, const GroupOpacity* opacity,
                                            std::uint32_t id, float side, GeometryBuffers& scratch) {
  const auto frame = frames.find(id);
  if (frame == frames.end() || frame->second.points().empty()) return std::nullopt;
  engine::geometry::build_geometry_into(
      GeometryParams{frame->second.points(), side, side, kGroupLineWidth, false, false}, scratch);
  if (opacity) {
    const auto f = opacity->find(id);
    if (f != opacity->end() && f->second < 1.0f) dim(scratch, f->second);
  }
  return PrebuiltGeometry::take(scratch);
}

}  // namespace

PreviewSizes read_preview_sizes(const toolkit::UiMemory& memory) {
  PreviewSizes sizes;
  if (const auto* main = memory.peek<toolkit::Vec2>(toolkit::Id::of(kMainPreviewSquareSizeKey))) {
    sizes.main_width = main->x;
    sizes.main_height = main->y;
  }
  if (const auto* group = memory.peek<float>(toolkit::Id::of(kGroupPreviewSquareSizeKey))) sizes.group_side = *group;
  return sizes;
}

PreviewOutput build_preview_output(const PreviewInput& input, GeometryBuffers& scratch, BeamGeometryBuilder& beam) {
  PreviewOutput out;
  static const GroupFrames kNoFrames;
  const GroupFrames& frames = input.group_frames ? *input.group_frames : kNoFrames;
  const GroupOpacity* opacity = input.group_opacity.get();

  out.group_previews.reserve(frames.size());
  for (const auto& [id, frame] : frames) {
    if (auto built = build_group(frames, opacity, id, input.group_preview_size, scratch))
      out.group_previews.emplace(id, std::move(*built));
  }

  out.window_previews.reserve(input.window_sizes.size());
  for (const auto& [id, side] : input.window_sizes) {
    if (auto built = build_group(frames, opacity, id, side, scratch)) out.window_previews.emplace(id, std::move(*built));
  }

  if (input.main_preview && !input.main_preview->frame.points().empty()) {
    const MainPreviewRequest& main = *input.main_preview;
    engine::geometry::build_geometry_into(GeometryParams{main.frame.points(), main.width, main.height,
                                                         main.line_width, main.laser_limitations,
                                                         main.velocity_dimming},
                                          scratch);
    out.main_preview = PrebuiltGeometry::take(scratch);
  }

  if (input.beam_view) out.beam = beam.build(*input.beam_view, input.beam_state);
  return out;
}

namespace {

void run_worker(engine::Receiver<PreviewInput> inputs, engine::Sender<PreviewOutput> outputs,
                std::unique_ptr<BeamGeometryBuilder> beam) {
  static const auto& logger = engine::log::get(kPreviewWorkerLogger);
  GeometryBuffers scratch;
  for (;;) {
    auto next = inputs.receive();
    if (!next) return;  // the handle is gone
    PreviewInput input = std::move(*next);
    // Newest input wins: everything already waiting replaces it unbuilt.
    for (auto newer = inputs.try_receive(); newer; newer = inputs.try_receive()) input = std::move(*newer);

    std::optional<PreviewOutput> output;
    try {
      output = build_preview_output(input, scratch, *beam);
    } catch (...) {
      logger.error("preview-worker panicked while building geometry; resetting and continuing");
      beam->reset();
      scratch = GeometryBuffers{};
      continue;
    }
    if (!outputs.send(std::move(*output))) return;  // the GUI dropped the handle
  }
}

}  // namespace

PreviewWorker::PreviewWorker(std::unique_ptr<BeamGeometryBuilder> beam) {
  auto [input_tx, input_rx] = engine::make_channel<PreviewInput>();
  auto [output_tx, output_rx] = engine::make_channel<PreviewOutput>();
  try {
    thread_ = engine::spawn_named(std::string(kPreviewWorkerThread),
                                  [inputs = std::move(input_rx), outputs = std::move(output_tx),
                                   beam = std::move(beam)]() mutable {
                                    run_worker(std::move(inputs), std::move(outputs), std::move(beam));
                                  });
  } catch (const std::system_error& e) {
    throw std::runtime_error(std::string("failed to spawn preview worker thread: ") + e.what());
  }
  input_tx_.emplace(std::move(input_tx));
  output_rx_.emplace(std::move(output_rx));
}

PreviewWorker::~PreviewWorker() {
  input_tx_.reset();
  output_rx_.reset();
  if (thread_.joinable()) thread_.detach();
}

void PreviewWorker::submit(PreviewInput input) {
  if (input_tx_) (void)input_tx_->send(std::move(input));
}

void PreviewWorker::poll() {
  if (!output_rx_) return;
  for (auto output = output_rx_->try_receive(); output; output = output_rx_->try_receive())
    latest_ = std::move(*output);
}

}  // namespace quorvexia::app::ui
