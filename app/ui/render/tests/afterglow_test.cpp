// The afterglow effect on the offscreen EGL context: the targets are read
// back as floats (rows from the bottom, as GL keeps them) and the frame's
// composite from an 8-bit target.
#include "app/ui/render/afterglow.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace afterglow_test {

namespace render = quorvexia::app::ui::render;
namespace tk = quorvexia::app::ui::toolkit;
namespace geometry = quorvexia::engine::geometry;
using quorvexia::engine::vectorizer::Point;

struct Context {
  tk::UiHarness h;
  std::unique_ptr<tk::OffscreenRenderer> gl;
  tk::CallbackResources resources;
  render::AfterglowResources* afterglow = nullptr;
  Context() {
    auto made = tk::OffscreenRenderer::create(h.imgui(), h.fonts(), 64, 64);
    if (!made) return;
    gl = std::move(*made);
    auto created = render::AfterglowResources::create();
    EXPECT_TRUE(created) << (created ? "" : created.error());
    if (created) afterglow = &resources.insert(std::move(*created));
  }
  ~Context() { resources.clear(); }
};

struct Floats {
  int width = 0, height = 0;
  std::vector<float> rgba;
  const float* at(int x, int y) const { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  double sum(int channel) const {
    double s = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < rgba.size(); i += 4) s += rgba[i];
    return s;
  }
  bool all_zero() const {
    for (float v : rgba)
      if (v != 0.0f) return false;
    return true;
  }
};

Floats read(const render::HdrTarget& target) {
  Floats f{target.width, target.height, std::vector<float>(static_cast<std::size_t>(target.width) * target.height * 4)};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
  glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, f.rgba.data());
  return f;
}

void write(const render::HdrTarget& target, const std::vector<float>& rgba) {
  glBindTexture(GL_TEXTURE_2D, target.texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

// An 8-bit target the paint composites into, as the GUI's frame.
struct Screen {
  GLuint framebuffer = 0, colour = 0;
  int width, height;
  Screen(int w, int h) : width(w), height(h) {
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  ~Screen() {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
  }
  std::vector<std::uint8_t> paint(render::AfterglowCallback& c, tk::CallbackResources& resources) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    c.paint(tk::PaintInfo{}, resources);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
};

Point lit(float x, float y) { return Point{1, 255, 255, 255, x, y, 0}; }
Point blank(float x, float y) { return Point{0, 0, 0, 0, x, y, 1}; }

geometry::PrebuiltGeometry build(const std::vector<Point>& points, float size, float width = 4) {
  geometry::GeometryBuffers buffers;
  geometry::build_geometry_into(geometry::GeometryParams{points, size, size, width, false, false}, buffers);
  return geometry::PrebuiltGeometry::take(buffers);
}

// A vertical white line at frame x, the whole height.
geometry::PrebuiltGeometry vertical(float x, float size) { return build({lit(x, -1), lit(x, 1)}, size); }

render::AfterglowCallback callback(unsigned side, geometry::PrebuiltGeometry g, bool trail, float fade, float blur) {
  render::AfterglowCallback c;
  c.width = c.height = side;
  c.geometry = std::move(g);
  c.trail = trail;
  c.fade = fade;
  c.blur = blur;
  return c;
}

// The pixel column of frame x on a target of `side` pixels with 4-pixel lines.
int column(float x, int side) { return static_cast<int>(2 + (x + 1) / 2 * (side - 4)); }

TEST(Afterglow, WithoutATrailTheClipIsCompositedAndTheTrailStaysEmpty) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const int side = 64;
  struct Case {
    const char* name;
    std::vector<Point> points;
    bool line, dot;
  };
  const Case cases[] = {
      {"strokes only", {lit(-0.5f, -1), lit(-0.5f, 1)}, true, false},
      {"dots only", {blank(0, 0), lit(0.5f, 0), blank(0, 0)}, false, true},
      {"both", {lit(-0.5f, -1), lit(-0.5f, 1), blank(0, 0), lit(0.5f, 0)}, true, true},
  };
  for (const Case& c : cases) {
    auto cb = callback(side, build(c.points, side), false, 0, 0);
    cb.prepare(ctx.resources);
    const Floats clip = read(ctx.afterglow->clip());
    const Floats trail = read(ctx.afterglow->trail());
    EXPECT_TRUE(trail.all_zero()) << c.name;
    const int line_x = column(-0.5f, side), dot_x = column(0.5f, side), middle = side / 2;
    EXPECT_EQ(clip.at(line_x, middle)[3], c.line ? 1.0f : 0.0f) << c.name;
    EXPECT_EQ(clip.at(dot_x, middle)[3], c.dot ? 1.0f : 0.0f) << c.name;
    EXPECT_EQ(clip.at(middle, 5)[3], 0.0f) << c.name;

    Screen screen(side, side);
    const auto pixels = screen.paint(cb, ctx.resources);
    const auto at = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * side + x) * 4 + 3]; };
    EXPECT_EQ(at(line_x, middle), c.line ? 255 : 0) << c.name;
    EXPECT_EQ(at(dot_x, middle), c.dot ? 255 : 0) << c.name;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Afterglow, AtFadeOneTheTrailKeepsEveryFrameAtFullValue) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const int side = 64;
  for (const auto& g : {vertical(-0.5f, side), vertical(0.5f, side), geometry::PrebuiltGeometry::empty()}) {
    auto cb = callback(side, g, true, 1.0f, 0.0f);
    cb.prepare(ctx.resources);
  }
  const Floats trail = read(ctx.afterglow->trail());
  for (float x : {-0.5f, 0.5f}) {
    const float* p = trail.at(column(x, side), side / 2);
    EXPECT_EQ(p[0], 1.0f) << x;
    EXPECT_EQ(p[3], 1.0f) << x;
  }
  EXPECT_EQ(trail.at(side / 2, side / 2)[3], 0.0f);
}

