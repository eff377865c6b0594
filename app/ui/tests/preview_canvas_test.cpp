// The main preview canvas in the harness, without GL: its layout and result,
// the widget memory it writes, and what it paints (shapes read back from the
// draw list, texts and outlines from the recorder, GPU callbacks with their
// fields and places).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>

#include "app/ui/preview/checkerboard.hpp"
#include "app/ui/preview/interaction.hpp"
#include "app/ui/preview/main_preview.hpp"
#include "app/ui/preview/overlay.hpp"
#include "app/ui/preview_worker.hpp"
#include "app/ui/render/afterglow.hpp"
#include "app/ui/render/bloom.hpp"
#include "app/ui/tests/draw_shapes.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/gpu_callback.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace preview_canvas_test {

namespace preview = quorvexia::app::ui::preview;
namespace render = quorvexia::app::ui::render;
namespace theme = quorvexia::app::ui::theme;
namespace geometry = quorvexia::engine::geometry;
namespace tk = quorvexia::app::ui::toolkit;
using preview_test::Drawn;
using preview_test::Shape;
using quorvexia::engine::vectorizer::Point;
using tk::Color32;
using tk::Rect;
using tk::Vec2;

const theme::ThemeColors& colors() {
  static const auto palette = theme::current();
  return *palette;
}

struct Frame {
  preview::MainPreviewResult result;
  Drawn drawn;
  unsigned vertices_added = 0;
  std::size_t memory_before = 0;
  std::size_t memory_after = 0;
  // The frame's GPU callbacks in the order added, and by draw command.
  std::vector<std::shared_ptr<tk::GpuCallback>> callbacks;
  std::map<const void*, std::shared_ptr<tk::GpuCallback>> by_command_data;
};

Frame run(tk::UiHarness& h, const preview::MainPreview& in, Rect region) {
  Frame f;
  h.step([&](tk::Ui& ui) {
    ImDrawList& list = *ui.draw_list();
    const auto first = static_cast<unsigned>(list.VtxBuffer.Size);
    f.memory_before = ui.memory().size();
    tk::Lay lay = tk::Lay::column(region, 4.0f);
    f.result = in.show(ui, lay);
    f.memory_after = ui.memory().size();
    f.vertices_added = static_cast<unsigned>(list.VtxBuffer.Size) - first;
    f.drawn = preview_test::read_shapes(list, first);
    for (const auto& entry : ui.gpu_callbacks()) {
      f.callbacks.push_back(entry->callback);
      f.by_command_data[entry.get()] = entry->callback;
    }
  });
  return f;
}

template <class T>
const T* as(const std::shared_ptr<tk::GpuCallback>& c) {
  return dynamic_cast<const T*>(c.get());
}

geometry::PrebuiltGeometry green_quad() {
  const float g[4] = {0, 1, 0, 1};
  std::vector<geometry::StrokeVertex> v;
  for (const auto& [x, y] : {std::pair{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.3f}, {0.2f, 0.3f}})
    v.push_back({{x, y}, {g[0], g[1], g[2], g[3]}});
  return {std::make_shared<const std::vector<geometry::StrokeVertex>>(std::move(v)),
          std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}),
          std::make_shared<const std::vector<geometry::DotInstance>>()};
}
const ImU32 kGreen = Color32::opaque(0, 255, 0).to_imu32();

preview::OutputPoints points(std::vector<Point> p) { return std::make_shared<const std::vector<Point>>(std::move(p)); }
Point blank_at(float x, float y) {
  Point p = Point::at(x, y);
  p.blank = 1;
  return p;
}

bool nothing_happened(const preview::MainPreviewResult& r) {
  return !r.select_layer && !r.double_clicked && !r.reorder_layer && !r.convert_to_draw && !r.delete_layer &&
         !r.output_shift && !r.draw_settings && !r.target_document && !r.mask_edit && !r.layer_visibility &&
         !r.output_transform && !r.dragging;
}

