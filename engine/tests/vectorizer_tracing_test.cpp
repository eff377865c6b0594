#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/vectorizer/marching_squares.hpp"
#include "engine/vectorizer/processor.hpp"
#include "engine/vectorizer/simplify.hpp"
#include "engine/vectorizer/temporal.hpp"

namespace vectorizer_tracing_test {

using namespace quorvexia::engine;
using namespace quorvexia::engine::vectorizer;

std::vector<Contour> trace(const std::vector<std::uint8_t>& img, std::uint32_t w, std::uint32_t h,
                           std::uint8_t threshold) {
  MarchingSquaresScratch scratch;
  std::vector<Contour> out;
  extract_contours_into(img, w, h, threshold, scratch, out);
  return out;
}

TEST(VectorizerContours, SinglePixelGivesClosedDiamond) {
  std::vector<std::uint8_t> img(100, 0);
  img[5 * 10 + 5] = 255;
  const auto contours = trace(img, 10, 10, 128);
  ASSERT_EQ(contours.size(), 1u);
  const Contour& c = contours[0];
  EXPECT_TRUE(c.closed);
  ASSERT_EQ(c.points.size(), 5u);
  EXPECT_EQ(c.points.front(), c.points.back());
  const float t = 128.0f / 255.0f;
  const std::vector<std::pair<float, float>> expected_px = {
      {5, 5 - 1 + t}, {5 + 1 - t, 5}, {5, 5 + 1 - t}, {5 - 1 + t, 5}};
  for (const auto& [ex, ey] : expected_px) {
    bool found = false;
    for (const Point& p : c.points) {
      found = found || (std::fabs((p.x + 1) * 5 - ex) < 1e-4f && std::fabs((p.y + 1) * 5 - ey) < 1e-4f);
    }
    EXPECT_TRUE(found) << ex << "," << ey;
  }
}

TEST(VectorizerContours, EdgeCasesOfTheTracer) {
  // Saddle: two bright pixels touching at a corner stay two outlines.
  std::vector<std::uint8_t> saddle(64, 0);
  saddle[3 * 8 + 3] = 255;
  saddle[4 * 8 + 4] = 255;
  EXPECT_EQ(trace(saddle, 8, 8, 128).size(), 2u);
  // Left half bright: one open vertical line from the top row to the bottom.
  std::vector<std::uint8_t> half(40 * 40, 0);
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 20; ++c) {
      half[r * 40 + c] = 255;
    }
  }
  const auto line = trace(half, 40, 40, 128);
  ASSERT_EQ(line.size(), 1u);
  EXPECT_FALSE(line[0].closed);
  EXPECT_FLOAT_EQ(std::min(line[0].points.front().y, line[0].points.back().y), -1.0f);
  // Threshold 0, a single row, a uniform picture: nothing.
  EXPECT_TRUE(trace(half, 40, 40, 0).empty());
  EXPECT_TRUE(trace(std::vector<std::uint8_t>(10, 255), 10, 1, 128).empty());
  EXPECT_TRUE(trace(std::vector<std::uint8_t>(100, 90), 10, 10, 50).empty());
}