TEST(Afterglow, BlurredTrailAtFadeOneKeepsItsLightOverFiftyFrames) {
  // The five-tap weights add up to exactly 1: a hundred blur passes keep
  // the light but for the half-float targets' rounding, about 5 % on the
  // software rasteriser (weights off by 1 % would lose 63 % of it).
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const int side = 96;
  auto first = callback(side, build({lit(0, -0.3f), lit(0, 0.3f)}, side), true, 1.0f, 0.5f);
  first.prepare(ctx.resources);
  auto none = callback(side, geometry::PrebuiltGeometry::empty(), true, 1.0f, 0.5f);
  none.prepare(ctx.resources);
  const double start = read(ctx.afterglow->trail()).sum(3);
  ASSERT_GT(start, side * 0.6 * 2);
  for (int frame = 0; frame < 50; ++frame) none.prepare(ctx.resources);
  const Floats trail = read(ctx.afterglow->trail());
  for (int channel : {0, 3}) {
    EXPECT_GT(trail.sum(channel) / start, 0.9) << channel;
    EXPECT_LT(trail.sum(channel) / start, 1.01) << channel;
  }
  EXPECT_LT(trail.at(side / 2, side / 2)[3], 0.5f) << "and it has spread";
}

TEST(Afterglow, HalfAfterglowHalvesALineInTwentyFrames) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const int side = 64;
  const float fade = std::pow(0.5f, 0.05f);
  EXPECT_NEAR(fade, 0.966f, 0.0005f);
  auto line = callback(side, vertical(0, side), true, fade, 0.0f);
  line.prepare(ctx.resources);
  auto none = callback(side, geometry::PrebuiltGeometry::empty(), true, fade, 0.0f);
  // The next frame adds the line to the trail and fades it once; nineteen more.
  for (int frame = 0; frame < 20; ++frame) none.prepare(ctx.resources);
  const Floats trail = read(ctx.afterglow->trail());
  const float* p = trail.at(column(0, side), side / 2);
  EXPECT_NEAR(p[0], 0.5f, 0.02f);
  EXPECT_NEAR(p[3], 0.5f, 0.02f);
}

TEST(Afterglow, ANewSizeClearsTheTrail) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const auto g = vertical(0, 64);
  for (int frame = 0; frame < 2; ++frame) {
    auto cb = callback(64, g, true, 1.0f, 0.0f);
    cb.prepare(ctx.resources);
  }
  ASSERT_FALSE(read(ctx.afterglow->trail()).all_zero());
  auto bigger = callback(80, g, true, 1.0f, 0.0f);
  bigger.prepare(ctx.resources);
  EXPECT_EQ(ctx.afterglow->width(), 80);
  EXPECT_TRUE(read(ctx.afterglow->trail()).all_zero());
  EXPECT_EQ(read(ctx.afterglow->clip()).at(40, 40)[3], 1.0f) << "the current clip";
}

