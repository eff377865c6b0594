// The GUI toolkit: a busy harness frame, widget memory look-ups, font
// baking and offscreen frames on the software rasteriser.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/memory/memory.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"
#include "testing/alloc_counter.hpp"

namespace ui_bench {

using namespace quorvexia::app::ui::toolkit;

// 200 buttons (interaction, fill, label), 20 wrapped text layouts rebuilt in
// place and 5 open sticky popups with a few rows each.
struct BusyScene {
  std::vector<std::string> labels;
  std::vector<TextLayout> layouts;
  std::string paragraph =
      "Laser output group 3 follows the timeline's beat grid; its clips run on the show clock when unlocked.";

  BusyScene() : layouts(20) {
    for (int i = 0; i < 200; ++i) labels.push_back("Clip " + std::to_string(i));
  }
  void operator()(Ui& ui) {
    Paint paint(ui);
    Lay column = Lay::column(ui.display_rect().shrink(8), 4);
    for (int row = 0; row < 20; ++row) {
      Lay line = Lay::row(column.allocate(24), 4);
      for (int col = 0; col < 10; ++col) {
        const int i = row * 10 + col;
        const Rect r = line.allocate(90);
        const Response response =
            ui.interact(r, Id::of("bench_button", static_cast<std::uint64_t>(i)), Sense::click());
        paint.fill_rect(r, response.hovered ? Color32::gray(90) : Color32::gray(60), CornerRadii::all(3));
        paint.text(r.min + Vec2{6, 4}, nullptr, 14, Color32::gray(230), labels[static_cast<std::size_t>(i)]);
        if (col < 5 && row == 0) {
          PopupOptions options;
          options.sticky = true;
          options.background = Color32::gray(40);
          if (Popup popup{ui, Id::of("bench_popup", static_cast<std::uint64_t>(col)), response, options}) {
            for (int k = 0; k < 4; ++k) {
              const Rect item = popup.lay().allocate(20);
              ui.interact(item, Id::of("bench_popup_item", static_cast<std::uint64_t>(col * 4 + k)),
                          Sense::click());
              paint.text(item.min, nullptr, 14, Color32::gray(230), labels[static_cast<std::size_t>(k)]);
            }
          }
        }
      }
    }
    for (std::size_t i = 0; i < layouts.size(); ++i) {
      const TextRun run{UiHarness::kFamily, 14, 18, Color32::gray(200), paragraph};
      layouts[i].build(*ui.fonts(), run, {300.0f, 0});
      Paint p(ui);
      layouts[i].paint(p, {900.0f, 40.0f + 30.0f * static_cast<float>(i)});
    }
  }
};

void BM_HarnessFrame(benchmark::State& state) {
  UiHarness::Options options;
  options.record = false;
  UiHarness h(options);
  BusyScene scene;
  const std::function<void(Ui&)> frame = std::ref(scene);
  // Open the five popups: a click on each anchor.
  for (int col = 0; col < 5; ++col) {
    h.pointer_to({8 + 94.0f * static_cast<float>(col) + 10, 12});
    h.press();
    h.step(frame);
    h.release();
    h.step(frame);
  }
  h.pointer_to({1000, 700});
  for (int i = 0; i < 10; ++i) h.step(frame);
  std::size_t allocations = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const std::size_t before = quorvexia::heap::thread_allocations();
    h.step(frame);
    allocations += quorvexia::heap::thread_allocations() - before;
    ++frames;
  }
  int open = 0;
  for (int col = 0; col < 5; ++col)
    open += Popup::is_open(h.ui(), Id::of("bench_popup", static_cast<std::uint64_t>(col)));
  state.counters["popups_open"] = open;
  state.counters["vertices"] = h.draw_data()->TotalVtxCount;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_HarnessFrame)->Unit(benchmark::kMicrosecond);

