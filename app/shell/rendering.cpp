// The panel layout. The panels and their views come with their own work;
// until then the window is one region, reported to the web API's snapshot.

#include "app/shell/preview_app.hpp"
#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app {

void PreviewApp::render_panels(toolkit::Ui& ui, const runtime::PipelineState&) {
  // The panel layout comes with the views; the whole window is one region.
  panel_regions.clear();
  panel_regions.push_back(PanelRegion{"workspace", ui.display_rect()});
}

}  // namespace quorvexia::app