TEST(Afterglow, GeometryIsUploadedOncePerSharedArrays) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const auto g = vertical(0, 64);
  const auto before = ctx.afterglow->counters().uploads;
  for (int frame = 0; frame < 3; ++frame) {
    auto cb = callback(64, g, false, 0, 0);
    cb.prepare(ctx.resources);
  }
  EXPECT_EQ(ctx.afterglow->counters().uploads, before + 1);
  auto same_content = callback(64, vertical(0, 64), false, 0, 0);
  same_content.prepare(ctx.resources);
  EXPECT_EQ(ctx.afterglow->counters().uploads, before + 2) << "new arrays, though equal";

  // Invisible: the geometry goes up, no pass runs and nothing is painted.
  auto hidden = callback(64, vertical(0.5f, 64), true, 1.0f, 0.0f);
  hidden.visible = false;
  const auto passes = ctx.afterglow->counters().passes;
  hidden.prepare(ctx.resources);
  EXPECT_EQ(ctx.afterglow->counters().uploads, before + 3);
  EXPECT_EQ(ctx.afterglow->counters().passes, passes);
  Screen screen(64, 64);
  const auto pixels = screen.paint(hidden, ctx.resources);
  for (std::uint8_t v : pixels) ASSERT_EQ(v, 0);
}

TEST(Afterglow, AShortBlurStepsThreeQuartersOfATexel) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const int side = 32, line = 16;
  auto empty = callback(side, geometry::PrebuiltGeometry::empty(), true, 1.0f, 0.0f);
  empty.prepare(ctx.resources);
  // A one-texel column in the trail.
  std::vector<float> rgba(static_cast<std::size_t>(side) * side * 4, 0.0f);
  for (int y = 0; y < side; ++y)
    for (int c = 0; c < 4; ++c) rgba[(static_cast<std::size_t>(y) * side + line) * 4 + c] = 1.0f;
  write(ctx.afterglow->trail(), rgba);
  auto blur = callback(side, geometry::PrebuiltGeometry::empty(), true, 1.0f, 0.1f);
  blur.pixels_per_point = 1.0f;
  blur.prepare(ctx.resources);
  const Floats trail = read(ctx.afterglow->trail());
  const int y = side / 2;
  // Taps at ±1.05 texels (1.4 steps of 0.75): 0.375 stays, 0.3125 × 0.95
  // lands beside, 0.3125 × 0.05 two beside; a step of 0.1 would keep 0.91.
  EXPECT_NEAR(trail.at(line, y)[0], 0.375f, 0.01f);
  EXPECT_NEAR(trail.at(line - 1, y)[0], 0.296875f, 0.01f);
  EXPECT_NEAR(trail.at(line + 2, y)[0], 0.015625f, 0.01f);
  float row = 0;
  for (int x = 0; x < side; ++x) row += trail.at(x, y)[0];
  EXPECT_NEAR(row, 1.0f, 0.01f);
  // Within a half-float step of each other.
  for (int d = 1; d <= 3; ++d) EXPECT_NEAR(trail.at(line - d, y)[0], trail.at(line + d, y)[0], 1e-4f) << d;
}

TEST(Afterglow, TheLightCompositeNormalisesToTheBrightestChannel) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const int side = 8;
  auto cb = callback(side, geometry::PrebuiltGeometry::empty(), false, 0, 0);
  cb.prepare(ctx.resources);
  std::vector<float> rgba;
  for (int i = 0; i < side * side; ++i) {
    const bool left = i % side < side / 2;
    rgba.insert(rgba.end(), left ? std::initializer_list<float>{2, 1, 0, 1} : std::initializer_list<float>{0, 0, 0, 1});
  }
  write(ctx.afterglow->clip(), rgba);
  Screen screen(side, side);
  glClearColor(0, 0, 0, 0);
  const auto pixels = screen.paint(cb, ctx.resources);
  EXPECT_EQ(pixels[0], 255);
  EXPECT_NEAR(pixels[1], 128, 1);
  EXPECT_EQ(pixels[2], 0);
  EXPECT_EQ(pixels[3], 255);
  const std::size_t right = (side - 1) * 4;
  EXPECT_EQ(pixels[right + 3], 0) << "black is transparent";
}

TEST(Afterglow, WithoutItsResourcesNothingIsDrawn) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  tk::CallbackResources none;
  auto cb = callback(32, vertical(0, 32), true, 0.9f, 0.3f);
  cb.prepare(none);
  Screen screen(32, 32);
  const auto pixels = screen.paint(cb, none);
  for (std::uint8_t v : pixels) ASSERT_EQ(v, 0);
  EXPECT_EQ(ctx.afterglow->counters().uploads, 0u);
  EXPECT_EQ(ctx.afterglow->counters().passes, 0u);
}

