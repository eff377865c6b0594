#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_image.h>

#include <cstdlib>
#include <vector>

#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/host/window.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "env_guard.hpp"
#include "temp_dir.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};
Decoded read_png(const std::string& path) {
  Decoded d;
  int channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &d.width, &d.height, &channels, 4);
  if (!pixels) return d;
  d.rgba.assign(pixels, pixels + static_cast<std::size_t>(d.width) * d.height * 4);
  stbi_image_free(pixels);
  return d;
}

TEST(UiOffscreen, AFrameRendersToTheSameBytesTwice) {
  engine::test::EnvGuard env;
  env.set("LP_NUM_THREADS", "1");
  UiHarness h;
  // Created smaller than the harness's display: it follows the frame's size.
  auto renderer = OffscreenRenderer::create(h.imgui(), h.fonts(), 640, 360);
  ASSERT_TRUE(renderer) << renderer.error();
  h.set_font_upload([&] { (*renderer)->sync_fonts(); });
  h.ui().set_textures(&(*renderer)->textures());
  const Color32 fill = Color32::opaque(40, 160, 220);
  h.step([&](Ui& ui) {
    Paint paint(ui);
    paint.shadow({{700, 100}, {900, 200}}, 12, {0, 0}, Color32::opaque(255, 255, 255));
    paint.fill_rect({{100, 100}, {300, 200}}, fill);
    paint.fill_rect({{400, 100}, {600, 200}}, Color32::from_unmultiplied(255, 128, 0, 128),
                    CornerRadii::all(12));
    paint.text({120, 220}, nullptr, 14, Color32::opaque(255, 255, 255), "Output 1 \xE2\x80\x94 armed");
  });
  engine::test::TempDir dir;
  ASSERT_TRUE((*renderer)->render_to_png(h.draw_data(), dir.file("a.png")));
  ASSERT_TRUE((*renderer)->render_to_png(h.draw_data(), dir.file("b.png")));
  EXPECT_EQ(engine::test::read_bytes(dir.file("a.png")), engine::test::read_bytes(dir.file("b.png")));

  const Decoded image = read_png(dir.file("a.png"));
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 720);
  auto at = [&](int x, int y) {
    return image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  };
  const std::uint8_t* centre = at(200, 150);
  EXPECT_EQ(centre[0], 40);
  EXPECT_EQ(centre[1], 160);
  EXPECT_EQ(centre[2], 220);
  // Half-transparent orange over the black clear colour: straight-alpha blending.
  EXPECT_NEAR(at(500, 150)[0], 128, 1);
  EXPECT_NEAR(at(500, 150)[1], 64, 1);
  EXPECT_EQ(at(50, 50)[0], 0);
  // The shadow: white inside the shape, fading over the blur, nothing beyond.
  EXPECT_EQ(at(800, 150)[0], 255);
  EXPECT_NEAR(at(700, 150)[0], 128, 16);
  EXPECT_EQ(at(680, 150)[0], 0);
  // Some text pixels are lit below the rectangle.
  int lit = 0;
  for (int y = 220; y < 240; ++y)
    for (int x = 120; x < 260; ++x) lit += at(x, y)[0] > 128;
  EXPECT_GT(lit, 20);
}

// The window tests run under xvfb-run (see the CMake file); run by hand
// without a display they have nothing to open.
bool have_display() { return std::getenv("DISPLAY") != nullptr; }

struct Window {
  FontRegistry fonts;
  std::unique_ptr<WindowHost> host;
  Window() {
    if (!fonts.add_family("sans", {FontSource::file(FontRegistry::kDejaVuSans)})) return;
    fonts.want("sans", 14);
    WindowOptions options;
    options.width = 640;
    options.height = 400;
    options.swap_interval = 0;
    auto opened = WindowHost::open(options, fonts);
    if (opened)
      host = std::move(*opened);
    else
      error = opened.error();
  }
  // Runs loop turns until `done` or 20 frames; repaints are asked for, so
  // each turn draws a frame without waiting.
  template <class F, class Done>
  void run(F&& frame, Done&& done) {
    for (int i = 0; i < 20 && !done() && host->is_open(); ++i) {
      host->ui().request_repaint();
      host->run_once(frame);
    }
  }
  std::string error;
};

TEST(UiWindow, ScreenshotArrivesInTheNextFrame) {
  if (!have_display()) GTEST_SKIP() << "needs a display; ctest runs it under xvfb-run";
  Window w;
  ASSERT_TRUE(w.host) << w.error;
  int frame = 0, asked_in = -1, answered_in = -1;
  std::shared_ptr<const Image> shot;
  w.run(
      [&](Ui& ui) {
        for (const InputEvent& e : ui.input().events())
          if (const auto* s = std::get_if<ScreenshotEvent>(&e)) {
            shot = s->image;
            answered_in = frame;
          }
        Paint(ui).fill_rect({{0, 0}, {640, 400}}, Color32::opaque(0, 200, 0));
        if (frame == 1) {
          ui.viewport().screenshot = true;
          asked_in = frame;
        }
        ++frame;
      },
      [&] { return shot != nullptr; });
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(answered_in, asked_in + 1);
  int width = 0, height = 0;
  w.host->framebuffer_size(width, height);
  EXPECT_EQ(shot->width, width);
  EXPECT_EQ(shot->height, height);
  EXPECT_EQ(shot->pixel(width / 2, height / 2)[1], 200);
}

TEST(UiWindow, CancelledCloseKeepsTheWindowOpen) {
  if (!have_display()) GTEST_SKIP() << "needs a display; ctest runs it under xvfb-run";
  Window w;
  ASSERT_TRUE(w.host) << w.error;
  bool cancel = true;
  int close_requests = 0;
  auto frame = [&](Ui& ui) {
    for (const InputEvent& e : ui.input().events())
      if (std::holds_alternative<CloseRequested>(e)) {
        ++close_requests;
        if (cancel) ui.viewport().cancel_close = true;
      }
  };
  w.run(frame, [] { return false; });
  w.host->request_close();
  w.run(frame, [&] { return close_requests == 1; });
  EXPECT_EQ(close_requests, 1);
  EXPECT_TRUE(w.host->is_open());
  w.run(frame, [] { return false; });  // stays open for later frames
  EXPECT_TRUE(w.host->is_open());
  cancel = false;
  w.host->request_close();
  w.run(frame, [&] { return close_requests == 2; });
  EXPECT_FALSE(w.host->is_open());
}

TEST(UiWindow, OpeningWithoutADisplayReturnsGlfwsText) {
  engine::test::EnvGuard env;
  env.unset("DISPLAY");
  env.unset("WAYLAND_DISPLAY");
  FontRegistry fonts;
  const auto opened = WindowHost::open({}, fonts);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "X11: The DISPLAY environment variable is missing");
}

TEST(UiWindow, InjectedPointerWinsOverTheWindowsOwn) {
  if (!have_display()) GTEST_SKIP() << "needs a display; ctest runs it under xvfb-run";
  Window w;
  ASSERT_TRUE(w.host) << w.error;
  // The window backend writes the real pointer into the renderer's context
  // every frame; the queue's position must win.
  w.host->ui().input().push(PointerMoved{{321, 123}});
  Response r;
  ImVec2 seen;
  w.run(
      [&](Ui& ui) {
        r = ui.interact({{300, 100}, {340, 140}}, Id::of("window_test_button"), Sense::click());
        seen = ImGui::GetIO().MousePos;
      },
      [&] { return r.hovered; });
  EXPECT_TRUE(r.hovered);
  EXPECT_EQ(seen.x, 321);
  EXPECT_EQ(seen.y, 123);
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
