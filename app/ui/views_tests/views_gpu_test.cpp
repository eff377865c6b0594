// The layer-type picker and the floating sidebar drawn by the GL renderer on
// the offscreen host, saved as pictures and sampled.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/floating_sidebar/render.hpp"
#include "app/ui/main_layout/main_layout.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "clip_edit_fixtures.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace fs = quorvexia::app::ui::floating_sidebar;
namespace ui = quorvexia::app::ui;
namespace clip = quorvexia::engine::clip;

const tk::Color32 kCanvas = tk::Color32::opaque(200, 30, 30);

struct NoPanels : ui::ClipEditorPanels {
  std::vector<ui::ClipAction> clip_options(ui::Region&) override { return {}; }
  ui::ModulatorsPanelOutput modulators(ui::Region&) override { return {}; }
  void open_modulator_picker(tk::Ui&) override {}
};

struct CanvasBodies : fs::SidebarBodies {
  fs::MacrosBoardReport macros_board(ui::Region& region) override {
    tk::Paint(region.ui).fill_rect(region.lay.allocate(200.0f), tk::Color32::opaque(40, 40, 40));
    return {};
  }
  std::vector<clip::ClipEdit> layers_board(ui::Region&) override { return {}; }
  fs::PreviewReport main_preview(tk::Ui& u, tk::Rect rect) override {
    tk::Paint(u).fill_rect(rect, kCanvas);
    fs::PreviewReport r;
    r.rect = rect;
    return r;
  }
};

std::size_t count(const tk::Image& image, tk::Color32 c, tk::Rect within) {
  std::size_t n = 0;
  for (int y = static_cast<int>(within.min.y); y < static_cast<int>(within.max.y); ++y)
    for (int x = static_cast<int>(within.min.x); x < static_cast<int>(within.max.x); ++x) {
      const auto* p = image.pixel(x, y);
      if (std::abs(p[0] - c.r) <= 2 && std::abs(p[1] - c.g) <= 2 && std::abs(p[2] - c.b) <= 2) ++n;
    }
  return n;
}

TEST(ViewsGpu, ThePickerAndTheSidebarDrawWhereTheyBelong) {
  tk::UiHarness h({.display_size = {1400, 900}});
  ASSERT_TRUE(ui::add_kit_test_fonts(h.fonts()));
  auto gl = tk::OffscreenRenderer::create(h.imgui(), h.fonts(), 1400, 900);
  ASSERT_TRUE(gl) << gl.error();
  h.set_font_upload([&] { (*gl)->sync_fonts(); });
  h.ui().set_textures(&(*gl)->textures());
  const tk::Rect area{{0, 0}, {1400, 900}};
  // Kept in the build folder for a look; never beside the sources.
  const std::filesystem::path out = QUORVEXIA_VIEWS_PICTURE_DIR;

  // The picker of an empty cell, centred: its panel and nine cards.
  NoPanels panels;
  ui::ClipEditorInputs inputs;
  inputs.empty_cell = std::pair<std::uint64_t, std::uint64_t>{0, 0};
  for (int i = 0; i < 3; ++i) h.step([&](tk::Ui& u) { ui::show_clip_editor_columns(u, area, inputs, panels); });
  // The pointer over "Mask" lights its card.
  for (const auto& t : h.drawn().texts())
    if (t.text == "Mask") h.pointer_to(t.position + tk::Vec2{2, 2});
  for (int i = 0; i < 2; ++i) h.step([&](tk::Ui& u) { ui::show_clip_editor_columns(u, area, inputs, panels); });
  const tk::Image picker = (*gl)->render(h.draw_data());
  ASSERT_TRUE(tk::write_png(picker, out / "clip_editor_picker.png"));
  const tk::Rect panel_band{{492, 0}, {908, 900}};
  EXPECT_GT(count(picker, tk::Color32::opaque(23, 24, 25), panel_band), 10000u);
  EXPECT_GT(count(picker, tk::Color32::opaque(48, 50, 52), panel_band), 2000u);
  EXPECT_EQ(count(picker, tk::Color32::opaque(48, 50, 52), tk::Rect{{0, 0}, {480, 900}}), 0u);

  // The sidebar of a selected clip: the preview docked at the bottom right.
  const clip::Clip c = clip_edit_fixtures::clip_of({clip_edit_fixtures::simple_layer(1, clip::InputMode::Shape)});
  fs::FpsMonitor fps;
  CanvasBodies bodies;
  fs::FloatingSidebarParams params;
  params.clip = &c;
  params.fps = &fps;
  params.area = area;
  params.layers_board_open = false;
  for (int i = 0; i < 3; ++i) h.step([&](tk::Ui& u) { fs::render_floating_sidebar(u, params, bodies); });
  const tk::Image sidebar = (*gl)->render(h.draw_data());
  ASSERT_TRUE(tk::write_png(sidebar, out / "clip_editor_sidebar.png"));
  const tk::Rect preview{{1032, 532}, {1392, 892}};
  EXPECT_GT(count(sidebar, kCanvas, preview), 360u * 360u * 9 / 10);
  EXPECT_EQ(count(sidebar, kCanvas, tk::Rect{{0, 0}, {1020, 900}}), 0u);
  EXPECT_GT(count(sidebar, tk::Color32::opaque(40, 40, 40), tk::Rect{{1032, 8}, {1392, 208}}), 300u * 190u);
}

}  // namespace
