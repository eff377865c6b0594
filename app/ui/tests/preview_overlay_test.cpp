// The CPU preview painter: the light-to-screen colour mapping, the geometry
// painted as dots and one mesh, and the output-group preview body.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/ui/preview/output_group_preview.hpp"
#include "app/ui/preview/overlay.hpp"
#include "app/ui/tests/draw_shapes.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace preview_overlay_test {

namespace preview = quorvexia::app::ui::preview;
namespace geometry = quorvexia::engine::geometry;
namespace tk = quorvexia::app::ui::toolkit;
using preview_test::Drawn;
using preview_test::read_shapes;
using tk::Color32;
using tk::Rect;
using tk::Vec2;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ColorToLight, HueAtFullValueAndBrightnessAsOpacity) {
  struct Case {
    float r, g, b, a;
    Color32 expected;
  };
  const Case cases[] = {
      {0, 0, 0, 1, Color32::transparent()},
      {1, 1, 1, 0, Color32::transparent()},
      {-1, -2, -3, 1, Color32::transparent()},
      {2, 1, 0, 1, Color32::opaque(255, 127, 0)},
      // 127.5 truncates to 127; the hue is given unmultiplied.
      {0.5f, 0.25f, 0, 1, Color32::from_unmultiplied(255, 127, 0, 127)},
      {1, 1, 1, 0.5f, Color32::from_unmultiplied(255, 255, 255, 127)},
      // A channel that is not a number is passed over for the brightest.
      {kNaN, 0.5f, 0.25f, 1, Color32::from_unmultiplied(0, 255, 127, 127)},
      {kNaN, kNaN, kNaN, 1, Color32::transparent()},
      {1, 0.5f, 0, kNaN, Color32::transparent()},
      // Brighter than white in every channel: normalised, still opaque.
      {4, 4, 2, 1, Color32::opaque(255, 255, 127)},
  };
  for (const Case& c : cases) {
    const Color32 got = preview::color_to_light(c.r, c.g, c.b, c.a);
    EXPECT_EQ(got, c.expected) << c.r << ", " << c.g << ", " << c.b << ", " << c.a << " -> " << int(got.r) << " "
                               << int(got.g) << " " << int(got.b) << " " << int(got.a);
  }
}

geometry::StrokeVertex vertex(float x, float y, float r, float g, float b, float a = 1.0f) {
  return {{x, y}, {r, g, b, a}};
}
geometry::DotInstance dot(float x, float y, float r, float g, float b) { return {{x, y}, {r, g, b, 1.0f}, {0.01f, 0.01f}}; }

struct Painted {
  Drawn drawn;
  unsigned first_vertex = 0;
  std::vector<ImDrawVert> vertices;  // every vertex the paint added
  std::vector<unsigned> index_tail;  // the last indices of the list, as vertex positions
};

Painted paint_geometry(tk::UiHarness& h, Rect rect, const std::vector<geometry::StrokeVertex>& vertices,
                       const std::vector<std::uint32_t>& indices, float line_width,
                       const std::vector<geometry::DotInstance>& dots) {
  Painted out;
  h.step([&](tk::Ui& ui) {
    tk::Paint paint(ui);
    ImDrawList& list = *paint.list();
    out.first_vertex = static_cast<unsigned>(list.VtxBuffer.Size);
    preview::render_overlay_from_geometry(paint, rect, vertices, indices, line_width, dots);
    out.drawn = read_shapes(list, out.first_vertex);
    for (int i = static_cast<int>(out.first_vertex); i < list.VtxBuffer.Size; ++i) out.vertices.push_back(list.VtxBuffer[i]);
    const ImDrawCmd& last = list.CmdBuffer.back();
    for (int k = list.IdxBuffer.Size - static_cast<int>(indices.size()); k < list.IdxBuffer.Size; ++k)
      if (k >= 0) out.index_tail.push_back(last.VtxOffset + list.IdxBuffer[k]);
  });
  return out;
}

// Two triangles of one quad, in a rectangle that is not square so each axis
// maps on its own.
const Rect kRect{{10, 20}, {110, 220}};
const std::vector<geometry::StrokeVertex> kQuad = {vertex(0.1f, 0.1f, 1, 0, 0), vertex(0.9f, 0.1f, 0, 2, 0),
                                                   vertex(0.9f, 0.2f, 0, 0, 0.5f), vertex(0.1f, 0.2f, 1, 1, 1, 0.5f)};
const std::vector<std::uint32_t> kQuadIndices = {0, 1, 2, 0, 2, 3};
// Their colours as the draw list takes them: the hue at full value, the
// brightness as (straight) alpha.
const ImU32 kQuadLight[] = {IM_COL32(255, 0, 0, 255), IM_COL32(0, 255, 0, 255), IM_COL32(0, 0, 255, 127),
                            IM_COL32(255, 255, 255, 127)};

