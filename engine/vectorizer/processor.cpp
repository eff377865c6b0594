// The image side of tracing a frame: change detection, grey conversion,
// contrast stretch with gamma, noise reduction and stage timing.
#include "engine/vectorizer/processor.hpp"

#include <algorithm>
#include <cmath>

#include "engine/util/log.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::vectorizer {

namespace {

using ProcessorClock = std::chrono::steady_clock;

const log::Logger& processor_log() {
  static const log::Logger& logger = log::get("quorvexia_engine::vectorizer::processor");
  return logger;
}

}  // namespace

std::pair<std::uint8_t, std::uint8_t> convert_to_gray(std::span<const std::uint8_t> pixels,
                                                      PixelFormat format, std::span<std::uint8_t> gray) {
  std::uint8_t lo = 255;
  std::uint8_t hi = 0;
  const std::size_t n = gray.size();
  const auto note = [&](std::uint8_t v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  if (format == PixelFormat::Rgba || format == PixelFormat::Bgra) {
    const std::size_t count = std::min(n, pixels.size() / 4);
    const std::size_t ri = format == PixelFormat::Rgba ? 0 : 2;
    const std::size_t bi = 2 - ri;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = pixels.data() + i * 4;
      const float v = 0.299f * static_cast<float>(p[ri]) + 0.587f * static_cast<float>(p[1]) +
                      0.114f * static_cast<float>(p[bi]);
      const std::uint8_t g = truncated_channel(v);
      gray[i] = g;
      note(g);
    }
  } else {
    const std::size_t pairs = std::min(n / 2, pixels.size() / 4);
    for (std::size_t i = 0; i < pairs; ++i) {
      gray[2 * i] = pixels[4 * i + 1];
      gray[2 * i + 1] = pixels[4 * i + 3];
      note(gray[2 * i]);
      note(gray[2 * i + 1]);
    }
  }
  return {lo, hi};
}

void tone_map_into(std::span<const std::uint8_t> gray, std::span<std::uint8_t> tone, std::uint8_t lo,
                   std::uint8_t hi, float gamma) {
  const std::size_t n = std::min(gray.size(), tone.size());
  if (lo == hi) {
    std::copy_n(gray.begin(), n, tone.begin());
    return;
  }
  std::array<std::uint8_t, 256> table{};
  const float inv_range = 1.0f / (static_cast<float>(hi) - static_cast<float>(lo));
  const float exponent = 1.0f / gamma;
  for (int v = lo; v <= hi; ++v) {
    const float x = static_cast<float>(v - lo) * inv_range;
    // A NaN gamma makes the power NaN: that level maps to 0.
    table[static_cast<std::size_t>(v)] = truncated_channel(std::pow(x, exponent) * 255.0f);
  }
  for (int v = hi + 1; v < 256; ++v) {
    table[static_cast<std::size_t>(v)] = 255;
  }
  for (std::size_t i = 0; i < n; ++i) {
    tone[i] = table[gray[i]];
  }
}

void blur_pass(std::span<std::uint8_t> image, std::uint32_t width, std::uint32_t height,
               std::vector<std::uint8_t>& scratch) {
  const std::size_t w = width;
  const std::size_t h = height;
  scratch.resize(w * h);
  const auto mix = [](unsigned l, unsigned c, unsigned r) {
    return static_cast<std::uint8_t>((l + 2 * c + r + 2) / 4);
  };
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* in = image.data() + y * w;
    std::uint8_t* out = scratch.data() + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      out[x] = mix(in[x == 0 ? 0 : x - 1], in[x], in[x + 1 == w ? x : x + 1]);
    }
  }
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* up = scratch.data() + (y == 0 ? 0 : y - 1) * w;
    const std::uint8_t* mid = scratch.data() + y * w;
    const std::uint8_t* down = scratch.data() + (y + 1 == h ? y : y + 1) * w;
    std::uint8_t* out = image.data() + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      out[x] = mix(up[x], mid[x], down[x]);
    }
  }
}

PathFrame process_frame_to_path_frame(const Picture& picture, const VectorizationParams& params,
                                      std::uint64_t target_points, ProcessorState& state) {
  const std::uint32_t width = picture.width;
  const std::uint32_t height = picture.height;
  if (width > kMaxTraceSide || height > kMaxTraceSide) {
    if (!state.warned_oversized) {
      state.warned_oversized = true;
      processor_log().warn(
          "vectorizer: dropped a {}x{} frame; pictures larger than {} pixels a side are not traced", width,
          height, kMaxTraceSide);
    }
    state.temporal.clear();
    return {};
  }
  const std::size_t n = static_cast<std::size_t>(width) * height;
  if (width != state.last_width || height != state.last_height || state.gray.size() != n) {
    state.gray.resize(n);
    state.last_width = width;
    state.last_height = height;
    state.temporal.clear();
  }
  const bool same_key = state.last_params.has_value() && *state.last_params == params &&
                        state.last_target_points.has_value() && *state.last_target_points == target_points &&
                        state.last_format == picture.format;
  if (!same_key) {
    state.temporal.clear();
    state.last_params = params;
    state.last_target_points = target_points;
    state.last_format = picture.format;
  }

  const auto start = ProcessorClock::now();
  StageTimings timings;

  auto t0 = ProcessorClock::now();
  const std::span<const std::uint8_t> pixels =
      picture.pixels ? std::span<const std::uint8_t>(*picture.pixels) : std::span<const std::uint8_t>();
  const auto [lo, hi] = convert_to_gray(pixels, picture.format, state.gray);
  timings.gray = ProcessorClock::now() - t0;

  std::span<std::uint8_t> image = state.gray;
  if (params.gamma.has_value()) {
    t0 = ProcessorClock::now();
    state.tone.resize(state.gray.size());
    tone_map_into(state.gray, state.tone, lo, hi, *params.gamma);
    image = state.tone;
    timings.tone = ProcessorClock::now() - t0;
  }

  if (width >= 64 && height >= 64 && params.denoise != 0) {
    t0 = ProcessorClock::now();
    if (image.size() >= n) {
      const int passes = std::min<int>(params.denoise, 2);
      for (int p = 0; p < passes; ++p) {
        blur_pass(image, width, height, state.blur);
      }
    }
    timings.denoise = ProcessorClock::now() - t0;
  }

  PathFrame strokes =
      process_contour_mode_to_path_frame(image, picture, params, target_points, state, timings);
  timings.total = ProcessorClock::now() - start;
  state.timings = timings;
  return strokes;
}

}  // namespace quorvexia::engine::vectorizer
