#include "engine/input/svg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/bezier.hpp"
#include "engine/input/sampling.hpp"
#include "engine/input/svg/document.hpp"
#include "engine/input/svg/path_data.hpp"
#include "engine/tests/temp_dir.hpp"

namespace quorvexia::engine::input {
namespace {

std::string svg_doc(const std::string& body, const std::string& size = R"(width="200" height="100")") {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" )" + size + ">" + body + "</svg>";
}

SvgContent load(const std::string& text) {
  auto c = load_svg_from_text(text);
  EXPECT_TRUE(c.has_value()) << c.error();
  return c.value_or(SvgContent{});
}

TEST(InputSvg, CanvasMapsIntoACentredSquareWithTheTopEdgeUp) {
  const SvgContent c = load(svg_doc(R"(<path d="M0 0 L200 100" stroke="red"/>)"));
  ASSERT_EQ(c.paths.size(), 1u);
  EXPECT_EQ(c.paths[0].points, (std::vector<Vec2>{{-1.0f, 0.5f}, {1.0f, -0.5f}}));
  EXPECT_FLOAT_EQ(c.total_length, std::sqrt(4.0f + 1.0f));
}

TEST(InputSvg, ColourComesFromStrokeThenFillAndDarkArtworkDrawsWhite) {
  struct Case {
    std::string attrs;
    Rgb8 colour;
  };
  const Case cases[] = {
      {R"(fill="black")", {255, 255, 255}},
      {"", {255, 255, 255}},  // default fill is black
      {R"(stroke="red" fill="blue")", {255, 0, 0}},
      {R"x(fill="url(#g)")x", {255, 255, 255}},
      {R"x(stroke="rgb(10,10,10)")x", {255, 255, 255}},
      {R"x(stroke="rgb(11,0,0)")x", {11, 0, 0}},
      {R"(style="fill:#00f; stroke: none")", {0, 0, 255}},
      {R"(fill="none" stroke="#0f0")", {0, 255, 0}},
  };
  for (const Case& c : cases) {
    const SvgContent content =
        load(svg_doc(R"(<rect x="10" y="10" width="50" height="20" )" + c.attrs + "/>"));
    ASSERT_EQ(content.paths.size(), 1u) << c.attrs;
    EXPECT_EQ(content.paths[0].colour, c.colour) << c.attrs;
  }
  // Fill and stroke are inherited from groups.
  const SvgContent grouped =
      load(svg_doc(R"(<g stroke="#ff8000"><g><line x1="0" y1="0" x2="5" y2="5"/></g></g>)"));
  EXPECT_EQ(grouped.paths.at(0).colour, (Rgb8{255, 128, 0}));
}

TEST(InputSvg, OutlinesCloseAndEmitAsPolylines) {
  const SvgContent rect = load(svg_doc(R"(<rect x="0" y="0" width="20" height="10"/>)"));
  ASSERT_EQ(rect.paths.size(), 1u);
  EXPECT_EQ(rect.paths[0].points.size(), 5u);
  EXPECT_EQ(rect.paths[0].points.front(), rect.paths[0].points.back());

  const SvgContent lines = load(svg_doc(R"(<path d="M 10 10 L 20 20 M 50 50"/>)"));
  ASSERT_EQ(lines.paths.size(), 1u);  // the lone move-to gives nothing
  EXPECT_EQ(lines.paths[0].points.size(), 2u);

  // A close whose last point already is the start adds nothing.
  const SvgContent closed = load(svg_doc(R"(<path d="M0 0 L10 0 L10 10 L0 0 Z"/>)"));
  EXPECT_EQ(closed.paths.at(0).points.size(), 4u);
}

TEST(InputSvg, TransformsAndViewBoxAreApplied) {
  const SvgContent c = load(svg_doc(R"x(<g transform="translate(10 20) scale(2)"><path d="M0 0 L5 0"/></g>)x",
                                    R"(width="100" height="100" viewBox="0 0 50 50")"));
  ASSERT_EQ(c.paths.size(), 1u);
  // (0,0) -> (10,20) in the view box -> (20,40) on the canvas -> frame.
  EXPECT_FLOAT_EQ(c.paths[0].points[0].x, -0.6f);
  EXPECT_FLOAT_EQ(c.paths[0].points[0].y, 0.2f);
  EXPECT_FLOAT_EQ(c.paths[0].points[1].x, -0.2f);
}

TEST(InputSvg, DocumentErrors) {
  EXPECT_EQ(load_svg_from_text(svg_doc("", R"(width="0" height="100")")).error(), "Invalid SVG size");
  EXPECT_TRUE(load_svg_from_text("<svg><path></svg>").error().starts_with("Failed to parse SVG: "));
  EXPECT_EQ(load_svg_from_text("<html/>").error(), "Failed to parse SVG: the root element is not svg");
  test::TempDir dir;
  EXPECT_EQ(load_svg(dir.file("none.svg")).error(), "Failed to read SVG: No such file or directory");
  const SvgContent empty = load(svg_doc(R"(<text>hello</text><image href="x.png"/>)"));
  EXPECT_TRUE(empty.paths.empty());
  EXPECT_TRUE(empty.sample_to_path_frame(100).empty());
}

TEST(InputSvg, SelfReferencesEndAndSharedReferencesExpand) {
  const SvgContent c = load(svg_doc(R"(<defs><path id="p" d="M0 0 L10 0"/></defs>
      <use href="#p"/><use href="#p" x="5"/><g id="loop"><use href="#loop"/></g>)"));
  EXPECT_EQ(c.paths.size(), 2u);
}

TEST(InputSvg, EvenSamplingOfAUnitLine) {
  SvgContent c;
  c.paths.push_back(SvgPath{{{0.0f, 0.0f}, {1.0f, 0.0f}}, {255, 0, 0}});
  c.total_length = 1.0f;
  const PathFrame four = c.sample_to_path_frame(4);
  ASSERT_EQ(four.size(), 1u);
  std::vector<float> xs;
  for (const PathPoint& p : four[0].points) xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(c.sample_to_path_frame(1)[0].points.size(), 2u);
  EXPECT_TRUE(c.sample_to_path_frame(0).empty());
}

TEST(InputSvg, FlatPointsBlankBetweenOutlines) {
  SvgContent c;
  c.paths.push_back(SvgPath{{{0.0f, 0.0f}, {1.0f, 0.0f}}, {255, 0, 0}});
  c.paths.push_back(SvgPath{{{0.0f, 1.0f}, {1.0f, 1.0f}}, {0, 255, 0}});
  c.total_length = 2.0f;
  const auto pts = c.sample_to_points(2);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_EQ(pts[2], (FlatPoint{0.0f, 1.0f, std::nullopt, true}));
  EXPECT_EQ(pts[3], (FlatPoint{0.0f, 1.0f, Rgb8{0, 255, 0}, false}));
}

TEST(InputSvg, GreedyOrderStartsNearTheOriginAndReversesOpenOutlinesOnly) {
  std::vector<SvgPath> paths = {SvgPath{{{0.9f, 0.9f}, {0.8f, 0.8f}}, {}},
                                SvgPath{{{0.1f, 0.1f}, {0.2f, 0.2f}}, {}}};
  order_svg_paths(paths);
  EXPECT_EQ(paths[0].points.front(), (Vec2{0.1f, 0.1f}));
  EXPECT_EQ(paths[1].points.front(), (Vec2{0.8f, 0.8f}));  // entered from its nearer end

  std::vector<SvgPath> closed = {SvgPath{{{0.5f, 0.5f}, {0.1f, 0.0f}, {0.5f, 0.5f}}, {}},
                                 SvgPath{{{0.9f, 0.9f}, {0.01f, 0.0f}}, {}}};
  order_svg_paths(closed);
  EXPECT_EQ(closed[0].points.front(), (Vec2{0.01f, 0.0f}));  // open and entered from its end
  EXPECT_EQ(closed[1].points.front(), (Vec2{0.5f, 0.5f}));   // closed: direction kept
}

TEST(InputBezier, FlatCurvesGiveTheirEndPoint) {
  std::vector<Vec2> out;
  flatten_quad(out, {0, 0}, {0.5f, 0}, {1, 0}, 0.01f);
  EXPECT_EQ(out, (std::vector<Vec2>{{1, 0}}));
  out.clear();
  flatten_cubic(out, {0, 0}, {0, 1}, {1, 1}, {1, 0}, 0.001f);
  EXPECT_GT(out.size(), 8u);
  EXPECT_EQ(out.back(), (Vec2{1, 0}));
  for (Vec2 p : out) EXPECT_LE(p.y, 0.75f + 1e-6f);  // the curve's peak
}

TEST(InputBezier, NonFiniteCurvesFlattenToNothingAndDepthIsBounded) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Vec2> out;
  flatten_cubic(out, {0, 0}, {inf, 0}, {1, 1}, {1, 0}, 0.001f);
  flatten_quad(out, {0, 0}, {nan, 0}, {1, 0}, 0.001f);
  EXPECT_TRUE(out.empty());
  // A negative tolerance is never met: the depth limit ends the subdivision.
  flatten_cubic(out, {0, 0}, {0, 1}, {1, 1}, {1, 0}, -1.0f);
  EXPECT_EQ(out.size(), std::size_t{1} << kMaxFlattenDepth);
}

TEST(InputSampling, EvenSpacingKeepsEndsAndSkipsTinySegments) {
  std::vector<PathPoint> out;
  const std::vector<Vec2> line = {{0, 0}, {0, 0}, {1, 0}, {1, 0.5f}};
  sample_polyline_to_path_points(line, 1, 2, 3, out, 0.4f);
  std::vector<std::pair<float, float>> xy;
  for (const PathPoint& p : out) xy.emplace_back(p.x, p.y);
  ASSERT_EQ(xy.size(), 5u);
  EXPECT_EQ(xy[0], (std::pair<float, float>{0, 0}));
  EXPECT_FLOAT_EQ(xy[2].first, 0.8f);
  EXPECT_NEAR(xy[3].second, 0.2f, 1e-6f);
  EXPECT_EQ(xy[4], (std::pair<float, float>{1, 0.5f}));
  EXPECT_EQ(out[0].r, 1);

  out.clear();
  sample_polyline_to_path_points(line, 1, 2, 3, out, 0.0f);  // no spacing: ends only
  EXPECT_EQ(out.size(), 2u);
}

TEST(InputSvgPathData, RelativeSmoothAndArcCommandsBecomeAbsoluteSegments) {
  using K = svg::PathSegment::Kind;
  std::vector<svg::PathSegment> s;
  svg::parse_path_data("m10 10 h5 v5 l-5 0 z M0,0 c1 1 2 2 3 3 s4 4 5 5 Q1 1 2 2 T4 4 A5 5 0 0 1 10 0", s,
                       false);
  std::vector<K> kinds;
  for (const auto& seg : s) kinds.push_back(seg.kind);
  ASSERT_GE(kinds.size(), 11u);
  EXPECT_EQ(std::vector<K>(kinds.begin(), kinds.begin() + 10),
            (std::vector<K>{K::MoveTo, K::LineTo, K::LineTo, K::LineTo, K::Close, K::MoveTo, K::CubicTo,
                            K::CubicTo, K::QuadTo, K::QuadTo}));
  EXPECT_EQ(s[2].p, (Vec2{15, 15}));
  EXPECT_EQ(s[7].c1, (Vec2{4, 4}));  // reflection of (2,2) about (3,3)
  EXPECT_EQ(s[7].p, (Vec2{8, 8}));
  EXPECT_EQ(s[9].c1, (Vec2{3, 3}));
  EXPECT_EQ(s.back().kind, K::CubicTo);
  EXPECT_EQ(s.back().p, (Vec2{10, 0}));
}

// An arc with a non-finite end, radius or angle (numbers past the float
// range read as infinity) is dropped like other non-finite curves; the
// segments around it stay.
TEST(InputSvgPathData, NonFiniteArcsAreDropped) {
  using K = svg::PathSegment::Kind;
  struct Case {
    std::string_view d;
    std::size_t arc_pieces;  // cubic pieces between the move-to and the line-to
  };
  const Case cases[] = {
      {"M0 0 A1 1 0 0 1 2 0 L5 5", 2},
      {"M0 0 A1 1 0 0 1 1e39 0 L5 5", 0},
      {"M0 0 A1 1 0 0 1 0 -1e39 L5 5", 0},
      {"M0 0 A1e39 1 0 0 1 2 0 L5 5", 0},
      {"M0 0 A1 -1e39 0 0 1 2 0 L5 5", 0},
      {"M0 0 A1 1 1e39 0 1 2 0 L5 5", 0},
      {"M1e39 0 A1 1 0 0 1 2 0 L5 5", 0},
      {"M3e38 0 a1 1 0 1 1 3e38 0 L5 5", 0},  // the relative end overflows
  };
  for (const auto& c : cases) {
    std::vector<svg::PathSegment> s;
    svg::parse_path_data(c.d, s, false);
    ASSERT_EQ(s.size(), c.arc_pieces + 2) << c.d;
    EXPECT_EQ(s.front().kind, K::MoveTo) << c.d;
    for (std::size_t i = 1; i <= c.arc_pieces; ++i) EXPECT_EQ(s[i].kind, K::CubicTo) << c.d;
    EXPECT_EQ(s.back().kind, K::LineTo) << c.d;
  }
}

TEST(InputSvg, DocumentWithNonFiniteArcLoadsWithoutIt) {
  const auto only_arc = load_svg_from_text(R"(<svg><path d="M0 0A1 1 0 0 1 1e39 0"/></svg>)");
  ASSERT_TRUE(only_arc.has_value()) << only_arc.error();
  EXPECT_TRUE(only_arc->paths.empty());
  const auto with_line = load_svg_from_text(
      R"(<svg width="10" height="10"><path d="M0 0A1 1 0 0 1 1e39 0M0 0L10 10" stroke="#fff"/></svg>)");
  ASSERT_TRUE(with_line.has_value()) << with_line.error();
  ASSERT_EQ(with_line->paths.size(), 1u);
  EXPECT_EQ(with_line->paths[0].points.size(), 2u);
}

TEST(InputSvgPathData, MalformedSegmentsStopOrResume) {
  std::vector<svg::PathSegment> s;
  std::vector<std::string> errors;
  const auto collect = [&](const svg::PathDataError& e) { errors.push_back(e.description); };
  svg::parse_path_data("M0 0 L 5 Z L 1 1", s, true, collect);
  EXPECT_EQ(s.size(), 3u);  // move, close, line
  EXPECT_EQ(errors.size(), 1u);
  s.clear();
  svg::parse_path_data("M0 0 L 5 Z L 1 1", s, false);
  EXPECT_EQ(s.size(), 1u);
  s.clear();
  svg::parse_path_data("L 1 1", s, false);
  EXPECT_TRUE(s.empty());
}

}  // namespace
}  // namespace quorvexia::engine::input