TEST(MainPreviewLayout, TheSquareIsAsWideAsANarrowRegionAndCentredInIt) {
  tk::UiHarness h;
  preview::MainPreview in;
  in.geometry = green_quad();
  const Frame f = run(h, in, {{10, 20}, {310, 520}});
  EXPECT_EQ(f.result.canvas_rect, (Rect{{10, 120}, {310, 420}}));
  EXPECT_TRUE(nothing_happened(f.result));
  const Vec2* size = h.memory().peek<Vec2>(tk::Id::of(quorvexia::app::ui::kMainPreviewSquareSizeKey));
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(*size, (Vec2{300, 300}));
  ASSERT_FALSE(f.drawn.with(kGreen).empty());
  // Geometry at 0.2 of the square's side from its top left corner.
  EXPECT_FLOAT_EQ(f.drawn.with(kGreen)[0]->bounds.min.y, 120 + 0.2f * 300);
}

TEST(MainPreviewLayout, AZeroSizedRegionPaintsNothingAndWritesNoMemory) {
  for (const Rect region : {Rect{{10, 20}, {10, 520}}, Rect{{10, 20}, {400, 20}}}) {
    tk::UiHarness h;
    preview::MainPreview in;
    in.geometry = green_quad();
    in.gpu_afterglow = true;
    in.glow = 0.5f;
    in.show_checkered = true;
    in.show_oscilloscope_grid = true;
    in.debug_show_points = true;
    in.point_frame = points({Point::at(0, 0)});
    const Frame f = run(h, in, region);
    EXPECT_TRUE(nothing_happened(f.result));
    const Vec2 c = region.center();
    EXPECT_EQ(f.result.canvas_rect, (Rect{c, c}));
    EXPECT_EQ(f.vertices_added, 0u);
    EXPECT_TRUE(f.callbacks.empty());
    EXPECT_EQ(f.memory_after, f.memory_before);
    EXPECT_TRUE(h.drawn().strokes().empty());
  }
}

TEST(MainPreviewOutput, TheGpuDrawsWhenItHasEffectsToShowElseThePainter) {
  enum Step { Afterglow, Bloom, BloomOverlay, Point };
  struct Case {
    std::optional<bool> gpu_afterglow;
    float glow;
    bool cpu_mesh;
    std::vector<Step> order;  // callbacks and debug points, as drawn
  };
  const Case cases[] = {
      {std::nullopt, 0.3f, true, {Point}},
      {false, 0.0f, true, {Point}},
      {false, 0.3f, false, {Afterglow, Bloom, Point, BloomOverlay}},
      {true, 0.0f, false, {Afterglow, Point}},
      {true, 0.3f, false, {Afterglow, Bloom, Point, BloomOverlay}},
  };
  const ImU32 lit = colors().text.to_imu32();
  for (const Case& c : cases) {
    const std::string row = (c.gpu_afterglow ? (*c.gpu_afterglow ? "on" : "off") : "absent") + std::string(" ") +
                            std::to_string(c.glow);
    tk::UiHarness h;
    preview::MainPreview in;
    in.geometry = green_quad();
    in.gpu_afterglow = c.gpu_afterglow;
    in.glow = c.glow;
    in.debug_show_points = true;
    in.point_frame = points({Point::at(0.9f, 0.9f)});
    const Frame f = run(h, in, {{0, 0}, {300, 300}});
    EXPECT_EQ(!f.drawn.with(kGreen).empty(), c.cpu_mesh) << row;
    std::vector<Step> order;
    for (const preview_test::Item& item : f.drawn.items) {
      if (item.callback) {
        const auto& cb = f.by_command_data.at(item.callback->UserCallbackData);
        if (as<render::AfterglowCallback>(cb)) order.push_back(Afterglow);
        if (as<render::BloomCallback>(cb)) order.push_back(Bloom);
        if (as<render::BloomOverlayCallback>(cb)) order.push_back(BloomOverlay);
      } else if (f.drawn.shapes[static_cast<std::size_t>(item.shape)].has(lit)) {
        order.push_back(Point);
      }
    }
    EXPECT_EQ(order, c.order) << row;
    EXPECT_EQ(f.callbacks.size(), c.order.size() - 1) << row;
    for (const auto& cb : f.callbacks) {
      if (const auto* a = as<render::AfterglowCallback>(cb)) {
        EXPECT_EQ(a->trail, *c.gpu_afterglow) << row;
        EXPECT_TRUE(a->visible) << row;
      }
      if (const auto* b = as<render::BloomCallback>(cb)) {
        EXPECT_EQ(b->glow, c.glow) << row;
        EXPECT_EQ(b->afterglow, *c.gpu_afterglow) << row;
      }
      if (const auto* o = as<render::BloomOverlayCallback>(cb)) {
        EXPECT_EQ(o->glow, c.glow) << row;
      }
    }
  }
}

