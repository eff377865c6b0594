// The Edit Clip area in the window's frame: the layer-type picker for an
// empty grid cell, the columns and the sidebar for a selected clip, nothing
// on the other tabs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/rendering/clip_editor.hpp"
#include "app/ui/main_layout/main_layout.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "engine/clip/model/clip.hpp"
#include "shell_fixture.hpp"

namespace quorvexia::app::test {
namespace {

bool drawn(const toolkit::UiHarness& h, std::string_view text) {
  for (const auto& t : h.drawn().texts())
    if (t.text == text) return true;
  return false;
}

TEST(ShellClipEditor, AnEmptyCellShowsThePickerAndASelectedClipTheColumnsAndSidebar) {
  ShellFixture f;
  f.launch();
  f.frame();
  auto state = runtime::PipelineState::make_default();
  state.project.selected_cell = std::pair<std::uint64_t, std::uint64_t>{1, 2};
  f.show->publish(state);
  f.frame();
  EXPECT_FALSE(drawn(f.harness, ui::main_layout::kPickerHeader)) << "the Library tab shows no clip editor";

  f.app->ui_state.workspace_tab = WorkspaceTab::ClipEditor;
  f.frame();
  f.frame();
  EXPECT_TRUE(drawn(f.harness, ui::main_layout::kPickerHeader));
  EXPECT_TRUE(drawn(f.harness, "Mask"));
  EXPECT_FALSE(drawn(f.harness, "Macros"));

  engine::clip::Clip clip;
  clip.id = 41;
  clip.layers = engine::clip::LayerList(std::vector<engine::clip::Layer>{engine::clip::Layer{}});
  state.clips = std::make_shared<const std::vector<engine::clip::Clip>>(std::vector<engine::clip::Clip>{clip});
  state.selected_clip_id = 41;
  f.show->publish(state);
  f.frame();
  f.frame();
  EXPECT_FALSE(drawn(f.harness, ui::main_layout::kPickerHeader));
  for (const char* heading : {"Layer", "Modulators", "Macros", "Layers", "-- FPS"})
    EXPECT_TRUE(drawn(f.harness, heading)) << heading;
}

TEST(ShellClipEditor, ThePreviewsRateReadoutShowsTheRateOfTheFramesItIsDrawnIn) {
  ShellFixture f;
  f.launch();
  auto state = runtime::PipelineState::make_default();
  engine::clip::Clip clip;
  clip.id = 41;
  clip.layers = engine::clip::LayerList(std::vector<engine::clip::Layer>{engine::clip::Layer{}});
  state.clips = std::make_shared<const std::vector<engine::clip::Clip>>(std::vector<engine::clip::Clip>{clip});
  state.selected_clip_id = 41;
  f.show->publish(state);
  f.app->ui_state.workspace_tab = WorkspaceTab::ClipEditor;
  f.frame();
  EXPECT_TRUE(drawn(f.harness, "-- FPS")) << "nothing measured yet";
  // Twenty-five frames a second on the application's clock.
  for (int i = 0; i < 26; ++i) {
    f.advance(std::chrono::milliseconds(40));
    f.frame();
  }
  EXPECT_TRUE(drawn(f.harness, "25 FPS"));
  // Away from the Edit Clip area for over a second: the rate is lost.
  f.app->ui_state.workspace_tab = WorkspaceTab::Library;
  f.advance(std::chrono::milliseconds(1500));
  f.frame();
  f.app->ui_state.workspace_tab = WorkspaceTab::ClipEditor;
  f.frame();
  EXPECT_TRUE(drawn(f.harness, "-- FPS"));
}

}  // namespace
}  // namespace quorvexia::app::test