TEST(VectorizerImage, GreyConversionAndToneMap) {
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::vector<std::uint8_t> gray(4);
  convert_to_gray(rgba, PixelFormat::Rgba, gray);
  EXPECT_EQ(gray, (std::vector<std::uint8_t>{76, 149, 29, 255}));
  const std::vector<std::uint8_t> uyvy = {128, 16, 128, 235};
  std::vector<std::uint8_t> g2(2);
  convert_to_gray(uyvy, PixelFormat::Uyvy, g2);
  EXPECT_EQ(g2, (std::vector<std::uint8_t>{16, 235}));

  const std::vector<std::uint8_t> levels = {100, 40, 200};
  std::vector<std::uint8_t> tone(3);
  tone_map_into(levels, tone, 50, 150, 1.0f);
  EXPECT_EQ(tone, (std::vector<std::uint8_t>{127, 0, 255}));
  tone_map_into(levels, tone, 77, 77, 2.0f);
  EXPECT_EQ(tone, levels);
  // A NaN gamma bends every level but the top (1 to any power is 1) into a
  // NaN: those map to black, above the range stays white.
  const std::vector<std::uint8_t> spread = {50, 100, 149, 150, 200};
  std::vector<std::uint8_t> bent(5);
  tone_map_into(spread, bent, 50, 150, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(bent, (std::vector<std::uint8_t>{0, 0, 0, 255, 255}));
}

TEST(VectorizerShaping, SmoothingOrderingAndColours) {
  std::vector<Point> path = {Point::at(0, 0), Point::at(1, 1), Point::at(2, 0)};
  path[1].has_color = 1;
  std::vector<Point> scratch;
  smooth_path_inplace(path, 1, false, scratch);
  EXPECT_EQ(path[1], Point::at(1, 0.5f));
  EXPECT_EQ(path[0], Point::at(0, 0));

  std::vector<Point> coloured = {Point::at(0, 0), Point::at(0.1f, 0), Point::at(0.2f, 0)};
  const std::uint8_t rgb[3][3] = {{255, 0, 0}, {0, 0, 0}, {0, 0, 255}};
  for (int i = 0; i < 3; ++i) {
    coloured[i].has_color = 1;
    coloured[i].r = rgb[i][0];
    coloured[i].g = rgb[i][1];
    coloured[i].b = rgb[i][2];
  }
  smooth_path_colors(coloured, false, 1);
  EXPECT_EQ(std::vector<int>({coloured[1].r, coloured[1].g, coloured[1].b}), std::vector<int>({85, 0, 85}));
  EXPECT_EQ(coloured[0].r, 255);
  EXPECT_EQ(coloured[2].b, 255);

  // The path whose last point is nearest comes first, reversed.
  std::vector<OrderedPath> paths = {{{Point::at(-1, -1), Point::at(-0.9f, -1)}, false},
                                    {{Point::at(0, 0), Point::at(0.45f, 0.5f)}, false},
                                    {{Point::at(-0.5f, -0.5f), Point::at(-0.6f, -0.6f)}, false}};
  Point cursor = Point::at(0.5f, 0.5f);
  order_paths_nearest_neighbor(paths, cursor);
  EXPECT_EQ(paths[0].points.front(), Point::at(0.45f, 0.5f));
  EXPECT_EQ(cursor, paths.back().points.back());

  // Resampling a closed square of length 8 to 4 points: arc lengths 0, 2, 4, 6.
  const std::vector<Point> square = {Point::at(0, 0), Point::at(2, 0), Point::at(2, 2), Point::at(0, 2)};
  std::vector<Point> out;
  resample_path_into(square, true, 4, out);
  EXPECT_EQ(out, square);
}

TEST(VectorizerShaping, PointBudgetFollowsContourLength) {
  EXPECT_EQ(contour_point_budget(300, 400, 400), 300u);
  EXPECT_EQ(contour_point_budget(100, 400, 400), 100u);
  EXPECT_EQ(contour_point_budget(300, 400, 4), 3u);
  EXPECT_EQ(contour_point_budget(100, 400, 4), 2u);
  EXPECT_EQ(contour_point_budget(300, 400, 0), 2u);
  EXPECT_EQ(contour_point_budget(100, 0, 77), 77u);
}

TEST(VectorizerShaping, RdpAndCountSimplification) {
  std::vector<Point> line;
  for (int i = 0; i < 100; ++i) {
    line.push_back(Point::at(static_cast<float>(i) * 0.01f, 0));
  }
  SimplifyScratch scratch;
  std::vector<Point> out;
  rdp_simplify_into(line, scratch, out, 0.01f);
  EXPECT_EQ(out.size(), 2u);
  // Beyond the chord's end, the distance to the segment counts.
  const std::vector<Point> beyond = {Point::at(0, 0), Point::at(2, 0), Point::at(1, 0)};
  rdp_simplify_into(beyond, scratch, out, 0.5f);
  EXPECT_EQ(out.size(), 3u);
  std::vector<Point> arc;
  for (int i = 0; i < 50; ++i) {
    arc.push_back(Point::at(i * 0.02f, 0.05f * std::sin(i * 0.06f)));
  }
  simplify_to_count_into(arc, 2, scratch, out);
  EXPECT_EQ(out, (std::vector<Point>{arc.front(), arc.back()}));
  simplify_to_count_into(arc, 60, scratch, out);
  EXPECT_EQ(out, arc);
}

// A picture of two bright rectangles traced whole.
Picture rectangles(std::uint32_t w, std::uint32_t h) {
  auto px = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(w) * h * 4, 0);
  for (std::uint32_t r = h / 4; r < 3 * h / 4; ++r) {
    for (std::uint32_t c = w / 8; c < 3 * w / 8; ++c) {
      std::uint8_t* p = px->data() + (static_cast<std::size_t>(r) * w + c) * 4;
      p[0] = 255;
    }
    for (std::uint32_t c = 5 * w / 8; c < 7 * w / 8; ++c) {
      std::uint8_t* p = px->data() + (static_cast<std::size_t>(r) * w + c) * 4;
      p[0] = p[1] = p[2] = 255;
    }
  }
  return Picture{px, w, h, PixelFormat::Rgba};
}

