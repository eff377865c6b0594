// One afterglow frame on the offscreen EGL context (the software rasteriser
// where no GPU is present): prepare (trail passes, the multisampled clip of
// a 1,000-point frame and its resolve) and paint into an 8-bit target, up
// to glFinish. Arguments: side in pixels, trail on.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include "app/ui/render/afterglow.hpp"
#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace {

using namespace quorvexia;
namespace tk = app::ui::toolkit;

void BM_AfterglowFrame(benchmark::State& state) {
  const auto side = static_cast<unsigned>(state.range(0));
  tk::UiHarness h;
  auto gl = tk::OffscreenRenderer::create(h.imgui(), h.fonts(), 64, 64);
  if (!gl) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  tk::CallbackResources resources;
  auto created = app::ui::render::AfterglowResources::create();
  if (!created) {
    state.SkipWithError(created.error().c_str());
    return;
  }
  resources.insert(std::move(*created));

  std::vector<engine::vectorizer::Point> points;
  for (int i = 0; i < 1000; ++i) {
    const float t = 6.2831853f * static_cast<float>(i) / 1000.0f;
    points.push_back({1, 255, static_cast<std::uint8_t>(i % 255), 60, 0.9f * std::sin(3 * t), 0.9f * std::cos(5 * t),
                      static_cast<std::uint8_t>(i % 100 == 0 ? 1 : 0)});
  }
  engine::geometry::GeometryBuffers buffers;
  engine::geometry::build_geometry_into(
      engine::geometry::GeometryParams{points, static_cast<float>(side), static_cast<float>(side), 2, false, false},
      buffers);

  app::ui::render::AfterglowCallback callback;
  callback.width = callback.height = side;
  callback.geometry = engine::geometry::PrebuiltGeometry::take(buffers);
  callback.trail = state.range(1) != 0;
  callback.fade = 0.966f;
  callback.blur = 0.3f;

  GLuint framebuffer = 0, colour = 0;
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(side), static_cast<GLsizei>(side));
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

  auto frame = [&] {
    callback.prepare(resources);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(side), static_cast<GLsizei>(side));
    callback.paint(tk::PaintInfo{}, resources);
    glFinish();
  };
  // Targets, upload and the rasteriser's compiled shaders come with the first.
  frame();
  for (auto _ : state) frame();
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteRenderbuffers(1, &colour);
  resources.clear();
}
BENCHMARK(BM_AfterglowFrame)
    ->ArgsProduct({{512, 1024}, {0, 1}})
    ->ArgNames({"side", "trail"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
