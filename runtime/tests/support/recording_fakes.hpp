// Fakes of the recorders: point recorders that can be held mid-write, pixel
// writers whose state the test sets, a rasterizer with a scripted queue and
// still encoders that write small files into a temporary recordings folder.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/pipeline/recording/recorders.hpp"

namespace quorvexia::runtime::testing {

namespace rec = ::quorvexia::runtime::recording;

struct RecorderGate {
  std::atomic<bool> hold{false};  // writes wait while set
  std::atomic<bool> fail_start{false};
  std::atomic<int> written{0};
};

struct HeldRecorder final : rec::PointRecorder {
  explicit HeldRecorder(std::shared_ptr<RecorderGate> gate, std::string path)
      : gate(std::move(gate)), path(std::move(path)) {}
  std::expected<void, std::string> write(const engine::vectorizer::PointFrame&) override {
    while (gate->hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++gate->written;
    return {};
  }
  rec::WriterResult finish() override { return rec::RecordingOutcome{path, 3}; }
  std::shared_ptr<RecorderGate> gate;
  std::string path;
};

// What a pixel writer was given and told. The recorders keep it, so a test
// reads it after finalisation has destroyed the writer.
struct PixelSinkRecord {
  rec::PixelWriterSpec spec;
  bool cancelled = false;
  bool stopped = false;
  int submitted = 0;
  int captured = 0;
  std::uint64_t dropped = 0;
};

struct FakePixelSink final : rec::PixelSink {
  explicit FakePixelSink(std::shared_ptr<PixelSinkRecord> seen) : seen(std::move(seen)) {}
  bool is_capturing() const override { return !seen->cancelled && !seen->stopped; }
  std::uint64_t clip_id() const override { return seen->spec.clip_id; }
  const rec::RasterSettings& raster_settings() const override { return seen->spec.settings; }
  void raster_submitted() override { ++seen->submitted; }
  bool raster_rejected() override {
    if (seen->spec.count_refusals_as_drops) ++seen->dropped;
    return seen->spec.count_refusals_as_drops;
  }
  std::uint64_t recording_session_id() const override { return seen->spec.session; }
  void cancel() override { seen->cancelled = true; }
  std::expected<void, std::string> capture(rec::RgbaPixels) override {
    ++seen->captured;
    return {};
  }
  bool has_failed() const override { return seen->cancelled; }
  bool is_finished() const override { return seen->stopped; }
  void signal_stop() override { seen->stopped = true; }
  bool is_ready() const override { return true; }
  std::uint64_t dropped_frames() const override { return seen->dropped; }
  rec::WriterResult finalize() override { return rec::RecordingOutcome{"video.mp4", 1}; }

  std::shared_ptr<PixelSinkRecord> seen;
};

struct RasterScript {
  bool queue_full = false;
  bool disconnected = false;
  std::vector<rec::RasterJob> jobs;
  std::deque<rec::RasterPoll> completions;
  std::vector<std::uint64_t> dropped_sessions;
};

struct FakeRasterizer final : rec::Rasterizer {
  explicit FakeRasterizer(std::shared_ptr<RasterScript> script) : script(std::move(script)) {}
  std::expected<void, std::string> try_render_job(rec::RasterJob job) override {
    if (script->disconnected) return std::unexpected(std::string(rec::kRasterizerDisconnected));
    if (script->queue_full) return std::unexpected(std::string(rec::kRasterizerQueueFull));
    script->jobs.push_back(std::move(job));
    return {};
  }
  rec::RasterPoll try_recv_completion() override {
    if (script->completions.empty()) return rec::RasterNothingReady{};
    auto next = std::move(script->completions.front());
    script->completions.pop_front();
    return next;
  }
  void drop_session(std::uint64_t key) override { script->dropped_sessions.push_back(key); }
  std::shared_ptr<RasterScript> script;
};

struct FakeRecorders final : rec::Recorders {
  FakeRecorders() {
    dir = std::filesystem::temp_directory_path() /
          ("qv-rec-" + std::to_string(::getpid()) + "-" + std::to_string(next_dir_id()));
  }
  ~FakeRecorders() override {
    std::error_code ec;
    std::filesystem::remove_all(root(), ec);
  }
  static int next_dir_id() {
    static std::atomic<int> n{0};
    return ++n;
  }
  std::filesystem::path root() const { return dir; }
  std::filesystem::path recordings_dir() const override { return dir / "data" / "recordings"; }
  std::expected<std::unique_ptr<rec::PointRecorder>, std::string> make_point_recorder(
      const rec::PointWriterSpec& spec) override {
    {
      std::lock_guard lock(mutex);
      point_specs.push_back(spec);
    }
    if (gate->fail_start) return std::unexpected(std::string("disk full"));
    return std::make_unique<HeldRecorder>(gate, "clip" + std::to_string(spec.clip_id) + ".svg");
  }
  std::expected<std::unique_ptr<rec::PixelSink>, std::string> start_pixel_writer(
      rec::PixelWriterSpec spec) override {
    auto seen = std::make_shared<PixelSinkRecord>(PixelSinkRecord{.spec = std::move(spec)});
    pixel_sinks.push_back(seen);
    return std::make_unique<FakePixelSink>(std::move(seen));
  }
  std::unique_ptr<rec::Rasterizer> make_rasterizer() override {
    ++rasterizers;
    return std::make_unique<FakeRasterizer>(raster);
  }
  rec::WriterResult write_svg_still(const std::filesystem::path& path, const engine::vectorizer::PointFrame&,
                                    std::uint32_t, std::uint32_t, float) override {
    std::ofstream(path) << "<svg/>";
    return rec::RecordingOutcome{path.string(), 4};
  }
  rec::WriterResult write_png_still(const std::filesystem::path& path, const rec::RgbaPixels&, std::uint32_t,
                                    std::uint32_t) override {
    std::ofstream(path) << "png";
    return rec::RecordingOutcome{path.string(), 5};
  }
  void capture_error(std::string_view kind, std::string_view message) override {
    std::lock_guard lock(mutex);
    telemetry.push_back(std::string(kind) + " " + std::string(message));
  }
  rec::LoopAnalysis analyze_clip(const engine::clip::Clip&, const std::unordered_map<std::uint64_t, double>&,
                                 float) override {
    return analysis;
  }

  std::filesystem::path dir;
  std::shared_ptr<RecorderGate> gate = std::make_shared<RecorderGate>();
  std::shared_ptr<RasterScript> raster = std::make_shared<RasterScript>();
  std::mutex mutex;
  std::vector<rec::PointWriterSpec> point_specs;
  std::vector<std::shared_ptr<const PixelSinkRecord>> pixel_sinks;
  std::vector<std::string> telemetry;
  rec::LoopAnalysis analysis;
  int rasterizers = 0;
};

}  // namespace quorvexia::runtime::testing