TEST(PreviewPainter, DotsComeFirstThenTheMeshWithItsIndicesUnchanged) {
  tk::UiHarness h;
  const std::vector<geometry::DotInstance> dots = {dot(0.5f, 0.5f, 0, 1, 0), dot(0.25f, 0.75f, 0, 0, 3)};
  const Painted p = paint_geometry(h, kRect, kQuad, kQuadIndices, 6.0f, dots);
  ASSERT_EQ(p.drawn.shapes.size(), 3u);
  // The dots: filled circles of radius 3 at rect.min + p × size.
  const Vec2 centres[] = {{60, 120}, {35, 170}};
  for (int i = 0; i < 2; ++i) {
    const preview_test::Shape& s = p.drawn.shapes[static_cast<std::size_t>(i)];
    EXPECT_EQ(s.colors, std::vector<ImU32>{preview::color_to_light(dots[i].color).to_imu32()});
    EXPECT_NEAR(s.bounds.center().x, centres[i].x, 0.05f);
    EXPECT_NEAR(s.bounds.center().y, centres[i].y, 0.05f);
    // Anti-aliasing spreads the edge by half a point.
    EXPECT_NEAR(s.bounds.width() * 0.5f, 3.0f, 0.55f);
  }
  // The mesh last: its vertices mapped, coloured as light, indices as given.
  const preview_test::Shape& mesh = p.drawn.shapes[2];
  ASSERT_EQ(mesh.vertices.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const ImDrawVert& v = p.vertices[mesh.vertices[i] - p.first_vertex];
    EXPECT_FLOAT_EQ(v.pos.x, 10 + kQuad[i].position[0] * 100) << i;
    EXPECT_FLOAT_EQ(v.pos.y, 20 + kQuad[i].position[1] * 200) << i;
    EXPECT_EQ(v.col, kQuadLight[i]) << i;
  }
  ASSERT_EQ(p.index_tail.size(), kQuadIndices.size());
  for (std::size_t k = 0; k < kQuadIndices.size(); ++k) EXPECT_EQ(p.index_tail[k] - mesh.vertices[0], kQuadIndices[k]);
}

TEST(PreviewPainter, DotsOrLinesAlonePaintOnlyThemselves) {
  struct Case {
    bool lines;
    bool dots;
    std::size_t shapes;
    std::size_t mesh_vertices;
  };
  for (const Case c : {Case{true, false, 1, 4}, Case{false, true, 1, 0}, Case{false, false, 0, 0}}) {
    tk::UiHarness h;
    const std::vector<geometry::DotInstance> dots = c.dots ? std::vector{dot(0.5f, 0.5f, 1, 1, 1)} : std::vector<geometry::DotInstance>{};
    const Painted p = paint_geometry(h, kRect, c.lines ? kQuad : std::vector<geometry::StrokeVertex>{},
                                     c.lines ? kQuadIndices : std::vector<std::uint32_t>{}, 2.0f, dots);
    EXPECT_EQ(p.drawn.shapes.size(), c.shapes) << c.lines << c.dots;
    if (c.lines) {
      EXPECT_EQ(p.drawn.shapes[0].vertices.size(), c.mesh_vertices);
    }
    if (!c.lines && !c.dots) {
      EXPECT_TRUE(p.vertices.empty());
    }
  }
}

// A strip of quads along x with more vertices than one draw command indexes.
void strip(std::size_t quads, std::vector<geometry::StrokeVertex>& v, std::vector<std::uint32_t>& idx) {
  for (std::size_t q = 0; q < quads; ++q) {
    const float x = static_cast<float>(q) / static_cast<float>(quads);
    const auto first = static_cast<std::uint32_t>(v.size());
    v.push_back(vertex(x, 0.4f, 1, 1, 1));
    v.push_back(vertex(x, 0.6f, 1, 1, 1));
    v.push_back(vertex(x + 0.5f / static_cast<float>(quads), 0.6f, 1, 1, 1));
    v.push_back(vertex(x + 0.5f / static_cast<float>(quads), 0.4f, 1, 1, 1));
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(first + i);
  }
}

