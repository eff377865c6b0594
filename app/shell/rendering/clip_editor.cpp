#include "app/shell/rendering/clip_editor.hpp"

#include "app/ui/components/panel_heading.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/floating_sidebar/render.hpp"
#include "app/ui/main_layout/main_layout.hpp"
#include "app/ui/preview/main_preview.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::app {

namespace tk = ui::toolkit;
namespace fs = ui::floating_sidebar;

namespace {

// The columns' bodies come with their views; the columns show their headings.
struct EmptyPanels : ui::ClipEditorPanels {
  std::vector<ui::ClipAction> clip_options(ui::Region&) override { return {}; }
  ui::ModulatorsPanelOutput modulators(ui::Region&) override { return {}; }
  void open_modulator_picker(tk::Ui&) override {}
};

// The boards show their headings; the preview is the main preview's canvas.
struct CanvasBodies : fs::SidebarBodies {
  fs::MacrosBoardReport macros_board(ui::Region& region) override {
    ui::panel_heading::panel_heading(region, "Macros");
    return {};
  }
  std::vector<engine::clip::ClipEdit> layers_board(ui::Region& region) override {
    ui::panel_heading::panel_heading(region, "Layers");
    return {};
  }
  fs::PreviewReport main_preview(tk::Ui& u, tk::Rect rect) override {
    ui::preview::MainPreview preview;
    tk::Lay lay = tk::Lay::column(rect, 0.0f);
    const auto shown = preview.show(u, lay);
    fs::PreviewReport report;
    report.rect = shown.canvas_rect;
    return report;
  }
};

}  // namespace

std::vector<ui::ClipAction> render_clip_editor(tk::Ui& ui, tk::Rect area, const runtime::PipelineState& state,
                                               const engine::config_file::AppPrefs& prefs, bool preview_focus,
                                               fs::FpsMonitor& fps, std::optional<float> measured_rate) {
  const engine::clip::Clip* clip = state.selected_clip();
  ui::ClipEditorInputs inputs;
  if (clip) {
    inputs.selected_clip = clip->id;
    const auto* content = clip->layer_content_or_first(std::nullopt);
    inputs.node_graph_layer = content && content->layer_type() == engine::clip::LayerType::NodeGraph;
  } else {
    inputs.empty_cell = state.project.selected_cell;
  }
  const bool focus_available = !inputs.node_graph_layer;
  const bool focused = preview_focus && clip && focus_available;
  const auto layout = fs::focus::arrange(area, prefs.focus_companions, inputs.node_graph_layer, false);
  if (focused) inputs.columns = std::span<const fs::FocusColumn>(layout.columns);

  EmptyPanels panels;
  auto out = ui::show_clip_editor_columns(ui, area, inputs, panels);
  std::vector<ui::ClipAction> actions = std::move(out.clip_actions);
  if (!clip) return actions;

  CanvasBodies bodies;
  fs::FloatingSidebarParams params;
  params.focus_layout = &layout;
  params.clip = clip;
  params.fps = &fps;
  params.measured_rate = measured_rate;
  params.area = area;
  params.companions = prefs.focus_companions;
  params.preview_focused = focused;
  params.focus_available = focus_available;
  auto sidebar = fs::render_floating_sidebar(ui, params, bodies);
  for (auto& a : sidebar.clip_actions) actions.push_back(std::move(a));
  return actions;
}

}  // namespace quorvexia::app
