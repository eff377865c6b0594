// GPU paint callbacks: recorded by the harness without GL; on the offscreen
// EGL host the prepares run in order before the frame is drawn, the paints
// in order inside it with the viewport and scissor of their rectangles and
// the renderer's GL state put back after each.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/paint/gpu_callback.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "env_guard.hpp"

namespace quorvexia::app::ui::toolkit {
namespace {

struct GlSnapshot {
  GLboolean blend = 0, scissor = 0;
  GLint program = 0, framebuffer = 0, vertex_array = 0, blend_src = 0;
  bool operator==(const GlSnapshot&) const = default;
  static GlSnapshot take() {
    GlSnapshot s;
    s.blend = glIsEnabled(GL_BLEND);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vertex_array);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blend_src);
    return s;
  }
};

struct Journal {
  std::vector<std::string> events;
  std::vector<std::array<GLint, 4>> viewports;
  std::vector<std::array<GLint, 4>> scissors;
  std::vector<GlSnapshot> states;
};

// Counts every prepare of every frame; inserted once.
struct PrepareCount {
  int prepares = 0;
};

class Probe final : public GpuCallback {
 public:
  Probe(std::string name, Journal& journal, bool upsets_state) : name_(std::move(name)), journal_(journal), upsets_(upsets_state) {}
  void prepare(CallbackResources& resources) override {
    journal_.events.push_back("prepare " + name_);
    if (!resources.get<PrepareCount>()) resources.insert(std::make_shared<PrepareCount>());
    ++resources.get<PrepareCount>()->prepares;
    // Paints red over whatever is bound: the frame's clear must hide it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void paint(const PaintInfo& info, CallbackResources&) override {
    journal_.events.push_back("paint " + name_);
    std::array<GLint, 4> v{}, s{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    glGetIntegerv(GL_SCISSOR_BOX, s.data());
    journal_.viewports.push_back(v);
    journal_.scissors.push_back(s);
    journal_.states.push_back(GlSnapshot::take());
    EXPECT_EQ(v[0], info.viewport_x);
    EXPECT_EQ(v[3], info.viewport_height);
    // Green within the scissor: the rectangle on screen.
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (upsets_) {
      GLuint framebuffer = 0;
      glGenFramebuffers(1, &framebuffer);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glDisable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ZERO);
      glDisable(GL_SCISSOR_TEST);
      glUseProgram(0);
      glBindVertexArray(0);
      glViewport(0, 0, 1, 1);
      glBindTexture(GL_TEXTURE_2D, 0);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &framebuffer);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_bogus_);
    }
  }

 private:
  std::string name_;
  Journal& journal_;
  bool upsets_;
  GLuint framebuffer_bogus_ = 0;  // the default framebuffer: not the host's
};

const Rect kRectA{{100, 100}, {300, 200}};
const Rect kRectB{{400, 300}, {464, 364}};

TEST(GpuCallbacks, TheHarnessRecordsThemInOrderWithoutGl) {
  UiHarness h;
  Journal journal;
  h.step([&](Ui& ui) {
    add_gpu_callback(ui, kRectA, std::make_shared<Probe>("A", journal, false));
    add_gpu_callback(ui, kRectB, std::make_shared<Probe>("B", journal, false));
  });
  ASSERT_EQ(h.ui().gpu_callbacks().size(), 2u);
  EXPECT_EQ(h.ui().gpu_callbacks()[0]->rect.min.x, kRectA.min.x);
  EXPECT_EQ(h.ui().gpu_callbacks()[1]->rect.min.x, kRectB.min.x);
  EXPECT_TRUE(journal.events.empty());
  h.step([](Ui&) {});
  EXPECT_TRUE(h.ui().gpu_callbacks().empty()) << "a frame keeps only its own";
}

TEST(UiOffscreen, GpuCallbacksPrepareBeforeAndPaintInsideTheFrame) {
  engine::test::EnvGuard env;
  env.set("LP_NUM_THREADS", "1");
  UiHarness h;
  auto renderer = OffscreenRenderer::create(h.imgui(), h.fonts(), 1280, 720);
  ASSERT_TRUE(renderer) << renderer.error();
  h.set_font_upload([&] { (*renderer)->sync_fonts(); });
  h.ui().set_textures(&(*renderer)->textures());
  Journal journal;
  const Color32 blue = Color32::opaque(0, 0, 255);
  auto frame = [&](Ui& ui) {
    add_gpu_callback(ui, kRectA, std::make_shared<Probe>("A", journal, true));
    // Drawn by the renderer between the paints, with its state put back.
    Paint(ui).fill_rect({{600, 100}, {700, 200}}, blue);
    add_gpu_callback(ui, kRectB, std::make_shared<Probe>("B", journal, false));
  };
  h.step(frame);
  const Image image = (*renderer)->render(h.draw_data());

  EXPECT_EQ(journal.events, (std::vector<std::string>{"prepare A", "prepare B", "paint A", "paint B"}));
  ASSERT_EQ(journal.viewports.size(), 2u);
  EXPECT_EQ(journal.viewports[0], (std::array<GLint, 4>{100, 720 - 200, 200, 100}));
  EXPECT_EQ(journal.viewports[1], (std::array<GLint, 4>{400, 720 - 364, 64, 64}));
  EXPECT_EQ(journal.scissors[0], journal.viewports[0]);
  EXPECT_EQ(journal.scissors[1], journal.viewports[1]);
  // B finds the renderer's state as A found it, though A changed it all.
  EXPECT_EQ(journal.states[0], journal.states[1]);
  EXPECT_TRUE(journal.states[0].blend && journal.states[0].scissor);

  auto at = [&](int x, int y) { return image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4; };
  EXPECT_EQ(at(200, 150)[1], 255) << "A's paint in its rectangle";
  EXPECT_EQ(at(430, 330)[1], 255) << "B's paint in its rectangle";
  EXPECT_EQ(at(650, 150)[2], 255) << "the renderer's own drawing after A";
  EXPECT_EQ(at(50, 50)[0], 0) << "the prepares' red lies under the frame's clear";
  EXPECT_EQ(at(320, 150)[1], 0) << "nothing beyond A's rectangle";

  // The resource inserted on the first prepare lives on with the renderer.
  const PrepareCount* count = (*renderer)->callback_resources().get<PrepareCount>();
  ASSERT_NE(count, nullptr);
  h.step(frame);
  (*renderer)->render(h.draw_data());
  EXPECT_EQ((*renderer)->callback_resources().get<PrepareCount>(), count);
  EXPECT_EQ(count->prepares, 4);
  (*renderer)->callback_resources().insert(std::make_shared<PrepareCount>());
  EXPECT_EQ((*renderer)->callback_resources().get<PrepareCount>(), count) << "one value per type";
}

}  // namespace
}  // namespace quorvexia::app::ui::toolkit