TEST(MainPreviewOutput, CallbacksCarryThePixelSizeAndTheGeometrysOwnArrays) {
  tk::UiHarness::Options options;
  options.pixels_per_point = 1.5f;
  tk::UiHarness h(options);
  preview::MainPreview in;
  in.geometry = green_quad();
  in.gpu_afterglow = false;
  in.glow = 0.25f;
  in.afterglow_params = {0.8f, 0.3f};
  const Frame f = run(h, in, {{0, 0}, {300.7f, 300.7f}});
  ASSERT_EQ(f.callbacks.size(), 3u);
  const auto* a = as<render::AfterglowCallback>(f.callbacks[0]);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 451u);
  EXPECT_EQ(a->height, 451u);
  EXPECT_EQ(a->pixels_per_point, 1.5f);
  EXPECT_EQ(a->fade, 0.8f);
  EXPECT_EQ(a->blur, 0.3f);
  // Shared, never copied.
  EXPECT_EQ(a->geometry.vertices.get(), in.geometry->vertices.get());
  EXPECT_EQ(a->geometry.indices.get(), in.geometry->indices.get());
  EXPECT_EQ(a->geometry.dots.get(), in.geometry->dots.get());
  const auto* b = as<render::BloomCallback>(f.callbacks[1]);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 451u);
  EXPECT_EQ(b->height, 451u);
  EXPECT_EQ(b->pixels_per_point, 1.5f);
  // The callbacks cover the square.
  EXPECT_EQ(h.ui().gpu_callbacks()[0]->rect, f.result.canvas_rect);

  in.geometry.reset();
  const Frame g = run(h, in, {{0, 0}, {300.7f, 300.7f}});
  ASSERT_FALSE(g.callbacks.empty());
  const auto* empty = as<render::AfterglowCallback>(g.callbacks[0]);
  ASSERT_NE(empty, nullptr);
  ASSERT_TRUE(empty->geometry.vertices && empty->geometry.indices && empty->geometry.dots);
  EXPECT_TRUE(empty->geometry.vertices->empty() && empty->geometry.indices->empty() && empty->geometry.dots->empty());
}

TEST(MainPreviewOutput, PixelSizesTruncateAndSaturate) {
  struct Case {
    float side, ppp;
    std::uint32_t pixels;
  };
  const Case cases[] = {{300.7f, 1.5f, 451}, {100, 1, 100}, {-5, 1, 0}, {std::nanf(""), 1, 0},
                        {1e12f, 1, 4294967295u}, {std::numeric_limits<float>::infinity(), 2, 4294967295u}};
  for (const Case& c : cases) EXPECT_EQ(preview::pixel_size(c.side, c.ppp), c.pixels) << c.side << " " << c.ppp;
}

struct Everything {
  preview::DrawSession session;
  quorvexia::engine::clip::DrawSettings settings;
  preview::MainPreview in;
  Everything(bool layer_view) {
    session.layer_view = layer_view;
    in.draw_overlay = preview::DrawOverlay{{7}, &settings, {}, &session, false};
    in.texture = tk::TextureCache::Entry{0x4321, 64, 64};
    in.show_video = true;
    in.geometry = green_quad();
    in.show_oscilloscope_grid = true;
    in.debug_show_points = true;
    in.point_frame = points({Point::at(0.9f, 0.9f)});
  }
};

