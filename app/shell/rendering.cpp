// The panel layout and the output preview windows. The panels and their
// views come with their own work; until then the window is one region,
// reported to the web API's snapshot. The output preview windows float
// over the main window, each showing its group's newest geometry.

#include <optional>

#include "app/shell/preview_app.hpp"
#include "app/shell/rendering/clip_editor.hpp"
#include "app/ui/preview/output_group_preview.hpp"
#include "app/ui/preview_worker.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/area.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app {

void PreviewApp::render_panels(toolkit::Ui& ui, const runtime::PipelineState& state) {
  // The panel layout comes with the views; the whole window is one region.
  panel_regions.clear();
  panel_regions.push_back(PanelRegion{"workspace", ui.display_rect()});
  // The Edit Clip area; its clip actions wait for the shell's clip handlers.
  if (ui_state.workspace_tab == WorkspaceTab::ClipEditor) {
    // The preview is drawn with the clip editor's frame: its rate is the
    // rate of these frames.
    if (state.selected_clip()) preview_rate.frame(now());
    (void)render_clip_editor(ui, ui.display_rect(), state, prefs->prefs(), ui_state.preview_focus, preview_fps,
                             preview_rate.measured(now()));
  }
}

void PreviewApp::show_output_previews(toolkit::Ui& ui) {
  // Floating windows down the main window's right edge, in group order.
  constexpr float kMargin = 12.0f;
  const toolkit::Rect display = ui.display_rect();
  const auto* built = preview_worker->latest() ? &preview_worker->latest()->window_previews : nullptr;
  std::optional<engine::geometry::PrebuiltGeometry> geometry;
  float top = display.min.y + kMargin;
  for (const std::uint32_t group : ui_state.output_previews) {
    const toolkit::Rect rect = toolkit::Rect::from_size({display.max.x - kMargin - kOutputPreviewSide, top},
                                                        {kOutputPreviewSide, kOutputPreviewSide});
    top += kOutputPreviewSide + kMargin;
    toolkit::AreaScope area(ui, toolkit::Id::of("output_preview_window", group), rect, toolkit::Layer::Popup);
    toolkit::Paint(ui).fill_rect(rect, ui::theme::current()->panel_bg);
    geometry.reset();
    if (built) {
      if (const auto it = built->find(group); it != built->end()) geometry = it->second;
    }
    auto lay = toolkit::Lay::column(rect, 0.0f);
    float side = 0.0f;
    ui::preview::output_group_preview::show_body(ui, lay, geometry, side);
    // The worker builds for the square as drawn, in pixels.
    preview_window_sizes[group] = side * ui.pixels_per_point();
  }
}

}  // namespace quorvexia::app