// The frame a user sees: last frames' diagonal fading in the trail, a dot
// and a short line in the clip, composited over black. Compared with the
// stored picture within 3 per channel; QUORVEXIA_WRITE_GOLDEN=1 writes it.
TEST(Afterglow, ATrailAndADotLookAsStored) {
  Context ctx;
  ASSERT_TRUE(ctx.afterglow);
  const int side = 96;
  for (int frame = 0; frame < 4; ++frame) {
    auto diagonal = callback(side, build({lit(-0.8f + 0.1f * frame, -0.8f), lit(0.8f, 0.6f - 0.1f * frame)}, side, 3),
                             true, 0.8f, 0.3f);
    diagonal.prepare(ctx.resources);
  }
  auto now = callback(side, build({blank(0, 0), lit(-0.5f, 0.6f), blank(0, 0), lit(0.2f, 0.7f), lit(0.7f, 0.7f)}, side, 8),
                      true, 0.8f, 0.3f);
  now.prepare(ctx.resources);
  Screen screen(side, side);
  auto pixels = screen.paint(now, ctx.resources);
  tk::Image image = tk::Image::blank(side, side);
  // GL's rows run from the bottom: the picture's from the top.
  for (int y = 0; y < side; ++y)
    std::copy_n(pixels.data() + static_cast<std::size_t>(side - 1 - y) * side * 4, side * 4,
                image.rgba.data() + static_cast<std::size_t>(y) * side * 4);

  const std::filesystem::path golden = std::filesystem::path(QUORVEXIA_RENDER_GOLDEN_DIR) / "afterglow_trail_and_dot.png";
  if (const char* write = std::getenv("QUORVEXIA_WRITE_GOLDEN"); write && std::string(write) == "1") {
    ASSERT_TRUE(tk::write_png(image, golden));
  }
  int w = 0, h = 0, channels = 0;
  unsigned char* stored = stbi_load(golden.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(stored, nullptr) << golden;
  ASSERT_EQ(w, side);
  ASSERT_EQ(h, side);
  int off = 0;
  for (std::size_t i = 0; i < image.rgba.size(); ++i)
    if (std::abs(int(image.rgba[i]) - int(stored[i])) > 3) ++off;
  stbi_image_free(stored);
  EXPECT_EQ(off, 0) << "bytes beyond the tolerance";
  // And what it shows, top row first: the dot (8 px lines) at frame
  // (-0.5, 0.6) opaque white, the faded trail dimmer.
  const auto pixel = [&](int x, int y) { return image.rgba.data() + (static_cast<std::size_t>(y) * side + x) * 4; };
  EXPECT_EQ(pixel(26, 74)[3], 255);
  EXPECT_EQ(pixel(26, 74)[0], 255);
  EXPECT_LT(pixel(76, 53)[3], 200);
  EXPECT_GT(pixel(76, 53)[3], 0);
}

TEST(Afterglow, TheResourcesAreMadeOnceAndStay) {
  tk::UiHarness h;
  auto gl = tk::OffscreenRenderer::create(h.imgui(), h.fonts(), 64, 64);
  ASSERT_TRUE(gl);
  tk::CallbackResources& resources = (*gl)->callback_resources();
  EXPECT_FALSE(resources.contains<render::AfterglowResources>());
  ASSERT_TRUE(render::ensure_afterglow_resources(resources));
  const auto* made = resources.get<render::AfterglowResources>();
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(render::ensure_afterglow_resources(resources));
  EXPECT_EQ(resources.get<render::AfterglowResources>(), made);
}

TEST(Afterglow, TargetSidesStayWithinTheGpusLimits) {
  struct Case {
    unsigned requested;
    int limit;
    int side;
  };
  for (const Case c : {Case{0, 16384, 1}, Case{1, 16384, 1}, Case{300, 16384, 300}, Case{4'000'000'000u, 16384, 16384},
                       Case{20000, 8192, 8192}, Case{5, 0, 1}})
    EXPECT_EQ(render::clamp_target_side(c.requested, c.limit), c.side) << c.requested;
  Context ctx;
  ASSERT_TRUE(ctx.gl);
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  const render::HdrTarget huge = render::create_hdr_texture(static_cast<unsigned>(limit) * 4, 1, "huge");
  EXPECT_EQ(huge.width, limit);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace afterglow_test