TEST(MainPreviewDocumentView, ShowsOnlyBackgroundGraticuleAndBorder) {
  const ImU32 grid = colors().grid.to_imu32();
  const ImU32 lit = colors().text.to_imu32();
  for (const bool layer_view : {false, true}) {
    for (const std::optional<bool> gpu : {std::optional<bool>(), std::optional<bool>(true)}) {
      tk::UiHarness h;
      Everything e(layer_view);
      e.in.gpu_afterglow = gpu;
      e.in.glow = 0.3f;
      const Frame f = run(h, e.in, {{0, 0}, {200, 200}});
      const bool output = layer_view;
      std::size_t images = 0;
      for (const Shape& s : f.drawn.shapes) images += s.texture == reinterpret_cast<ImTextureID>(0x4321);
      EXPECT_EQ(images, output ? 1u : 0u) << layer_view;
      EXPECT_EQ(!f.drawn.with(kGreen).empty(), output && !gpu) << layer_view;
      EXPECT_EQ(!f.drawn.with(lit).empty(), output) << layer_view;
      EXPECT_EQ(f.callbacks.size(), output && gpu ? 3u : 0u) << layer_view;
      // Always: the plain background, the graticule and the border.
      ASSERT_FALSE(h.drawn().fills().empty());
      EXPECT_EQ(h.drawn().fills()[0].rect, f.result.canvas_rect);
      EXPECT_EQ(h.drawn().fills()[0].color, colors().canvas_bg);
      EXPECT_EQ(f.drawn.with(grid).size(), 126u);
      ASSERT_EQ(h.drawn().strokes().size(), 1u);
      EXPECT_EQ(h.drawn().strokes()[0].color, colors().canvas_border);
    }
  }
}

TEST(MainPreviewDocumentView, TheCallersDrawingChangeIsReported) {
  for (const bool changed : {false, true}) {
    tk::UiHarness h;
    Everything e(false);
    e.settings.objects.push_back(quorvexia::engine::clip::DrawObject::line(3, {0, 0}, {1, 1}, {255, 0, 0}));
    e.in.draw_overlay->changed = changed;
    const Frame f = run(h, e.in, {{0, 0}, {200, 200}});
    EXPECT_EQ(f.result.dragging, changed);
    ASSERT_EQ(f.result.draw_settings.has_value(), changed);
    if (changed) {
      EXPECT_EQ(f.result.draw_settings->target, preview::DrawTarget{7});
      EXPECT_EQ(f.result.draw_settings->settings, e.settings);
    }
  }
}

TEST(MainPreviewBackdrop, APlaceholderSaysWhatTheSourceIsWaitingFor) {
  using preview::BackdropKind;
  struct Case {
    BackdropKind kind;
    bool point_frame;
    bool show_video;
    std::string_view text;  // empty: none
  };
  const Case cases[] = {
      {BackdropKind::ImageFile, false, true, preview::kBrowseImageText},
      {BackdropKind::ImageFile, true, true, ""},
      {BackdropKind::NdiVideo, false, true, preview::kConnectNdiText},
      {BackdropKind::NdiVideo, true, true, preview::kConnectNdiText},
      {BackdropKind::LaserStream, false, true, preview::kWaitingStreamText},
      {BackdropKind::LaserStream, true, true, ""},
      {BackdropKind::Other, false, true, ""},
      {BackdropKind::NdiVideo, false, false, ""},
      {BackdropKind::ImageFile, false, false, ""},
  };
  const Rect region{{0, 0}, {240, 240}};
  for (const Case& c : cases) {
    tk::UiHarness h;
    preview::MainPreview in;
    in.backdrop_kind = c.kind;
    in.show_video = c.show_video;
    if (c.point_frame) in.point_frame = points({});
    run(h, in, region);
    // The placeholder may wrap over several lines: read them together.
    std::string shown;
    for (const auto& t : h.drawn().texts()) shown += (shown.empty() || shown.back() == ' ' ? "" : " ") + t.text;
    EXPECT_EQ(shown, c.text) << int(c.kind) << c.point_frame << c.show_video;
    for (const auto& t : h.drawn().texts()) {
      EXPECT_EQ(t.color, colors().text_secondary);
      EXPECT_EQ(t.size, preview::kPlaceholderTextSize);
      EXPECT_TRUE(region.contains(t.position)) << t.text;
    }
  }
}

