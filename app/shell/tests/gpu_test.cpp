// The shell's frame on the offscreen GL host: the afterglow's resources are
// made for the renderer, and an open output preview window shows its
// group's frame.

#include <gtest/gtest.h>

#include "app/ui/preview_worker.hpp"
#include "app/ui/render/afterglow.hpp"
#include "app/ui/toolkit/host/offscreen.hpp"
#include "env_guard.hpp"
#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

TEST(ShellGpu, AnOpenOutputPreviewShowsItsGroupsFrame) {
  engine::test::EnvGuard env;
  env.set("LP_NUM_THREADS", "1");
  ShellFixture f;
  auto gl = toolkit::OffscreenRenderer::create(f.harness.imgui(), f.harness.fonts(), 1280, 720);
  ASSERT_TRUE(gl) << gl.error();
  f.harness.set_font_upload([&] { (*gl)->sync_fonts(); });
  f.harness.ui().set_textures(&(*gl)->textures());
  auto seams = f.seams();
  seams.gpu_resources = &(*gl)->callback_resources();
  f.app = PreviewApp::launch(f.configs(), {}, std::move(seams));

  // A horizontal white line across the middle of group 3's frame.
  using engine::vectorizer::Point;
  auto state = runtime::PipelineState::make_default();
  state.group_frames = std::make_shared<const ui::GroupFrames>(ui::GroupFrames{
      {3, engine::vectorizer::PointFrame(std::make_shared<const std::vector<Point>>(
              std::vector<Point>{Point{1, 255, 255, 255, -0.6f, 0, 0}, Point{1, 255, 255, 255, 0.6f, 0, 0}}))}});
  f.show->publish(std::move(state));
  f.app->ui_state.output_previews.insert(3);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool built = false;
  while (!built && std::chrono::steady_clock::now() < deadline) {
    f.frame();
    built = f.app->preview_worker->latest() && f.app->preview_worker->latest()->window_previews.contains(3);
  }
  ASSERT_TRUE(built);
  EXPECT_TRUE((*gl)->callback_resources().contains<ui::render::AfterglowResources>());

  f.frame();
  // The window's square, down the right edge.
  const toolkit::Rect display = f.harness.ui().display_rect();
  const toolkit::Rect square = toolkit::Rect::from_size({display.max.x - 12.0f - PreviewApp::kOutputPreviewSide, 12.0f},
                                                        {PreviewApp::kOutputPreviewSide, PreviewApp::kOutputPreviewSide});
  const toolkit::Image image = (*gl)->render(f.harness.draw_data());
  // Rows from the top, as the window shows them.
  const auto lit = [&](float x, float y) {
    const auto* p = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
    return p[0] > 128 && p[1] > 128 && p[2] > 128;
  };
  const toolkit::Vec2 centre = square.center();
  EXPECT_TRUE(lit(centre.x, centre.y));
  EXPECT_TRUE(lit(centre.x - square.width() * 0.2f, centre.y));
  // Beyond the line's ends and above it, nothing.
  EXPECT_FALSE(lit(square.min.x + 4, centre.y));
  EXPECT_FALSE(lit(centre.x, square.min.y + 20));
}

}  // namespace
}  // namespace quorvexia::app::test
