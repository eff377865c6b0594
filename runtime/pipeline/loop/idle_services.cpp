// Idle stand-ins for the output, recording and clip services.
#include "runtime/pipeline/loop/idle_services.hpp"

#include "runtime/pipeline/recording/recorders.hpp"

namespace quorvexia::runtime {

namespace {

class IdleBroker final : public output::LiveRasterBroker {
 public:
  void invalidate_all() override { ++generation_; }
  std::uint64_t generation() const override { return generation_; }
  void poll() override {}
  void acquire(const output::LiveRasterKey&) override {}
  void release(const output::LiveRasterKey&) override {}
  void reset_session(const output::LiveRasterKey&) override {}
  std::optional<std::uint64_t> session_sequence(const output::LiveRasterKey&) const override {
    return std::nullopt;
  }
  std::expected<void, std::string> submit(const output::LiveRasterKey&,
                                          engine::vectorizer::PointFrame) override {
    return {};
  }
  void handle_disconnect() override {}
  bool take_needs_black(const output::LiveRasterKey&) override { return false; }
  std::optional<output::LivePixels> take_completed(const output::LiveRasterKey&) override {
    return std::nullopt;
  }

 private:
  std::uint64_t generation_ = 0;
};

class IdleNdi final : public output::NdiSenders {
 public:
  void update_laser(std::uint32_t, std::string_view, bool, std::uint32_t, std::uint32_t,
                    std::uint32_t) override {}
  void cleanup(std::span<const std::uint32_t>) override {}
  output::PixelMailbox* mailbox(std::uint32_t) override { return nullptr; }
  void remove(std::uint32_t) override {}
};

class IdlePonk final : public output::PonkSenders {
 public:
  void update_laser(std::uint32_t, std::string_view, bool) override {}
  void send_frame(std::uint32_t, engine::PathFrame) override {}
  void cleanup(std::span<const std::uint32_t>) override {}
};

constexpr std::string_view kNoRecorder = "no recorder is available";

class IdleRecorders final : public recording::Recorders {
 public:
  std::filesystem::path recordings_dir() const override { return std::filesystem::path(".") / "recordings"; }
  std::expected<std::unique_ptr<recording::PointRecorder>, std::string> make_point_recorder(
      const recording::PointWriterSpec&) override {
    return std::unexpected(std::string(kNoRecorder));
  }
  std::expected<std::unique_ptr<recording::PixelSink>, std::string> start_pixel_writer(
      recording::PixelWriterSpec) override {
    return std::unexpected(std::string(kNoRecorder));
  }
  std::unique_ptr<recording::Rasterizer> make_rasterizer() override;
  recording::WriterResult write_svg_still(const std::filesystem::path&, const engine::vectorizer::PointFrame&,
                                          std::uint32_t, std::uint32_t, float) override {
    return std::unexpected(std::string(kNoRecorder));
  }
  recording::WriterResult write_png_still(const std::filesystem::path&, const recording::RgbaPixels&,
                                          std::uint32_t, std::uint32_t) override {
    return std::unexpected(std::string(kNoRecorder));
  }
  void capture_error(std::string_view, std::string_view) override {}
  recording::LoopAnalysis analyze_clip(const engine::clip::Clip&,
                                       const std::unordered_map<std::uint64_t, double>&, float) override {
    return {};
  }
};

class DisconnectedRasterizer final : public recording::Rasterizer {
 public:
  std::expected<void, std::string> try_render_job(recording::RasterJob) override {
    return std::unexpected(std::string(recording::kRasterizerDisconnected));
  }
  recording::RasterPoll try_recv_completion() override { return recording::RasterDisconnected{}; }
  void drop_session(std::uint64_t) override {}
};

std::unique_ptr<recording::Rasterizer> IdleRecorders::make_rasterizer() {
  return std::make_unique<DisconnectedRasterizer>();
}

class IdleClip final : public ClipRuntime {};

class IdleTick final : public ShowTick {
 public:
  void tick_at(Pipeline&, ::quorvexia::dac::Instant) override {}
};

class IdleClips final : public ClipRuntimes {
 public:
  std::unique_ptr<ClipRuntime> new_background(const engine::clip::Clip&) override {
    return std::make_unique<IdleClip>();
  }
};

}  // namespace

std::unique_ptr<output::LiveRasterBroker> make_idle_raster_broker() { return std::make_unique<IdleBroker>(); }
std::unique_ptr<output::NdiSenders> make_idle_ndi_senders() { return std::make_unique<IdleNdi>(); }
std::unique_ptr<output::PonkSenders> make_idle_ponk_senders() { return std::make_unique<IdlePonk>(); }
std::shared_ptr<recording::Recorders> make_idle_recorders() { return std::make_shared<IdleRecorders>(); }
std::shared_ptr<ClipRuntimes> make_idle_clip_runtimes() { return std::make_shared<IdleClips>(); }
std::unique_ptr<ShowTick> make_idle_tick() { return std::make_unique<IdleTick>(); }

}  // namespace quorvexia::runtime