TEST(MainPreviewBackdrop, ATextureIsFittedOrStretched) {
  struct Case {
    int width, height;
    bool fit;
    Rect rect;
    bool show_video;
  };
  const Case cases[] = {
      {800, 400, true, {{0, 100}, {400, 300}}, true},
      {100, 50, true, {{150, 175}, {250, 225}}, true},
      {800, 400, false, {{0, 0}, {400, 400}}, true},
      {100, 50, false, {{0, 0}, {400, 400}}, true},
      {100, 50, false, {}, false},
  };
  for (const Case& c : cases) {
    tk::UiHarness h;
    preview::MainPreview in;
    in.texture = tk::TextureCache::Entry{0x4321, c.width, c.height};
    in.fit_texture = c.fit;
    in.show_video = c.show_video;
    in.backdrop_kind = preview::BackdropKind::NdiVideo;
    const Frame f = run(h, in, {{0, 0}, {400, 400}});
    std::vector<const Shape*> images;
    for (const Shape& s : f.drawn.shapes)
      if (s.texture == reinterpret_cast<ImTextureID>(0x4321)) images.push_back(&s);
    EXPECT_TRUE(h.drawn().texts().empty());
    if (!c.show_video) {
      EXPECT_TRUE(images.empty());
      continue;
    }
    ASSERT_EQ(images.size(), 1u) << c.width << " " << c.fit;
    EXPECT_EQ(images[0]->bounds, c.rect) << c.width << " " << c.fit;
    EXPECT_EQ(images[0]->colors, std::vector<ImU32>{Color32::opaque(255, 255, 255).to_imu32()});
  }
}

TEST(MainPreviewBackground, CheckerCellsOfSixteenPointsReuseTheirMeshUntilTheSquareMoves) {
  const Color32 even = colors().checker_even, odd = colors().checker_odd;
  EXPECT_EQ(even, Color32::opaque(23, 24, 25));
  const Rect square{{0, 0}, {100, 100}};
  const preview::CheckerMesh& mesh = preview::checkerboard(square, even, odd);
  EXPECT_EQ(mesh.columns, 7);
  EXPECT_EQ(mesh.rows, 7);
  ASSERT_EQ(mesh.positions.size(), 196u);
  EXPECT_EQ(mesh.indices.size(), 49u * 6);
  EXPECT_EQ(mesh.colors[0], even);  // row 0, column 0
  EXPECT_EQ(mesh.colors[4], odd);   // row 0, column 1
  EXPECT_EQ(mesh.colors[7 * 4], odd);  // row 1, column 0
  // The last cell ends on the square's edge.
  EXPECT_EQ(mesh.positions[195 - 1], (Vec2{100, 100}));
  EXPECT_EQ(mesh.positions[192], (Vec2{96, 96}));

  const std::uint64_t builds = mesh.builds;
  preview::checkerboard(square, even, odd);
  EXPECT_EQ(mesh.builds, builds);
  preview::checkerboard(square.translate({1, 0}), even, odd);
  EXPECT_EQ(mesh.builds, builds + 1);
  EXPECT_EQ(mesh.positions[0], (Vec2{1, 0}));

  // Painted by the canvas: one shape per cell in its colour, built once for a steady square.
  tk::UiHarness h;
  preview::MainPreview in;
  in.show_checkered = true;
  const Frame first = run(h, in, {{0, 0}, {100, 100}});
  const std::uint64_t after_first = mesh.builds;
  const Frame second = run(h, in, {{0, 0}, {100, 100}});
  EXPECT_EQ(mesh.builds, after_first);
  EXPECT_EQ(second.drawn.with(even.to_imu32()).size(), 25u);
  EXPECT_EQ(second.drawn.with(odd.to_imu32()).size() - 1, 24u);  // and the border in the same colour
  EXPECT_TRUE(h.drawn().fills().empty());
  run(h, in, {{0, 1}, {100, 101}});
  EXPECT_EQ(mesh.builds, after_first + 1);
}

