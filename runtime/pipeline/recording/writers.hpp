// What the show thread's recording registry uses of the recorders: the
// records that pass between them (outcomes, raster settings, raster jobs and
// their completions) and the narrow interfaces of the recorders, the pixel
// writers and the recording rasterizer. The file formats, encoders and the
// rasterizer itself live with the video and recording I/O; tests hand in
// fakes that script what they answer.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/vectorizer/simplify.hpp"

namespace quorvexia::engine::clip {
struct Clip;
}  // namespace quorvexia::engine::clip

namespace quorvexia::runtime::recording {

// A finished file: its path and the recorder's format tag.
struct RecordingOutcome {
  std::string path;
  std::uint8_t format = 0;
  friend bool operator==(const RecordingOutcome&, const RecordingOutcome&) = default;
};

using WriterResult = std::expected<RecordingOutcome, std::string>;

// Handed to the rasterizer with every pixel frame of a writer.
struct RasterSettings {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float line_width = 1.0f;
  float afterglow = 0.0f;
  float afterglow_blur = 0.0f;
  float glow = 0.0f;
  std::uint8_t antialiasing = 0;  // off on every recording path
  bool laser_limitations = false;
  bool velocity_dimming = false;
  bool transparent_bg = false;
  bool final = true;  // true on every recording path
  friend bool operator==(const RasterSettings&, const RasterSettings&) = default;
};

struct RasterJob {
  std::uint64_t key = 0;
  std::uint64_t sequence = 0;  // recordings always send 0
  engine::vectorizer::PointFrame frame;
  RasterSettings settings;
};

using RgbaPixels = std::shared_ptr<const std::vector<std::uint8_t>>;

struct RasterRenderError {
  std::string message;
};

struct RasterCompletion {
  std::variant<RgbaPixels, RasterRenderError> result;
  std::uint64_t key = 0;
  bool stale = false;
};

struct RasterNothingReady {};
struct RasterDisconnected {};
using RasterPoll = std::variant<RasterCompletion, RasterNothingReady, RasterDisconnected>;

inline constexpr std::string_view kRasterizerQueueFull = "rasterizer queue full";
inline constexpr std::string_view kRasterizerDisconnected = "rasterizer thread disconnected";

// The recording rasterizer: a bounded job queue and a completion queue,
// both only tried.
class Rasterizer {
 public:
  virtual ~Rasterizer() = default;
  // The refusal text: "rasterizer queue full" or "rasterizer thread disconnected".
  virtual std::expected<void, std::string> try_render_job(RasterJob job) = 0;
  virtual RasterPoll try_recv_completion() = 0;
  virtual void drop_session(std::uint64_t key) = 0;
};

// A running pixel writer (video or PNG): its own thread takes rendered
// pixels and writes them.
class PixelSink {
 public:
  virtual ~PixelSink() = default;
  virtual bool is_capturing() const = 0;
  virtual std::uint64_t clip_id() const = 0;
  virtual const RasterSettings& raster_settings() const = 0;
  virtual void raster_submitted() = 0;
  // True when the writer counts the refusal as a dropped frame.
  virtual bool raster_rejected() = 0;
  virtual std::uint64_t recording_session_id() const = 0;
  virtual void cancel() = 0;
  virtual std::expected<void, std::string> capture(RgbaPixels pixels) = 0;
  virtual bool has_failed() const = 0;
  virtual bool is_finished() const = 0;
  virtual void signal_stop() = 0;
  virtual bool is_ready() const = 0;
  virtual std::uint64_t dropped_frames() const = 0;
  // Joins the ended writer thread.
  virtual WriterResult finalize() = 0;
};

// A point recorder (SVG, ILDA, laser AIFF) as a writer thread drives it.
class PointRecorder {
 public:
  virtual ~PointRecorder() = default;
  virtual std::expected<void, std::string> write(const engine::vectorizer::PointFrame& frame) = 0;
  virtual WriterResult finish() = 0;
};

enum class PointKind : std::uint8_t { Svg, Ilda, Aiff };

// What a point recorder is made with.
struct PointWriterSpec {
  PointKind kind = PointKind::Svg;
  std::uint64_t clip_id = 0;
  std::uint64_t column = 0;
  std::optional<std::string> project_name;  // sanitised
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float line_width = 1.0f;
  bool single_file = false;
  std::uint8_t ilda_format = 0;
  bool include_palette = false;
  std::uint8_t aiff_channels = 0;
  std::uint32_t sample_rate = 0;
  bool scene_markers = false;
};

enum class PixelKind : std::uint8_t { Video, Png };

// What a pixel writer is made with.
struct PixelWriterSpec {
  PixelKind kind = PixelKind::Video;
  std::uint64_t clip_id = 0;
  std::uint64_t column = 0;
  std::optional<std::string> project_name;  // sanitised
  RasterSettings settings;
  std::uint32_t frame_rate = 0;
  std::uint8_t codec = 0;
  bool single_file = false;
  std::uint64_t session = 0;
  // Refusals by the rasterizer or the writer's own queue count as dropped
  // frames instead of cancelling the recording.
  bool count_refusals_as_drops = false;
};

// What the loop analysis of a clip found: beats and seconds one perfect
// loop lasts, when known, and how many warnings it raised.
struct LoopAnalysis {
  std::optional<double> beats;
  std::optional<double> seconds;
  std::size_t warnings = 0;
};

// The recorders' side (recorders.hpp).
class Recorders;

}  // namespace quorvexia::runtime::recording
