// The "Edit Clip" area of the window: the clip-editor columns or the
// layer-type picker, with the floating sidebar over them. Until the clip
// options, modulator and board bodies come, their panels show their headings
// only and the preview pane shows the main preview's empty canvas; the
// actions the area returns are handed back for the shell's handlers.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <optional>

#include <vector>

#include "app/ui/main_layout/clip_action.hpp"
#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui::toolkit {
class Ui;
}
namespace quorvexia::runtime {
struct PipelineState;
}
namespace quorvexia::engine::config_file {
struct AppPrefs;
}

namespace quorvexia::app::ui::floating_sidebar {
struct FpsMonitor;
}

namespace quorvexia::app {

// Draws the area in `area` from the newest published state; returns the
// clip actions of the frame. The preview's rate readout shows
// `measured_rate` through the shell's `fps`.
std::vector<ui::ClipAction> render_clip_editor(ui::toolkit::Ui& ui, ui::toolkit::Rect area,
                                               const runtime::PipelineState& state,
                                               const engine::config_file::AppPrefs& prefs, bool preview_focus,
                                               ui::floating_sidebar::FpsMonitor& fps,
                                               std::optional<float> measured_rate);

}  // namespace quorvexia::app