TEST(MainPreviewBackground, ThingsAsLargeAsNoScreenHoldStayBounded) {
  EXPECT_EQ(preview::checker_cells(100), 7);
  EXPECT_EQ(preview::checker_cells(std::nanf("")), 0);
  EXPECT_EQ(preview::checker_cells(std::numeric_limits<float>::infinity()), preview::kMaxCheckerCells);
}

TEST(MainPreviewGraticule, SevenLinesEachWayWithTicksOnTheCentreLines) {
  tk::UiHarness h;
  preview::MainPreview in;
  in.show_oscilloscope_grid = true;
  const Frame f = run(h, in, {{0, 0}, {400, 400}});
  const auto lines = f.drawn.with(colors().grid.to_imu32());
  ASSERT_EQ(lines.size(), 126u);
  int full = 0, short_ticks = 0, long_ticks = 0;
  for (const Shape* s : lines) {
    const float length = std::max(s->size().x, s->size().y);
    if (std::abs(length - 400) < 0.01f) ++full;
    if (std::abs(length - 6) < 0.01f) ++short_ticks;
    if (std::abs(length - 12) < 0.01f) ++long_ticks;
  }
  EXPECT_EQ(full, 14);
  EXPECT_EQ(short_ticks, 96);
  EXPECT_EQ(long_ticks, 16);
  // The first vertical line a division in; the first tick an eighth of one
  // in, across the centre (lines sit half a point off, on pixel centres).
  EXPECT_NEAR(lines[0]->bounds.center().x, 50.5f, 0.01f);
  bool tick_found = false;
  for (const Shape* s : lines)
    if (std::abs(s->bounds.center().x - 6.75f) < 0.01f && std::abs(s->bounds.center().y - 200.5f) < 0.01f &&
        std::abs(s->size().y - 6) < 0.01f)
      tick_found = true;
  EXPECT_TRUE(tick_found);
}

TEST(MainPreviewDebugPoints, LitPointsAreDotsAndBlankPointsRings) {
  tk::UiHarness h;
  preview::MainPreview in;
  in.debug_show_points = true;
  in.point_frame = points({Point::at(0, 0), blank_at(0.5f, -0.5f), Point::at(std::nanf(""), 0)});
  const Frame f = run(h, in, {{0, 0}, {200, 200}});
  const auto lit = f.drawn.with(colors().text.to_imu32());
  const auto blank = f.drawn.with(colors().safety_red.to_imu32());
  ASSERT_EQ(lit.size(), 1u);
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_NEAR(lit[0]->bounds.center().x, 100, 0.05f);
  EXPECT_NEAR(lit[0]->bounds.center().y, 100, 0.05f);
  // Anti-aliasing takes half a point off the opaque part.
  EXPECT_NEAR(lit[0]->bounds.width() * 0.5f, preview::kDebugPointRadius, 0.65f);
  EXPECT_NEAR(blank[0]->bounds.center().x, 150, 0.05f);
  EXPECT_NEAR(blank[0]->bounds.center().y, 50, 0.05f);
  // A ring of radius 4 drawn one point wide (and its anti-aliased edge).
  EXPECT_NEAR(blank[0]->bounds.width() * 0.5f, preview::kBlankPointRadius, 1.1f);
  // Unfilled: its vertices lie on an inner and an outer edge (a filled
  // circle's opaque vertices all lie on one).
  float nearest = 1e9f, farthest = 0;
  for (const Vec2 p : blank[0]->points) {
    nearest = std::min(nearest, (p - Vec2{150, 50}).length());
    farthest = std::max(farthest, (p - Vec2{150, 50}).length());
  }
  EXPECT_GT(farthest - nearest, 2.0f);
  EXPECT_EQ(colors().safety_red, Color32::opaque(255, 0, 0));
}

