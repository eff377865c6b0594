// The clip editor's frame pieces: the layout with two columns of six open
// boards each (fake panels), alone and with the floating sidebar drawn over
// it (macros and layers boards of fake bodies, the preview pane), the focus
// arrangement, and the learn overlay's mapping lookup for 200 controls
// against 500 MIDI mappings. Allocations are counted per steady frame or call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/ui/board/board.hpp"
#include "app/ui/components/button.hpp"
#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/control_learn/overlay.hpp"
#include "app/ui/floating_sidebar/focus.hpp"
#include "app/ui/floating_sidebar/render.hpp"
#include "app/ui/floating_sidebar/sidebar.hpp"
#include "app/ui/main_layout/main_layout.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "engine/clip/model/clip.hpp"
#include "testing/alloc_counter.hpp"

namespace shell_views_bench {

namespace tk = quorvexia::app::ui::toolkit;
namespace ui = quorvexia::app::ui;
namespace fs = quorvexia::app::ui::floating_sidebar;
namespace cl = quorvexia::app::ui::control_learn;
namespace rt = quorvexia::runtime;

// Each column: six open boards of four buttons.
struct BoardPanels : ui::ClipEditorPanels {
  std::vector<std::string> names;
  ui::CollapsedSet collapsed;
  BoardPanels() {
    for (int i = 0; i < 12; ++i) names.push_back("board_" + std::to_string(i));
  }
  void boards(ui::Region& region, int first) {
    for (int i = first; i < first + 6; ++i) {
      ui::CollapsingBoard{.title = names[i], .name = names[i]}.show(region, collapsed, [](ui::Region& body) {
        for (int b = 0; b < 4; ++b) (void)ui::Button("Mirror X").ui(body);
      });
    }
  }
  std::vector<ui::ClipAction> clip_options(ui::Region& region) override {
    boards(region, 0);
    return {};
  }
  ui::ModulatorsPanelOutput modulators(ui::Region& region) override {
    boards(region, 6);
    return {};
  }
  void open_modulator_picker(tk::Ui&) override {}
};

// The sidebar's boards, each with a few buttons, and a preview that reports
// its square.
struct BoardBodies : fs::SidebarBodies {
  fs::MacrosBoardReport macros_board(ui::Region& region) override {
    for (int b = 0; b < 4; ++b) (void)ui::Button("Macro").ui(region);
    return {};
  }
  std::vector<quorvexia::engine::clip::ClipEdit> layers_board(ui::Region& region) override {
    for (int b = 0; b < 4; ++b) (void)ui::Button("Layer").ui(region);
    return {};
  }
  fs::PreviewReport main_preview(tk::Ui&, tk::Rect rect) override {
    fs::PreviewReport report;
    report.rect = rect;
    return report;
  }
};

quorvexia::engine::clip::Clip one_layer_clip() {
  namespace clip = quorvexia::engine::clip;
  clip::Layer layer;
  layer.id = 1;
  layer.name = "L1";
  clip::SimpleLayerCommon common;
  common.set_input_mode(clip::InputMode::Shape);
  layer.content = clip::LayerContent(std::move(common));
  std::vector<clip::Layer> layers;
  layers.push_back(std::move(layer));
  clip::Clip c;
  c.id = 1;
  c.layers = clip::LayerList(std::move(layers));
  return c;
}

// The columns of a 1920 x 1000 clip editor, with or without the floating
// sidebar (range 1) drawn after them as the shell does.
void BM_ClipEditorFrame(benchmark::State& state) {
  const bool with_sidebar = state.range(0) != 0;
  tk::UiHarness h({.display_size = {1920, 1000}, .record = false});
  if (!ui::add_kit_test_fonts(h.fonts())) state.SkipWithError("fonts");
  BoardPanels panels;
  BoardBodies bodies;
  const auto clip = one_layer_clip();
  fs::FpsMonitor fps;
  fps.points = 1200;
  const tk::Rect area{{0, 0}, {1920, 1000}};
  ui::ClipEditorInputs inputs;
  inputs.selected_clip = 1;
  fs::FloatingSidebarParams params;
  params.clip = &clip;
  params.fps = &fps;
  params.area = area;
  params.measured_rate = 60.0f;
  float sink = 0.0f;
  const auto frame = [&](tk::Ui& u) {
    const auto out = ui::show_clip_editor_columns(u, area, inputs, panels);
    sink += out.modulators_rect ? out.modulators_rect->width() : 0.0f;
    if (with_sidebar) {
      const auto sidebar = fs::render_floating_sidebar(u, params, bodies);
      sink += sidebar.preview.width();
    } else {
      const auto stack = fs::stack_layout(area, 212, false, true, fs::preferred_preview_side(u));
      sink += stack.preview.side;
    }
  };
  for (int i = 0; i < 10; ++i) h.step(frame);
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) h.step(frame);
  state.counters["allocs_per_frame"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                       static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ClipEditorFrame)->ArgName("sidebar")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FocusArrangement(benchmark::State& state) {
  const fs::FocusCompanions all{true, true, true, true};
  fs::focus::FocusLayout layout;
  float width = 1200.0f;
  fs::focus::arrange({{0, 0}, {width, 900}}, all, false, false, layout);
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    // Alternates between a layout that drops a column and one that keeps all.
    width = width == 1200.0f ? 1920.0f : 1200.0f;
    fs::focus::arrange({{0, 0}, {width, 900}}, all, false, false, layout);
    benchmark::DoNotOptimize(layout.preview_side);
  }
  state.counters["allocs_per_call"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_FocusArrangement);

void BM_LearnOverlayLookup(benchmark::State& state) {
  std::vector<std::pair<std::string, rt::MidiMapping>> mappings;
  for (int i = 0; i < 500; ++i) {
    rt::MidiMapping m;
    m.target = rt::target::OutputGroup{static_cast<std::uint64_t>(i), rt::OutputGroupParam::Opacity};
    m.channel = static_cast<std::uint8_t>(i % 16);
    m.source = rt::MidiSource::cc(static_cast<std::uint8_t>(i % 128));
    mappings.emplace_back(i % 2 ? "Port A" : "Port B", std::move(m));
  }
  const std::vector<std::string> ports{"Port A", "Port B"};
  quorvexia::app::MidiLearnState learn;
  learn.toggle();
  cl::LearnOverlayContext context;
  context.midi_mappings = mappings;
  context.connected_midi_ports = ports;
  context.midi_learn = &learn;
  std::vector<rt::ControlTarget> controls;
  // Every other control has a mapping, spread over the list.
  for (int i = 0; i < 200; ++i)
    controls.emplace_back(rt::target::OutputGroup{static_cast<std::uint64_t>(i * 5 / 2), rt::OutputGroupParam::Opacity});
  std::size_t found = 0;
  for (auto _ : state) {
    for (const auto& c : controls) {
      const auto m = cl::find_mapping(context, cl::Protocol::Midi, c);
      found += m ? m->label.size() : 0;
      found += cl::is_selected(context, c) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 200);
}
BENCHMARK(BM_LearnOverlayLookup)->Unit(benchmark::kMicrosecond);

}  // namespace shell_views_bench
