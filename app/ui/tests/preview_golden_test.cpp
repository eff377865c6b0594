// The canvas as pixels: one frame drawn by the GL renderer on the offscreen
// EGL context and compared with its stored picture. Checkerboard, graticule
// and a fixed geometry painted by the GUI's painter, at one pixel per point.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/ui/preview/main_preview.hpp"
#include "app/ui/render/afterglow.hpp"
#include "app/ui/tests/draw_shapes.hpp"
#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "engine/geometry/preview.hpp"

namespace preview_golden_test {

namespace preview = quorvexia::app::ui::preview;
namespace geometry = quorvexia::engine::geometry;
namespace tk = quorvexia::app::ui::toolkit;
using quorvexia::engine::vectorizer::Point;

// A red square outline, a green diagonal and two lone blue points, built by
// the preview's own geometry builder.
geometry::PrebuiltGeometry fixed_geometry(float side) {
  auto lit = [](float x, float y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Point{1, r, g, b, x, y, 0};
  };
  auto blank = [](float x, float y) { return Point{0, 0, 0, 0, x, y, 1}; };
  const std::vector<Point> points = {
      blank(-0.6f, -0.6f),         lit(-0.6f, -0.6f, 255, 0, 0), lit(0.6f, -0.6f, 255, 0, 0),
      lit(0.6f, 0.6f, 255, 0, 0),  lit(-0.6f, 0.6f, 255, 0, 0),  lit(-0.6f, -0.6f, 255, 0, 0),
      blank(-0.4f, 0.4f),          lit(-0.4f, 0.4f, 0, 255, 0),  lit(0.4f, -0.4f, 0, 255, 0),
      blank(0.8f, 0.8f),           lit(0.8f, 0.8f, 0, 0, 255),   blank(-0.8f, 0.8f),
      lit(-0.8f, 0.8f, 0, 0, 255), blank(0, 0)};
  geometry::GeometryBuffers buffers;
  geometry::build_geometry_into({points, side, side, 3.0f, false, false}, buffers);
  return geometry::PrebuiltGeometry::take(buffers);
}

TEST(MainPreviewPicture, CheckerboardGraticuleAndGeometryLookAsStored) {
  constexpr int kSide = 160;
  tk::UiHarness h({.display_size = {kSide, kSide}});
  auto gl = tk::OffscreenRenderer::create(h.imgui(), h.fonts(), kSide, kSide);
  if (!gl) GTEST_SKIP() << "no EGL context: " << gl.error();
  h.set_font_upload([&] { (*gl)->sync_fonts(); });
  preview_test::allow_large_meshes(h.imgui());

  preview::MainPreview in;
  in.show_checkered = true;
  in.show_oscilloscope_grid = true;
  in.geometry = fixed_geometry(kSide);
  in.line_width = 3.0f;
  h.step([&](tk::Ui& ui) {
    tk::Lay lay = tk::Lay::column({{0, 0}, {kSide, kSide}}, 0.0f);
    in.show(ui, lay);
  });
  const tk::Image image = (*gl)->render(h.draw_data());
  ASSERT_EQ(image.width, kSide);
  ASSERT_EQ(image.height, kSide);

  const std::filesystem::path golden = std::filesystem::path(QUORVEXIA_PREVIEW_GOLDEN_DIR) / "main_preview_canvas.png";
  if (const char* write = std::getenv("QUORVEXIA_WRITE_GOLDEN"); write && std::string(write) == "1") {
    ASSERT_TRUE(tk::write_png(image, golden));
  }
  int w = 0, hgt = 0, channels = 0;
  unsigned char* stored = stbi_load(golden.c_str(), &w, &hgt, &channels, 4);
  ASSERT_NE(stored, nullptr) << golden;
  ASSERT_EQ(w, kSide);
  ASSERT_EQ(hgt, kSide);
  int off = 0;
  for (std::size_t i = 0; i < image.rgba.size(); ++i)
    if (std::abs(int(image.rgba[i]) - int(stored[i])) > 3) ++off;
  stbi_image_free(stored);
  EXPECT_EQ(off, 0) << "bytes beyond the tolerance";

  // And what it shows: a checker cell of each colour away from everything
  // else, the red outline's top edge, the green diagonal's middle.
  const auto pixel = [&](int x, int y) { return image.rgba.data() + (static_cast<std::size_t>(y) * kSide + x) * 4; };
  EXPECT_EQ(pixel(8, 8)[0], 23);    // row 0, column 0: even
  EXPECT_EQ(pixel(24, 8)[0], 48);   // row 0, column 1: odd
  EXPECT_GT(pixel(70, 32)[0], 200);  // the red outline
  EXPECT_LT(pixel(70, 32)[1], 60);
  EXPECT_GT(pixel(80, 80)[1], 200);  // the green diagonal over the centre lines
  EXPECT_LT(pixel(80, 80)[0], 60);
}

// The same geometry through the GPU path: the afterglow draws the lines
// where the painter would, over the background the painter laid.
TEST(MainPreviewPicture, TheAfterglowDrawsTheGeometryOnAGlRenderer) {
  constexpr int kSide = 160;
  tk::UiHarness h({.display_size = {kSide, kSide}});
  auto gl = tk::OffscreenRenderer::create(h.imgui(), h.fonts(), kSide, kSide);
  if (!gl) GTEST_SKIP() << "no EGL context: " << gl.error();
  h.set_font_upload([&] { (*gl)->sync_fonts(); });
  ASSERT_TRUE(quorvexia::app::ui::render::ensure_afterglow_resources((*gl)->callback_resources()));

  preview::MainPreview in;
  in.geometry = fixed_geometry(kSide);
  in.line_width = 3.0f;
  in.gpu_afterglow = false;
  in.glow = 0.3f;  // the bloom passes are placed and draw nothing yet
  h.step([&](tk::Ui& ui) {
    tk::Lay lay = tk::Lay::column({{0, 0}, {kSide, kSide}}, 0.0f);
    in.show(ui, lay);
  });
  ASSERT_EQ(h.ui().gpu_callbacks().size(), 3u);
  const tk::Image image = (*gl)->render(h.draw_data());
  const auto pixel = [&](int x, int y) { return image.rgba.data() + (static_cast<std::size_t>(y) * kSide + x) * 4; };
  EXPECT_GT(pixel(70, 32)[0], 200);  // the red outline
  EXPECT_LT(pixel(70, 32)[1], 60);
  EXPECT_GT(pixel(80, 80)[1], 200);  // the green diagonal
  EXPECT_LT(pixel(80, 80)[0], 60);
  EXPECT_EQ(pixel(50, 60)[0], 13);  // the plain background between them
}

}  // namespace preview_golden_test
