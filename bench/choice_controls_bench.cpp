// The dropdown and the choice controls in harness frames: one frame of an
// open dropdown of 500 items filtered by "a b" (time and allocations per
// frame), the filter matcher and the highlight mover over 10,000 rows, and a
// frame of 50 select boxes and 5 tab strips (allocations per steady frame;
// the goal is none).
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/components/dropdown.hpp"
#include "app/ui/components/select.hpp"
#include "app/ui/components/tabs.hpp"
#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "testing/alloc_counter.hpp"

namespace choice_controls_bench {

namespace tk = quorvexia::app::ui::toolkit;
namespace ui = quorvexia::app::ui;
namespace icons = quorvexia::app::ui::icon_font::icons;

std::vector<std::string> labels(std::size_t n) {
  static const char* const words[] = {"Sine", "Square", "Saw", "Pulse", "Noise", "Ramp", "Bounce", "Step"};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(std::string(words[i % 8]) + " " + words[(i / 8) % 8] + " " + std::to_string(i));
  return out;
}

void BM_DropdownOpenFrame(benchmark::State& state) {
  tk::UiHarness h({.record = false});
  if (!ui::add_kit_test_fonts(h.fonts())) state.SkipWithError("fonts");
  const std::vector<std::string> names = labels(500);
  tk::Response box;
  const std::function<void(tk::Ui&)> frame = [&](tk::Ui& u) {
    tk::Lay lay = tk::Lay::column({{10, 10}, {400, 700}}, 0.0f);
    ui::Region region{u, lay, true};
    box = ui::Select("Waveform").ui(region);
    ui::Dropdown<std::size_t> d;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i % 50 == 0) d.header("Group");
      d.item(i, ui::DropdownItem::make(names[i]).with_selected(i == 250));
    }
    benchmark::DoNotOptimize(std::move(d).show(u, box));
  };
  h.step(frame);
  tk::Popup::open(h.ui(), ui::dropdown::popup_id(box));
  h.step(frame);
  h.type("a b");
  for (int i = 0; i < 5; ++i) h.step(frame);
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) h.step(frame);
  state.counters["allocs_per_frame"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_DropdownOpenFrame)->Unit(benchmark::kMicrosecond);

void BM_FilterMatch(benchmark::State& state) {
  const std::vector<std::string> names = labels(10000);
  const std::vector<std::string> tokens = ui::query_tokens("a b");
  for (auto _ : state) {
    std::size_t matches = 0;
    for (const std::string& n : names) matches += ui::filter_match(n, tokens).has_value();
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_FilterMatch)->Unit(benchmark::kMicrosecond);

void BM_NavStep(benchmark::State& state) {
  std::vector<ui::NavRow> rows(10000);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].enabled = i % 5 != 0;
  const ui::NavKey keys[] = {ui::NavKey::Down, ui::NavKey::PageDown, ui::NavKey::Up, ui::NavKey::PageUp,
                             ui::NavKey::End,  ui::NavKey::Home};
  std::optional<std::size_t> at = 1;
  std::size_t k = 0;
  for (auto _ : state) {
    at = ui::step(rows, at, keys[k], 13);
    k = (k + 1) % std::size(keys);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_NavStep);

void BM_SelectAndTabs(benchmark::State& state) {
  tk::UiHarness h({.display_size = {1280, 2000}, .record = false});
  if (!ui::add_kit_test_fonts(h.fonts())) state.SkipWithError("fonts");
  const std::vector<std::string> names = labels(50);
  const ui::Tab tabs[] = {{"Layers", icons::magnifying_glass}, {"Clips", icons::check}, {"Output", icons::caret_down}};
  std::size_t tab = 1;
  const std::function<void(tk::Ui&)> frame = [&](tk::Ui& u) {
    tk::Lay lay = tk::Lay::column({{10, 0}, {410, 2000}}, 2.0f);
    ui::Region region{u, lay, true};
    for (const std::string& n : names) benchmark::DoNotOptimize(ui::Select(n).min_width(120.0f).ui(region));
    for (int i = 0; i < 5; ++i) tab = ui::Tabs{tabs, tab, true}.show(region).selected;
  };
  for (int i = 0; i < 10; ++i) h.step(frame);
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) h.step(frame);
  state.counters["allocs_per_frame"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_SelectAndTabs)->Unit(benchmark::kMicrosecond);

}  // namespace choice_controls_bench