TEST(MainPreviewBorder, ARoundedOutlineInsideTheSquare) {
  tk::UiHarness h;
  preview::MainPreview in;
  const Frame f = run(h, in, {{0, 0}, {200, 200}});
  ASSERT_EQ(h.drawn().strokes().size(), 1u);
  const auto& border = h.drawn().strokes()[0];
  EXPECT_EQ(border.rect, f.result.canvas_rect);
  EXPECT_EQ(border.width, 1.0f);
  EXPECT_EQ(border.radius, preview::kCornerRadius);
  EXPECT_EQ(border.align, 1);  // inside
  EXPECT_EQ(border.color, colors().canvas_border);
}

// Logs the steps as the canvas runs them.
class Recording final : public preview::PreviewInteraction {
 public:
  std::vector<std::string> calls;
  bool dragged = false;
  bool box_shown = true;
  void space_and_selection_box(preview::CanvasFrame&) override { calls.push_back("selection_box"); }
  void hover_and_drag(preview::CanvasFrame& f) override {
    calls.push_back("hover_and_drag");
    dragged = dragged || f.response.dragged;
  }
  void menus(preview::CanvasFrame&) override { calls.push_back("menus"); }
  void clicks_and_picking(preview::CanvasFrame&) override { calls.push_back("clicks"); }
  void paint_hover_halo(preview::CanvasFrame&) override { calls.push_back("halo"); }
  bool paint_selection_box(preview::CanvasFrame&) override {
    calls.push_back("paint_box");
    return box_shown;
  }
  void mask_editing(preview::CanvasFrame&) override { calls.push_back("mask"); }
  preview::DrawStep draw_overlay(preview::CanvasFrame& f) override {
    calls.push_back("draw");
    f.result.target_document = preview::MainPreviewResult::DocumentChange{{1}, {}};
    return {.objects = quorvexia::engine::clip::DrawObjectList{}, .changed = true, .document = preview::TargetDocument{}};
  }
};

TEST(MainPreviewInteraction, TheStepsRunInFrameOrder) {
  struct Case {
    bool mask;
    bool drawing;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {false, false, {"selection_box", "hover_and_drag", "menus", "clicks", "halo", "paint_box"}},
      {true, true, {"selection_box", "hover_and_drag", "menus", "clicks", "halo", "paint_box", "mask", "draw"}},
  };
  for (const Case& c : cases) {
    tk::UiHarness h;
    Recording steps;
    preview::DrawSession session;
    quorvexia::engine::clip::DrawSettings settings;
    settings.objects.push_back(quorvexia::engine::clip::DrawObject::line(3, {0, 0}, {1, 1}, {255, 0, 0}));
    preview::MainPreview in;
    in.interaction = &steps;
    if (c.mask) in.mask_shape = quorvexia::engine::clip::MaskShape{};
    if (c.drawing) in.draw_overlay = preview::DrawOverlay{{9}, &settings, {}, &session, false};
    const Frame f = run(h, in, {{0, 0}, {200, 200}});
    EXPECT_EQ(steps.calls, c.calls);
    const bool* shown = h.memory().peek<bool>(tk::Id::of(preview::kSelectionBoxShownKey));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(*shown);
    if (c.drawing) {
      // The overlay's working objects replace the drawing's.
      ASSERT_TRUE(f.result.draw_settings);
      EXPECT_TRUE(f.result.draw_settings->settings.objects.empty());
      EXPECT_TRUE(f.result.dragging);
      ASSERT_TRUE(f.result.target_document);
      EXPECT_EQ(f.result.target_document->target, preview::DrawTarget{9});
    }
  }
}