void BM_UiMemoryGet(benchmark::State& state) {
  UiMemory memory;
  for (std::uint64_t i = 0; i < 10000; ++i) {
    memory.insert<float>(Id::of("bench_value", i), static_cast<float>(i));
    memory.insert<std::int32_t>(Id::of("bench_value", i), static_cast<std::int32_t>(i));
  }
  std::vector<Id> ids;
  for (std::uint64_t i = 0; i < 10000; i += 7) ids.push_back(Id::of("bench_value", i));
  std::size_t next = 0;
  for (auto _ : state) {
    float* v = memory.get<float>(ids[next]);
    benchmark::DoNotOptimize(v);
    next = next + 1 == ids.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_UiMemoryGet);

void BM_FontBake(benchmark::State& state) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  const std::vector<std::vector<std::string>> families = {
      {"DejaVuSans.ttf"},  {"DejaVuSans-Bold.ttf"},     {"DejaVuSansMono.ttf", "DejaVuSans.ttf"},
      {"DejaVuSerif.ttf"}, {"DejaVuSansCondensed.ttf"}, {"DejaVuSans-Oblique.ttf"}};
  for (auto _ : state) {
    FontRegistry fonts;
    for (std::size_t f = 0; f < families.size(); ++f) {
      std::vector<FontSource> sources;
      for (const std::string& file : families[f]) sources.push_back(FontSource::file(dejavu + file));
      const std::string name = "family" + std::to_string(f);
      (void)fonts.add_family(name, std::move(sources));
      for (const float size : {12.0f, 14.0f, 20.0f}) fonts.want(name, size);
    }
    auto baked = fonts.bake(1.0f);
    benchmark::DoNotOptimize(baked);
  }
}
BENCHMARK(BM_FontBake)->Unit(benchmark::kMillisecond)->Iterations(5);

// A scene of about `vertices` vertices: labelled rounded cards and a
// coloured mesh.
void BM_OffscreenFrame(benchmark::State& state) {
  const int target = static_cast<int>(state.range(0));
  UiHarness::Options options;
  options.record = false;
  UiHarness h(options);
  auto renderer = OffscreenRenderer::create(h.imgui(), h.fonts(), 1280, 720);
  if (!renderer) {
    state.SkipWithError(renderer.error().c_str());
    return;
  }
  h.set_font_upload([&] { (*renderer)->sync_fonts(); });
  std::vector<MeshVertex> mesh;
  std::vector<std::uint16_t> indices;
  // Cards take about 85 vertices each (rounded fill, outline, label).
  const int cards = target / 200;
  const int mesh_vertices = std::max(0, target - cards * 85);
  const int columns = 64;
  for (int i = 0; i < mesh_vertices; ++i) {
    const float x = 20.0f + 18.0f * static_cast<float>(i % columns);
    const float y =
        300.0f + 400.0f * static_cast<float>(i / columns) / static_cast<float>(mesh_vertices / columns + 1);
    mesh.push_back(
        {{x, y}, Color32::opaque(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 3), 200)});
  }
  for (int i = 0; i + 2 < mesh_vertices; ++i) {
    indices.push_back(static_cast<std::uint16_t>(i));
    indices.push_back(static_cast<std::uint16_t>(i + 1));
    indices.push_back(static_cast<std::uint16_t>(i + 2));
  }
  char label[32];
  const std::function<void(Ui&)> frame = [&](Ui& ui) {
    Paint paint(ui);
    for (int c = 0; c < cards; ++c) {
      const Rect r = Rect::from_size(
          {10.0f + 120.0f * static_cast<float>(c % 10), 10.0f + 28.0f * static_cast<float>(c / 10 % 10)},
          {110, 24});
      paint.fill_rect(r, Color32::gray(70), CornerRadii::all(4));
      paint.stroke_rect(r, 1, Color32::gray(120), CornerRadii::all(4), StrokeAlign::Inside);
      std::snprintf(label, sizeof label, "Cue %d", c);
      paint.text(r.min + Vec2{6, 4}, nullptr, 14, Color32::gray(230), label);
    }
    paint.mesh(mesh, indices);
  };
  h.step(frame);
  for (auto _ : state) {
    h.step(frame);
    Image image = (*renderer)->render(h.draw_data());
    benchmark::DoNotOptimize(image.rgba.data());
  }
  state.counters["vertices"] = h.draw_data()->TotalVtxCount;
}
BENCHMARK(BM_OffscreenFrame)->Arg(1350)->Arg(42000)->Unit(benchmark::kMillisecond);

}  // namespace ui_bench
