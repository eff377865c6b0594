// Per-call cost of the frame operations at their typical sizes: a morph of
// two 20-stroke frames, the camera over 2,000 points, the dotter over 1,000
// points, plus trim, duplicator and colorize for reference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/graph/ops/blend.hpp"
#include "engine/graph/ops/camera.hpp"
#include "engine/graph/ops/colorize.hpp"
#include "engine/graph/ops/dotter.hpp"
#include "engine/graph/ops/duplicator.hpp"
#include "engine/graph/ops/trim.hpp"

namespace {

using namespace quorvexia::engine;
using namespace quorvexia::engine::graph;

// `strokes` shapes of `points` points each: closed rings when `closed`,
// otherwise open wavy lines; `twist` varies the frames apart.
FrameGraph make_frame(std::size_t strokes, std::size_t points, bool closed, float twist) {
  FrameGraph frame;
  for (std::size_t s = 0; s < strokes; ++s) {
    Stroke st;
    const float cx = -0.8f + 1.6f * static_cast<float>(s % 5) / 4.0f;
    const float cy = -0.8f + 1.6f * static_cast<float>(s / 5 % 4) / 3.0f;
    for (std::size_t i = 0; i < points; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(points - 1);
      const float a = 2.0f * std::numbers::pi_v<float> * u + twist * static_cast<float>(s);
      PathPoint p;
      if (closed) {
        p.x = cx + 0.15f * std::cos(a);
        p.y = cy + 0.15f * std::sin(a);
      } else {
        p.x = cx - 0.15f + 0.3f * u;
        p.y = cy + 0.05f * std::sin(3.0f * a);
      }
      p.z = 0.1f * std::sin(a);
      p.r = 255;
      p.g = static_cast<std::uint8_t>(i % 256);
      p.b = 40;
      st.points.push_back(p);
    }
    if (closed) st.points.back() = st.points.front();
    frame.push_back(FrameSegment{std::move(st)});
  }
  return frame;
}

void BM_MorphTwoFrames20Strokes(benchmark::State& state) {
  const bool closed = state.range(0) != 0;
  const FrameGraph a = make_frame(20, 100, closed, 0.0f);
  const FrameGraph b = make_frame(20, 80, closed, 0.7f);
  MorphTrack track;
  const BlendParams params{0.4f, 0.0f, BlendMode::Morph, false};
  for (auto _ : state) {
    FrameGraph out = apply_blend_tracked(a, b, params, track);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MorphTwoFrames20Strokes)->Arg(0)->Arg(1)->ArgName("closed");

void BM_Camera2000Points(benchmark::State& state) {
  const FrameGraph frame = make_frame(20, 100, true, 0.3f);
  std::vector<float> roll(2000);
  for (std::size_t i = 0; i < roll.size(); ++i) roll[i] = 30.0f * std::sin(static_cast<float>(i) * 0.01f);
  CameraParams params;
  params.translate_z.uniform = 1.2f;
  params.pan.uniform = 25.0f;
  params.tilt.uniform = -10.0f;
  if (state.range(0) != 0) params.roll.per_point = roll;
  for (auto _ : state) {
    FrameGraph out = apply_camera_to_frame_per_point(frame, params);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Camera2000Points)->Arg(0)->Arg(1)->ArgName("per_point_roll");

void BM_Dotter1000Points(benchmark::State& state) {
  const FrameGraph frame = make_frame(10, 100, true, 0.0f);
  DotterParams params;
  params.count = 60.0f;
  params.phase = 0.3f;
  params.path_mix = 0.5f;
  params.corner_threshold = 60.0f;
  params.corner_mode = state.range(0) != 0;
  for (auto _ : state) {
    FrameGraph out = apply_dotter(frame, params);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Dotter1000Points)->Arg(0)->Arg(1)->ArgName("corner_mode");

void BM_TrimTailFade2000Points(benchmark::State& state) {
  const FrameGraph frame = make_frame(20, 100, false, 0.0f);
  for (auto _ : state) {
    FrameGraph out = apply_animated_trim_path(frame, 0.2f, 0.8f, 0.5f);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_TrimTailFade2000Points);

void BM_Duplicator8Copies(benchmark::State& state) {
  const FrameGraph frame = make_frame(2, 250, true, 0.0f);
  for (auto _ : state) {
    FrameGraph out = apply_duplicator(frame, clip::MirrorMode::Horizontal, 8.0f, 360.0f, 0.9f, 0.01f, 0.0f);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Duplicator8Copies);

void BM_Colorize2000Points(benchmark::State& state) {
  const FrameGraph frame = make_frame(20, 100, false, 0.0f);
  const ColorArg color{ColorArg::Uniform{RgbF{0.2f, 0.6f, 1.0f}, 2000}};
  for (auto _ : state) {
    FrameGraph out = apply_colorize(frame, color, true, false, 0.3f, 0.8f);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_Colorize2000Points);

}  // namespace