TEST(MainPreviewInteraction, WithoutItsStepsTheCanvasDragsOnlyToPanAndPicksNothing) {
  for (const bool pan : {false, true}) {
    tk::UiHarness h;
    Recording steps;
    preview::MainPreview in;
    in.enable_drag_to_pan = pan;
    in.interaction = &steps;
    h.pointer_to({100, 100});
    run(h, in, {{0, 0}, {200, 200}});
    h.press();
    run(h, in, {{0, 0}, {200, 200}});
    h.pointer_to({130, 120});
    run(h, in, {{0, 0}, {200, 200}});
    h.release();
    run(h, in, {{0, 0}, {200, 200}});
    EXPECT_EQ(steps.dragged, pan);

    // The default steps: a click picks nothing and no box is shown.
    in.interaction = nullptr;
    h.pointer_to({50, 50});
    run(h, in, {{0, 0}, {200, 200}});
    h.press();
    run(h, in, {{0, 0}, {200, 200}});
    h.release();
    const Frame f = run(h, in, {{0, 0}, {200, 200}});
    EXPECT_TRUE(nothing_happened(f.result));
    const bool* shown = h.memory().peek<bool>(tk::Id::of(preview::kSelectionBoxShownKey));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(*shown);
  }
}

// Paints a marker of its own colour from each painting step.
class Marking final : public preview::PreviewInteraction {
 public:
  static constexpr Color32 kHalo = Color32::opaque(1, 2, 3), kBox = Color32::opaque(4, 5, 6),
                           kMask = Color32::opaque(7, 8, 9), kDraw = Color32::opaque(10, 11, 12);
  static void mark(preview::CanvasFrame& f, Color32 c) {
    tk::Paint(f.ui).fill_rect({f.square.min, f.square.min + Vec2{10, 10}}, c);
  }
  void paint_hover_halo(preview::CanvasFrame& f) override { mark(f, kHalo); }
  bool paint_selection_box(preview::CanvasFrame& f) override {
    mark(f, kBox);
    return false;
  }
  void mask_editing(preview::CanvasFrame& f) override { mark(f, kMask); }
  preview::DrawStep draw_overlay(preview::CanvasFrame& f) override {
    mark(f, kDraw);
    return {};
  }
};

TEST(MainPreviewInteraction, ThePaintingStepsSitBetweenTheCanvasLayers) {
  tk::UiHarness h;
  Marking steps;
  preview::DrawSession session;
  session.layer_view = true;  // the output stays visible while drawing
  quorvexia::engine::clip::DrawSettings settings;
  preview::MainPreview in;
  in.interaction = &steps;
  in.show_oscilloscope_grid = true;
  in.geometry = green_quad();
  in.mask_shape = quorvexia::engine::clip::MaskShape{};
  in.draw_overlay = preview::DrawOverlay{{9}, &settings, {}, &session, false};
  const Frame f = run(h, in, {{0, 0}, {200, 200}});
  // The first shape of each colour, in draw order.
  auto first = [&](ImU32 color) {
    for (std::size_t i = 0; i < f.drawn.items.size(); ++i) {
      const int s = f.drawn.items[i].shape;
      if (s >= 0 && f.drawn.shapes[static_cast<std::size_t>(s)].has(color)) return static_cast<int>(i);
    }
    return -1;
  };
  const int order[] = {first(colors().canvas_bg.to_imu32()), first(colors().grid.to_imu32()),
                       first(Marking::kHalo.to_imu32()),     first(kGreen),
                       first(Marking::kBox.to_imu32()),      first(Marking::kMask.to_imu32()),
                       first(Marking::kDraw.to_imu32()),     first(colors().canvas_border.to_imu32())};
  for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_GE(order[i], 0) << i;
  for (std::size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
}

}  // namespace preview_canvas_test