TEST(VectorizerFrame, ContainScalesTheShortSideAndColoursComeFromThePicture) {
  const Picture pic = rectangles(200, 100);
  VectorizationParams params;
  params.denoise = 0;
  ProcessorState state;
  const PathFrame strokes = process_frame_to_path_frame(pic, params, 400, state);
  ASSERT_EQ(strokes.size(), 2u);
  float lo = 1, hi = -1;
  bool red = false, white = false;
  for (const Stroke& s : strokes) {
    for (const PathPoint& p : s.points) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
      red = red || (p.r == 255 && p.g == 0);
      white = white || (p.r == 255 && p.g == 255 && p.b == 255);
    }
  }
  EXPECT_GE(lo, -0.5f);
  EXPECT_LE(hi, 0.5f);
  EXPECT_LT(lo, -0.2f);
  EXPECT_TRUE(red);
  EXPECT_TRUE(white);
  EXPECT_FALSE(state.temporal.empty());
  // Same key again keeps the memory; another budget clears it first.
  params.aspect_ratio = AspectRatio::Stretch;
  const PathFrame stretched = process_frame_to_path_frame(pic, params, 400, state);
  float lo2 = 1;
  for (const Stroke& s : stretched) {
    for (const PathPoint& p : s.points) {
      lo2 = std::min(lo2, p.y);
    }
  }
  EXPECT_LT(lo2, -0.45f);
  // A 4 × 4 UYVY picture whose buffer is too short gives white strokes.
  auto short_px = std::make_shared<std::vector<std::uint8_t>>(16, 0);
  (*short_px)[1 + 4] = 255;
  ProcessorState s2;
  params.min_path_points = 2;
  for (const Stroke& s :
       process_frame_to_path_frame(Picture{short_px, 4, 4, PixelFormat::Uyvy}, params, 100, s2)) {
    for (const PathPoint& p : s.points) {
      EXPECT_EQ(std::vector<int>({p.r, p.g, p.b}), std::vector<int>({255, 255, 255}));
    }
  }
}

TEST(VectorizerFrame, OddWidthPackedPicturesStayInsideTheBuffer) {
  // 5 × 3 UYVY of exactly width × height × 2 bytes, bright in the last
  // column: the last pixel's pair would reach two bytes past the buffer.
  auto px = std::make_shared<std::vector<std::uint8_t>>(5 * 3 * 2, 128);
  for (std::size_t k = 0; k < 15; ++k) {
    (*px)[2 * k + 1] = k % 5 == 4 ? 235 : 16;
  }
  ProcessorState state;
  VectorizationParams params;
  params.min_path_points = 2;
  params.color_smoothing = 0;
  const PathFrame strokes = process_frame_to_path_frame(Picture{px, 5, 3, PixelFormat::Uyvy}, params, 50, state);
  ASSERT_FALSE(strokes.empty());
  for (const Stroke& s : strokes) {
    for (const PathPoint& p : s.points) {
      EXPECT_GE(p.g, 150) << p.x << "," << p.y;  // coloured from the bright column
    }
  }
}

Stroke ring(int start, bool reversed) {
  Stroke s;
  for (int k = 0; k < 12; ++k) {
    const int i = reversed ? (start - k + 12) % 12 : (start + k) % 12;
    const float a = static_cast<float>(i) * 6.2831853f / 12.0f;
    s.points.push_back(PathPoint{0.3f * std::cos(a), 0.3f * std::sin(a), 0, 255, 255, 255});
  }
  s.points.push_back(s.points.front());
  return s;
}

TEST(VectorizerTemporal, OutlineKeepsItsDirectionAndStart) {
  TemporalMemory memory;
  const PathFrame first = stabilize_strokes({ring(0, false)}, memory);
  ASSERT_EQ(memory.size(), 1u);
  const PathFrame second = stabilize_strokes({ring(5, true)}, memory);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].points, first[0].points);
}

TEST(VectorizerTemporal, TooManyStrokesSkipAlignmentAndClearMemory) {
  ProcessorState state;
  state.temporal.push_back(StrokeSignature{});
  // 129 separate bright pixels.
  const std::uint32_t w = 60, h = 60;
  auto px = std::make_shared<std::vector<std::uint8_t>>(w * h * 4, 0);
  int placed = 0;
  for (std::uint32_t r = 2; r < h - 2 && placed < 129; r += 4) {
    for (std::uint32_t c = 2; c < w - 2 && placed < 129; c += 4, ++placed) {
      (*px)[(r * w + c) * 4] = 255;
    }
  }
  VectorizationParams params;
  params.denoise = 0;
  params.min_path_points = 2;
  params.threshold = 20;
  const PathFrame strokes =
      process_frame_to_path_frame(Picture{px, w, h, PixelFormat::Rgba}, params, 100000, state);
  EXPECT_EQ(strokes.size(), 129u);
  EXPECT_TRUE(state.temporal.empty());
}

}  // namespace vectorizer_tracing_test
