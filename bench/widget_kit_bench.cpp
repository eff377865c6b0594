// The widget kit in harness frames: a side panel of 40 set-backed boards
// (20 open, 10 of those scrolled out of view, each body 10 buttons), a grid
// of 200 buttons, and one spring step. Allocations are counted per steady
// frame (the goal is none).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/board/board.hpp"
#include "app/ui/board/board_separator.hpp"
#include "app/ui/components/button.hpp"
#include "app/ui/components/spring.hpp"
#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "testing/alloc_counter.hpp"

namespace widget_kit_bench {

namespace tk = quorvexia::app::ui::toolkit;
namespace ui = quorvexia::app::ui;

// Runs `frame` until the counter shows the steady state, then measures.
void run_frames(benchmark::State& state, tk::UiHarness& h, const std::function<void(tk::Ui&)>& frame) {
  for (int i = 0; i < 10; ++i) h.step(frame);
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) h.step(frame);
  state.counters["allocs_per_frame"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                       static_cast<double>(state.iterations());
}

void BM_BoardPanel(benchmark::State& state) {
  tk::UiHarness h({.display_size = {1280, 3300}, .record = false});
  if (!ui::add_kit_test_fonts(h.fonts())) state.SkipWithError("fonts");
  std::vector<std::string> names;
  ui::CollapsedSet collapsed;
  for (int i = 0; i < 40; ++i) {
    names.push_back("board_" + std::to_string(i));
    if (i % 2 == 1) collapsed.insert(names.back());
  }
  // About ten of the open boards fit in the view; the rest are culled.
  const tk::Rect view{{0, 0}, {1280, 3240}};
  struct Panel {
    std::vector<std::string>* names;
    ui::CollapsedSet* collapsed;
    tk::Rect view;
    int visible_bodies = 0;
    void operator()(tk::Ui& u) {
      u.push_clip(view);
      tk::Lay lay = tk::Lay::column({{10, 0}, {410, 100000}}, 0.0f);
      ui::Region region{u, lay, true};
      ui::board_separator::set_board_separators(u, true);
      visible_bodies = 0;
      for (const std::string& name : *names) {
        ui::CollapsingBoard{.title = name, .name = name}.show(region, *collapsed, [this](ui::Region& body) {
          ++visible_bodies;
          for (int b = 0; b < 10; ++b) (void)ui::Button("Mirror X").ui(body);
        });
      }
      ui::board_separator::set_board_separators(u, false);
      u.pop_clip();
    }
  } panel{&names, &collapsed, view};
  const std::function<void(tk::Ui&)> frame = std::ref(panel);
  run_frames(state, h, frame);
  state.counters["bodies_laid_out"] = panel.visible_bodies;
}
BENCHMARK(BM_BoardPanel)->Unit(benchmark::kMicrosecond);

void BM_ButtonGrid(benchmark::State& state) {
  tk::UiHarness h({.record = false});
  if (!ui::add_kit_test_fonts(h.fonts())) state.SkipWithError("fonts");
  const std::function<void(tk::Ui&)> frame = [](tk::Ui& u) {
    for (int row = 0; row < 20; ++row) {
      tk::Lay lay = tk::Lay::row({{10, 10 + row * 24.0f}, {1270, 30 + row * 24.0f}}, 4.0f);
      ui::Region region{u, lay, true};
      for (int col = 0; col < 10; ++col) (void)ui::Button("Refresh").ui(region);
    }
  };
  run_frames(state, h, frame);
}
BENCHMARK(BM_ButtonGrid)->Unit(benchmark::kMicrosecond);

void BM_SpringStep(benchmark::State& state) {
  ui::Spring spring{0.0f, 0.0f};
  float target = 100.0f;
  for (auto _ : state) {
    if (spring.step(target, 1.0f / 60.0f, ui::spring::kReorder, ui::spring::kReorderThreshold))
      target = -target;
    benchmark::DoNotOptimize(spring);
  }
}
BENCHMARK(BM_SpringStep);

}  // namespace widget_kit_bench
