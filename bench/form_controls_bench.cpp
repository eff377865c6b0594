// The form controls in harness frames: a panel of 100 value inputs, 20
// sliders and 20 switches in labeled rows (allocations per steady frame; the
// goal is none, with the cached number texts), the slider's position-to-value
// mapping and the parsing of typed numbers.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/components/labeled_row.hpp"
#include "app/ui/components/slider_track.hpp"
#include "app/ui/components/switch.hpp"
#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/components/value_input.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "testing/alloc_counter.hpp"

namespace form_controls_bench {

namespace tk = quorvexia::app::ui::toolkit;
namespace ui = quorvexia::app::ui;

void BM_FormPanel(benchmark::State& state) {
  tk::UiHarness h({.display_size = {1280, 4000}, .record = false});
  if (!ui::add_kit_test_fonts(h.fonts())) state.SkipWithError("fonts");
  std::vector<std::string> labels;
  for (int i = 0; i < 140; ++i) labels.push_back("Setting " + std::to_string(i));
  std::array<double, 100> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.37 * static_cast<double>(i);
  std::array<float, 20> sliders{};
  std::array<bool, 20> switches{};
  const std::function<void(tk::Ui&)> frame = [&](tk::Ui& u) {
    tk::Lay lay = tk::Lay::column({{10, 0}, {410, 4000}}, 0.0f);
    ui::Region region{u, lay, true};
    std::size_t label = 0;
    for (double& v : values)
      ui::LabeledRow(labels[label++]).show(region, [&](ui::Region& c) {
        (void)ui::ValueInput<double>(v, 0.0, 100.0).decimals(2).suffix("ms").show(c);
      });
    for (float& v : sliders)
      ui::LabeledRow(labels[label++]).show(region, [&](ui::Region& c) {
        (void)ui::SliderTrack<float>(v, 0.0f, 1.0f).fill_from(0.0).width(160.0f).show(c);
      });
    for (bool& v : switches)
      ui::LabeledRow(labels[label++]).show(region, [&](ui::Region& c) { (void)ui::toggle_switch(c, v); });
  };
  for (int i = 0; i < 10; ++i) h.step(frame);
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) h.step(frame);
  state.counters["allocs_per_frame"] = static_cast<double>(quorvexia::heap::thread_allocations() - before) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_FormPanel)->Unit(benchmark::kMicrosecond);

void BM_ValueFromTrackPosition(benchmark::State& state) {
  float x = 0.0f;
  double sum = 0.0;
  for (auto _ : state) {
    sum += ui::slider_track::value_from_track_position(x, 5.0f, 150.0f, -1.0, 1.0, 2.0, 0.01, false, false);
    x = x > 160.0f ? 0.0f : x + 0.37f;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ValueFromTrackPosition);

void BM_ParseTyped(benchmark::State& state) {
  const std::array<std::string_view, 6> texts{"250ms", " 12.5 ms ", "1e3", "nan", "12msms", "-0.25"};
  std::size_t i = 0;
  for (auto _ : state) {
    auto out = ui::value_input::parse_typed(texts[i], std::string_view("ms"), 1.0, 0.0, 5000.0, false);
    benchmark::DoNotOptimize(out);
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ParseTyped);

}  // namespace form_controls_bench
