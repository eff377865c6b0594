// The palette slot, deriving the renderer's style, a frame with an open
// context menu, baking the icon faces, and reading preferences with fractions.
#include <benchmark/benchmark.h>

#include <string>

#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/theme/context_menu.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/testing/harness.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "engine/config_file/app_prefs.hpp"
#include "engine/json/record.hpp"
#include "testing/alloc_counter.hpp"

namespace theme_bench {

namespace theme = quorvexia::app::ui::theme;
namespace tk = quorvexia::app::ui::toolkit;

void BM_ThemeCurrent(benchmark::State& state) {
  (void)theme::current();  // the slot exists
  const std::size_t before = quorvexia::heap::thread_allocations();
  for (auto _ : state) {
    auto palette = theme::current();
    benchmark::DoNotOptimize(palette->accent);
  }
  state.counters["allocs"] = static_cast<double>(quorvexia::heap::thread_allocations() - before);
}
BENCHMARK(BM_ThemeCurrent);

void BM_ThemeInstall(benchmark::State& state) {
  tk::UiHarness h({.record = false});
  const theme::ThemeColors palette = theme::ThemeColors::dark();
  for (auto _ : state) theme::install(palette, h.imgui());
}
BENCHMARK(BM_ThemeInstall)->Unit(benchmark::kMicrosecond);

void BM_ContextMenuFrame(benchmark::State& state) {
  tk::UiHarness h({.record = false});
  const tk::Rect widget{{100, 100}, {300, 140}};
  auto frame = [&] {
    h.step([&](tk::Ui& ui) {
      const tk::Response r = ui.interact(widget, tk::Id::of("slot"), tk::Sense::click());
      theme::context_menu_requested(ui, r, [](theme::ContextMenu& menu) {
        for (const char* item : {"Copy", "Paste", "Duplicate", "Rename", "Delete", "Add laser profile"})
          menu.item(item);
      });
    });
  };
  h.pointer_to({150, 120});
  h.press(tk::PointerButton::Secondary);
  frame();
  h.release(tk::PointerButton::Secondary);
  frame();
  h.pointer_to({170, 150});
  for (auto _ : state) frame();
}
BENCHMARK(BM_ContextMenuFrame)->Unit(benchmark::kMicrosecond);

// Regular, fill and bold, each at 14 and 20.
void BM_IconFontBake(benchmark::State& state) {
  for (auto _ : state) {
    tk::FontRegistry fonts;
    if (!quorvexia::app::ui::icon_font::add_fonts(fonts)) state.SkipWithError("faces");
    for (std::string_view family :
         {quorvexia::app::ui::icon_font::kRegularFamily, quorvexia::app::ui::icon_font::kFillFamily,
          quorvexia::app::ui::icon_font::kBoldFamily})
      for (float size : {14.0f, 20.0f}) fonts.want(family, size);
    benchmark::DoNotOptimize(fonts.bake(1.0f));
  }
}
BENCHMARK(BM_IconFontBake)->Unit(benchmark::kMillisecond);

void BM_PrefsReadWithFractions(benchmark::State& state) {
  quorvexia::engine::config_file::AppPrefs prefs;
  prefs.web_api.paired_devices.push_back({"Phone", std::string(64, 'a'), 0, 0});
  std::string text = quorvexia::engine::json::to_file_text(prefs);
  // Fractions as older versions wrote them: percentages.
  for (const std::string_view key : {"\"afterglow\": 0.0", "\"afterglow_blur\": 0.3", "\"glow\": 0.3"}) {
    const auto at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), std::string(key.substr(0, key.find(':'))) + ": 30");
  }
  for (auto _ : state) {
    auto read = quorvexia::engine::json::from_text<quorvexia::engine::config_file::AppPrefs>(text);
    if (!read) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_PrefsReadWithFractions)->Unit(benchmark::kMicrosecond);

}  // namespace theme_bench