TEST(PreviewPainter, AMeshBeyondOneDrawCommandIsPaintedWhole) {
  tk::UiHarness h;
  preview_test::allow_large_meshes(h.imgui());
  std::vector<geometry::StrokeVertex> v;
  std::vector<std::uint32_t> idx;
  strip(20000, v, idx);  // 80,000 vertices
  const Painted p = paint_geometry(h, kRect, v, idx, 2.0f, {});
  ASSERT_EQ(p.drawn.shapes.size(), 20000u);
  EXPECT_EQ(p.vertices.size(), v.size());
  // Every quad where its geometry puts it, the last as the first.
  for (std::size_t q : {std::size_t{0}, std::size_t{16383}, std::size_t{16384}, std::size_t{19999}}) {
    const preview_test::Shape& s = p.drawn.shapes[q];
    EXPECT_NEAR(s.bounds.min.x, 10 + v[q * 4].position[0] * 100, 1e-3f) << q;
    EXPECT_NEAR(s.bounds.min.y, 20 + 0.4f * 200, 1e-3f) << q;
  }
}

TEST(PreviewPainter, TrianglesNamingMissingVerticesAreLeftOut) {
  tk::UiHarness h;
  std::vector<std::uint32_t> idx = kQuadIndices;
  idx.insert(idx.begin() + 3, {0, 2, 4});  // vertex 4 does not exist
  const Painted p = paint_geometry(h, kRect, kQuad, idx, 2.0f, {});
  std::size_t triangles = 0;
  for (const preview_test::Shape& s : p.drawn.shapes) {
    triangles += s.indices.size() / 3;
    for (unsigned v : s.vertices) EXPECT_LT(v - p.first_vertex, p.vertices.size());
  }
  EXPECT_EQ(triangles, 2u);
}

struct Body {
  Drawn drawn;
  float size = -1.0f;
  std::optional<ImVec4> clip;  // the clip rectangle the painted shapes were drawn with
};

Body show_body(Rect region, const std::optional<geometry::PrebuiltGeometry>& g) {
  tk::UiHarness h;
  Body out;
  h.step([&](tk::Ui& ui) {
    ImDrawList& list = *ui.draw_list();
    const auto first = static_cast<unsigned>(list.VtxBuffer.Size);
    tk::Lay lay = tk::Lay::column(region, 0.0f);
    preview::output_group_preview::show_body(ui, lay, g, out.size);
    out.drawn = read_shapes(list, first);
    if (!out.drawn.shapes.empty()) out.clip = out.drawn.shapes[0].command->ClipRect;
  });
  return out;
}

geometry::PrebuiltGeometry shared(std::vector<geometry::StrokeVertex> v, std::vector<std::uint32_t> idx,
                                  std::vector<geometry::DotInstance> dots) {
  return {std::make_shared<const std::vector<geometry::StrokeVertex>>(std::move(v)),
          std::make_shared<const std::vector<std::uint32_t>>(std::move(idx)),
          std::make_shared<const std::vector<geometry::DotInstance>>(std::move(dots))};
}

TEST(OutputGroupPreview, PaintsTheGeometryOnTheCentredSquareAndReportsItsSide) {
  const auto g = shared(kQuad, kQuadIndices, {dot(0.5f, 0.5f, 1, 1, 1)});
  const Body body = show_body({{0, 0}, {300, 500}}, g);
  EXPECT_EQ(body.size, 300.0f);
  ASSERT_EQ(body.drawn.shapes.size(), 2u);
  // The dot of line width 2 at the square's centre, the square 100 down.
  EXPECT_NEAR(body.drawn.shapes[0].bounds.center().y, 250.0f, 0.05f);
  EXPECT_GT(body.drawn.shapes[0].bounds.width(), 0.0f);
  EXPECT_LE(body.drawn.shapes[0].bounds.width(), 2.0f);
  EXPECT_NEAR(body.drawn.shapes[1].bounds.min.y, 100 + 0.1f * 300, 1e-3f);
  ASSERT_TRUE(body.clip);
  EXPECT_EQ(body.clip->y, 100.0f);
  EXPECT_EQ(body.clip->w, 400.0f);
}

TEST(OutputGroupPreview, NothingToShowStillReportsTheSide) {
  struct Case {
    Rect region;
    std::optional<geometry::PrebuiltGeometry> geometry;
    float size;
  };
  const Case cases[] = {
      {{{0, 0}, {0, 200}}, shared(kQuad, kQuadIndices, {}), 0.0f},
      {{{0, 0}, {200, 0}}, shared(kQuad, kQuadIndices, {}), 0.0f},
      {{{0, 0}, {120, 80}}, std::nullopt, 80.0f},
      {{{0, 0}, {120, 80}}, geometry::PrebuiltGeometry::empty(), 80.0f},
  };
  for (const Case& c : cases) {
    const Body body = show_body(c.region, c.geometry);
    EXPECT_EQ(body.size, c.size);
    EXPECT_TRUE(body.drawn.shapes.empty());
  }
}

}  // namespace preview_overlay_test
