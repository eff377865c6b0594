// The bloom callbacks the canvas places: without the bloom's resources in
// the renderer's map they draw nothing; with them, each pass hands its own
// fields over.
#include <gtest/gtest.h>

#include "app/ui/render/bloom.hpp"

namespace bloom_callbacks_test {

namespace render = quorvexia::app::ui::render;
namespace tk = quorvexia::app::ui::toolkit;

class Recorded final : public render::BloomResources {
 public:
  int renders = 0;
  int composites = 0;
  std::uint32_t width = 0;
  float glow = 0.0f;
  bool afterglow = false;
  void render(const render::BloomCallback& pass, const tk::PaintInfo&, tk::CallbackResources&) override {
    ++renders;
    width = pass.width;
    glow = pass.glow;
    afterglow = pass.afterglow;
  }
  void composite(float g, const tk::PaintInfo&) override {
    ++composites;
    glow = g;
  }
};

TEST(BloomCallbacks, DrawOnlyWithTheBloomsResources) {
  render::BloomCallback pass;
  pass.width = 320;
  pass.glow = 0.4f;
  pass.afterglow = true;
  render::BloomOverlayCallback overlay;
  overlay.glow = 0.6f;
  const tk::PaintInfo info;

  tk::CallbackResources none;
  pass.prepare(none);
  pass.paint(info, none);
  overlay.paint(info, none);  // nothing to draw with, and nothing fails

  tk::CallbackResources resources;
  auto bloom = std::make_shared<Recorded>();
  resources.insert<render::BloomResources>(bloom);
  pass.paint(info, resources);
  EXPECT_EQ(bloom->renders, 1);
  EXPECT_EQ(bloom->width, 320u);
  EXPECT_EQ(bloom->glow, 0.4f);
  EXPECT_TRUE(bloom->afterglow);
  overlay.paint(info, resources);
  EXPECT_EQ(bloom->composites, 1);
  EXPECT_EQ(bloom->glow, 0.6f);
}

}  // namespace bloom_callbacks_test
