// The panel layout and the output preview windows. The panels and their
// views come with their own work; until then the window is one region,
// reported to the web API's snapshot.

#include <memory>

#include "app/shell/preview_app.hpp"
#include "app/ui/preview_worker.hpp"
#include "app/ui/render/afterglow.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/area.hpp"
#include "app/ui/toolkit/paint/gpu_callback.hpp"

namespace quorvexia::app {

void PreviewApp::render_panels(toolkit::Ui& ui, const runtime::PipelineState&) {
  // The panel layout comes with the views; the whole window is one region.
  panel_regions.clear();
  panel_regions.push_back(PanelRegion{"workspace", ui.display_rect()});
}

void PreviewApp::show_output_previews(toolkit::Ui& ui) {
  // Floating squares down the window's right edge, in group order.
  constexpr float kMargin = 12.0f;
  const toolkit::Rect display = ui.display_rect();
  const auto* built = preview_worker->latest() ? &preview_worker->latest()->window_previews : nullptr;
  float top = display.min.y + kMargin;
  for (const std::uint32_t group : ui_state.output_previews) {
    const toolkit::Rect rect = toolkit::Rect::from_size({display.max.x - kMargin - kOutputPreviewSide, top},
                                                        {kOutputPreviewSide, kOutputPreviewSide});
    top += kOutputPreviewSide + kMargin;
    toolkit::AreaScope area(ui, toolkit::Id::of("output_preview_window", group), rect, toolkit::Layer::Popup);
    const float side_px = kOutputPreviewSide * ui.pixels_per_point();
    preview_window_sizes[group] = side_px;
    if (!built) continue;
    const auto geometry = built->find(group);
    if (geometry == built->end()) continue;
    auto paint = std::make_shared<ui::render::AfterglowCallback>();
    paint->width = static_cast<std::uint32_t>(side_px);
    paint->height = static_cast<std::uint32_t>(side_px);
    paint->geometry = geometry->second;
    paint->pixels_per_point = ui.pixels_per_point();
    toolkit::add_gpu_callback(ui, rect, std::move(paint));
  }
}

}  // namespace quorvexia::app
