// The recorders as the show thread's recording registry reaches them: the
// recordings folder, point recorders made on writer threads, pixel writers
// with threads of their own, the recording rasterizer, the still encoders,
// telemetry of failed writers and the loop analysis of a clip.
#pragma once

#include <filesystem>

#include "runtime/pipeline/recording/writers.hpp"

namespace quorvexia::runtime::recording {

// The recorders' side: point recorders (made on the writer thread), pixel
// writers (with their own threads) and the still encoders.
class Recorders {
 public:
  virtual ~Recorders() = default;
  virtual std::filesystem::path recordings_dir() const = 0;
  virtual std::expected<std::unique_ptr<PointRecorder>, std::string> make_point_recorder(
      const PointWriterSpec& spec) = 0;
  // The thread-spawn failure as text.
  virtual std::expected<std::unique_ptr<PixelSink>, std::string> start_pixel_writer(PixelWriterSpec spec) = 0;
  virtual std::unique_ptr<Rasterizer> make_rasterizer() = 0;
  // Both write to a file the caller created; on the writer thread.
  virtual WriterResult write_svg_still(const std::filesystem::path& path,
                                       const engine::vectorizer::PointFrame& frame, std::uint32_t width,
                                       std::uint32_t height, float line_width) = 0;
  virtual WriterResult write_png_still(const std::filesystem::path& path, const RgbaPixels& pixels,
                                       std::uint32_t width, std::uint32_t height) = 0;
  // Telemetry of writers that failed to start or finish.
  virtual void capture_error(std::string_view kind, std::string_view message) = 0;
  virtual LoopAnalysis analyze_clip(const engine::clip::Clip& clip,
                                    const std::unordered_map<std::uint64_t, double>& file_durations,
                                    float speed) = 0;
};

}  // namespace quorvexia::runtime::recording
