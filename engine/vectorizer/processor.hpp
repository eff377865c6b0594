// The vectorizer's per-frame entry point: one picture (a bitmap or a video
// frame) traced into a path frame, with the working state a stream keeps
// from frame to frame and the durations of the seven stages.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/vectorizer/curve_fit.hpp"
#include "engine/vectorizer/marching_squares.hpp"
#include "engine/vectorizer/simplify.hpp"
#include "engine/vectorizer/temporal.hpp"
#include "engine/vectorizer/types.hpp"

namespace quorvexia::engine::vectorizer {

// A picture as it reaches the vectorizer; the pixels are shared, never copied.
struct Picture {
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelFormat format = PixelFormat::Rgba;
};

struct StageTimings {
  std::chrono::nanoseconds gray{0};
  std::chrono::nanoseconds tone{0};
  std::chrono::nanoseconds denoise{0};
  std::chrono::nanoseconds contours{0};
  std::chrono::nanoseconds simplify_smooth{0};
  std::chrono::nanoseconds order{0};
  std::chrono::nanoseconds total{0};
};

// Largest picture side the tracer's 14-bit edge keys can tell apart.
inline constexpr std::uint32_t kMaxTraceSide = 16384;

struct ProcessorState {
  // Key of the last frame; any change clears the temporal memory.
  std::optional<std::uint64_t> last_target_points;
  std::optional<VectorizationParams> last_params;
  std::uint32_t last_width = 0;
  std::uint32_t last_height = 0;
  PixelFormat last_format = PixelFormat::Rgba;

  std::vector<std::uint8_t> gray;
  std::vector<std::uint8_t> tone;
  std::vector<std::uint8_t> blur;

  MarchingSquaresScratch tracer;
  std::vector<Contour> contours;
  SimplifyScratch simplifier;
  std::vector<Point> smoother;
  CurveFitScratch curve_fit;
  std::vector<std::vector<Point>> pool;
  std::vector<OrderedPath> paths;
  TemporalMemory temporal;

  StageTimings timings;
  bool warned_oversized = false;
};

// Never fails: an unusable picture yields fewer or no strokes. Pictures over
// 16384 pixels a side are dropped (warned once per state).
PathFrame process_frame_to_path_frame(const Picture& picture, const VectorizationParams& params,
                                      std::uint64_t target_points, ProcessorState& state);

// Stretches lo..hi to 0..255 and bends it by 1 / gamma through a table.
void tone_map_into(std::span<const std::uint8_t> gray, std::span<std::uint8_t> tone, std::uint8_t lo,
                   std::uint8_t hi, float gamma);

// Grey levels of the picture's covered pixels; returns (darkest, brightest)
// written, (255, 0) when none.
std::pair<std::uint8_t, std::uint8_t> convert_to_gray(std::span<const std::uint8_t> pixels,
                                                      PixelFormat format, std::span<std::uint8_t> gray);

// One (1, 2, 1) / 4 pass along rows then columns, edges repeated.
void blur_pass(std::span<std::uint8_t> image, std::uint32_t width, std::uint32_t height,
               std::vector<std::uint8_t>& scratch);

// The traced image to strokes (tracing, shaping, ordering, colour,
// stabilisation); fills the contours, simplify+smooth and order timings.
PathFrame process_contour_mode_to_path_frame(std::span<const std::uint8_t> image, const Picture& picture,
                                             const VectorizationParams& params, std::uint64_t target_points,
                                             ProcessorState& state, StageTimings& timings);

// A contour's share of the frame's points: length ÷ total × target,
// truncated and at least 2; the whole target when the total is 0.
std::size_t contour_point_budget(std::size_t length, std::size_t total, std::uint64_t target_points);

// Resamples a fitted path of m points to `budget` points evenly by arc length.
void resample_path_into(std::span<const Point> points, bool closed, std::size_t budget,
                        std::vector<Point>& out);

// The colour of the source picture beside each point, then `passes` rounds of
// colour smoothing along each path.
void sample_path_colors(std::vector<OrderedPath>& paths, std::span<const std::uint8_t> image,
                        const Picture& picture, float sx, float sy);
void smooth_path_colors(std::vector<Point>& path, bool closed, std::uint8_t passes);

}  // namespace quorvexia::engine::vectorizer
