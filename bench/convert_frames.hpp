// The frames of the conversion benchmark, shared with the test that pins
// the points converted from them: ten glyph-like shapes, one 500-point loop,
// 200 short strokes, the ILDA test pattern and ten dots.
#pragma once

#include <cmath>
#include <numbers>
#include <random>

#include "engine/frame/frame.hpp"
#include "engine/test_pattern/test_pattern.hpp"

namespace quorvexia::bench::convert_frames {

using namespace quorvexia::engine;

inline PathPoint colored(float x, float y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return PathPoint{x, y, 0.0f, r, g, b};
}

inline Stroke ring(float cx, float cy, float rx, float ry, int n, std::uint8_t r, std::uint8_t g,
                   std::uint8_t b) {
  Stroke s;
  for (int i = 0; i <= n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    s.points.push_back(colored(cx + rx * static_cast<float>(std::cos(a)),
                               cy + ry * static_cast<float>(std::sin(a)), r, g, b));
  }
  s.points.back() = s.points.front();
  return s;
}

// Ten glyph-like shapes in a row: an outer outline with a counter or a stem each.
inline FrameGraph glyphs() {
  FrameGraph f;
  for (int i = 0; i < 10; ++i) {
    const float cx = -0.9f + 0.2f * static_cast<float>(i);
    f.push_back(FrameSegment{ring(cx, 0.0f, 0.07f, 0.12f, 40, 255, 255, 255)});
    if (i % 2 == 0) {
      f.push_back(FrameSegment{ring(cx, 0.0f, 0.03f, 0.06f, 24, 255, 255, 255)});
    } else {
      Stroke stem;
      for (int k = 0; k <= 12; ++k)
        stem.points.push_back(colored(cx + 0.05f, -0.12f + 0.02f * static_cast<float>(k), 255, 255, 255));
      f.push_back(FrameSegment{std::move(stem)});
    }
  }
  return f;
}

inline FrameGraph loop500() { return {FrameSegment{ring(0, 0, 0.6f, 0.5f, 500, 0, 255, 128)}}; }

inline FrameGraph short_strokes() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-0.9f, 0.9f);
  std::uniform_real_distribution<float> step(-0.02f, 0.02f);
  FrameGraph f;
  for (int i = 0; i < 200; ++i) {
    Stroke s;
    float x = pos(rng), y = pos(rng);
    for (int k = 0; k < 5; ++k) {
      s.points.push_back(colored(x, y, 255, 64, 0));
      x += step(rng);
      y += step(rng);
    }
    f.push_back(FrameSegment{std::move(s)});
  }
  return f;
}

inline FrameGraph ilda_frame() { return test_pattern::frame_graph(test_pattern::TestPattern::IldaTest); }

inline FrameGraph dots() {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> pos(-0.9f, 0.9f);
  FrameGraph f;
  for (int i = 0; i < 10; ++i)
    f.push_back(FrameSegment{FrameSegment::Point{pos(rng), pos(rng), 255, 255, 255}});
  return f;
}

inline const FrameGraph& corpus(int which) {
  static const FrameGraph frames[] = {glyphs(), loop500(), short_strokes(), ilda_frame(), dots()};
  return frames[which];
}

inline constexpr const char* kCorpusNames[] = {"glyphs10", "loop500", "strokes200", "ilda1191", "dots10"};

}  // namespace quorvexia::bench::convert_frames
