// An icon glyph drawn on the offscreen EGL host: the face's outline, not the
// missing-glyph box.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

namespace icon_font_gpu_test {

namespace icon_font = quorvexia::app::ui::icon_font;
namespace tk = quorvexia::app::ui::toolkit;

const tk::Color32 kWarning = tk::Color32::opaque(0xff, 0x89, 0x04);

// The 40×40 pixels around a glyph drawn at 14 in the regular face.
std::vector<std::uint8_t> draw_glyph(tk::UiHarness& h, tk::OffscreenRenderer& gl, std::string_view glyph) {
  for (int i = 0; i < 2; ++i)  // the second frame has the size baked
    h.step([&](tk::Ui& ui) {
      ImFont* font = ui.fonts()->font(icon_font::kRegularFamily, 14.0f);
      tk::Paint(ui).text({20, 20}, font, 14.0f, kWarning, glyph);
    });
  const tk::Image image = gl.render(h.draw_data());
  std::vector<std::uint8_t> out;
  for (int y = 10; y < 50; ++y)
    for (int x = 10; x < 50; ++x) out.insert(out.end(), image.pixel(x, y), image.pixel(x, y) + 4);
  return out;
}

TEST(IconFontGpu, WarningGlyphLightsWarningPixelsUnlikeAnUnmappedCodePoint) {
  tk::UiHarness h({.display_size = {200, 100}});
  ASSERT_TRUE(icon_font::add_fonts(h.fonts()));
  auto gl = tk::OffscreenRenderer::create(h.imgui(), h.fonts(), 200, 100);
  ASSERT_TRUE(gl) << gl.error();
  h.set_font_upload([&] { (*gl)->sync_fonts(); });
  h.ui().set_textures(&(*gl)->textures());

  const auto warning = draw_glyph(h, **gl, icon_font::icons::warning.glyph());
  // The outline is thin at 14: its pixels are the warning colour at their
  // coverage over the black background.
  std::size_t lit = 0;
  for (std::size_t i = 0; i < warning.size(); i += 4) {
    const int r = warning[i], g = warning[i + 1], b = warning[i + 2];
    if (r >= 100 && std::abs(g * kWarning.r - r * kWarning.g) <= 2 * kWarning.r &&
        std::abs(b * kWarning.r - r * kWarning.b) <= 2 * kWarning.r)
      ++lit;
  }
  EXPECT_GT(lit, 10u);
  const auto unmapped = draw_glyph(h, **gl, icon_font::Icon(0xEE90).glyph());
  EXPECT_NE(unmapped, warning);
}

}  // namespace icon_font_gpu_test
