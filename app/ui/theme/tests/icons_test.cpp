// Icon texts and the icon rows, drawn in the harness with the icon faces.
#include "app/ui/theme/icons.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/icon_font/icon_font.hpp"
#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/testing/harness.hpp"

namespace theme_icons_test {

namespace theme = quorvexia::app::ui::theme;
namespace tk = quorvexia::app::ui::toolkit;

constexpr std::string_view kWarning = "\xEE\x93\xA0";
constexpr std::string_view kCircle = "\xEE\x86\x8A";

struct Drawn {
  std::string text;
  tk::Color32 color;
  float size;
};

std::vector<Drawn> draw_row(const std::function<void(tk::Ui&, tk::Lay&)>& row) {
  tk::UiHarness h;
  EXPECT_TRUE(quorvexia::app::ui::icon_font::add_fonts(h.fonts()));
  for (int i = 0; i < 2; ++i)  // the second frame has the icon sizes baked
    h.step([&](tk::Ui& ui) {
      tk::Lay lay = tk::Lay::row({{10, 10}, {800, 60}}, 0.0f);
      row(ui, lay);
    });
  std::vector<Drawn> out;
  for (const auto& t : h.drawn().texts()) out.push_back({t.text, t.color, t.size});
  return out;
}

TEST(Icons, IconTextsSetFamilyAndSize) {
  const tk::TextRun view{"sans", 13.0f, 17.0f, tk::Color32::opaque(1, 2, 3), {}};
  struct Case {
    theme::styles::RichText text;
    std::string_view family;
    float size;
  };
  const theme::Icon warning{0xE4E0};
  const Case cases[] = {{theme::icon_text(warning), "phosphor-regular", 14.0f},
                        {theme::large_icon_text(warning), "phosphor-regular", 20.0f},
                        {theme::filled_icon_text(warning), "phosphor-fill", 14.0f}};
  for (const Case& c : cases) {
    const tk::TextRun run = c.text.run(view);
    EXPECT_EQ(run.family, c.family);
    EXPECT_EQ(run.size, c.size);
    EXPECT_EQ(run.text, kWarning);
    EXPECT_EQ(run.color, view.color);  // the caller's
  }
  EXPECT_EQ(theme::regular_family(), "phosphor-regular");
  EXPECT_EQ(theme::bold_family(), "phosphor-bold");
}

TEST(Icons, RowsDrawTheirIconAndTextInPaletteColours) {
  const theme::ThemeColors p = theme::ThemeColors::dark();
  struct Case {
    const char* name;
    std::function<void(tk::Ui&, tk::Lay&)> row;
    std::vector<Drawn> expected;
  };
  const Case cases[] = {
      {"dac selector", [](tk::Ui& ui, tk::Lay& l) { theme::dac_selector_warning(ui, l); },
       {{std::string(kWarning), p.warning, 14.0f}}},
      {"file input", [](tk::Ui& ui, tk::Lay& l) { theme::file_input_warning(ui, l, "File not found"); },
       {{std::string(kWarning), p.warning, 14.0f}, {"File not found", p.warning, 10.0f}}},
      {"file input, empty message", [](tk::Ui& ui, tk::Lay& l) { theme::file_input_warning(ui, l, ""); },
       {{std::string(kWarning), p.warning, 14.0f}, {"", p.warning, 10.0f}}},
      {"window header", [](tk::Ui& ui, tk::Lay& l) { theme::floating_window_header(ui, l, "Scope"); },
       {{"\xEE\xAB\xA2", tk::Color32::opaque(0x88, 0x8c, 0x90), 14.0f}, {"Scope", p.text, 14.0f}}},
      {"hint header", [](tk::Ui& ui, tk::Lay& l) { theme::onboarding_hint_header(ui, l, "Tip"); },
       {{"\xEE\x8B\x8E", tk::Color32::opaque(0x70, 0x73, 0x77), 14.0f},
        {"Tip", tk::Color32::opaque(0xf0, 0xf1, 0xf1), 14.0f}}},
      {"tour explanation", [](tk::Ui& ui, tk::Lay& l) { theme::tour_explanation(ui, l, "Drag a clip"); },
       {{"\xEE\x8B\x9C", tk::Color32::opaque(0x51, 0xa2, 0xff), 14.0f},
        {"Drag a clip", tk::Color32::opaque(0x51, 0xa2, 0xff), 12.0f}}},
      {"step done", [](tk::Ui& ui, tk::Lay& l) { theme::tour_step_done(ui, l); },
       {{"\xEE\x86\x84", p.success, 14.0f}, {"Done", p.success, 12.0f}}},
      {"all done", [](tk::Ui& ui, tk::Lay& l) { theme::tours_all_done(ui, l); },
       {{"\xEE\xA0\x9A", p.success, 14.0f}, {"All done. Nice work!", p.success, 12.0f}}},
  };
  for (const Case& c : cases) {
    const std::vector<Drawn> drawn = draw_row(c.row);
    // Both frames drew the row; the last one counts.
    ASSERT_EQ(drawn.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].text, c.expected[i].text) << c.name << " " << i;
      EXPECT_EQ(drawn[i].color, c.expected[i].color) << c.name << " " << i;
      EXPECT_EQ(drawn[i].size, c.expected[i].size) << c.name << " " << i;
    }
  }
}

TEST(Icons, MidiStatusCellKeepsItsWidthAndReturnsTheBoxsState) {
  const theme::ThemeColors p = theme::ThemeColors::dark();
  struct Case {
    bool enabled;
    bool connected;
    std::string text;
    tk::Color32 color;
  };
  const Case cases[] = {{false, false, " ", p.text},
                        {false, true, " ", p.text},
                        {true, true, std::string(kCircle), p.success},
                        {true, false, std::string(kCircle), p.icon_067}};
  for (const Case& c : cases) {
    tk::UiHarness h;
    ASSERT_TRUE(quorvexia::app::ui::icon_font::add_fonts(h.fonts()));
    bool state = c.enabled;
    tk::Rect used;
    auto frame = [&] {
      h.step([&](tk::Ui& ui) {
        tk::Lay lay = tk::Lay::row({{10, 10}, {800, 60}}, 0.0f);
        state = theme::midi_status_cell(ui, lay, tk::Id::of("midi", 1), c.enabled, c.connected, true);
        used = lay.used();
      });
    };
    frame();
    EXPECT_EQ(state, c.enabled);
    EXPECT_EQ(used.width(), 40.0f);
    ASSERT_EQ(h.drawn().texts().size(), 1u);
    EXPECT_EQ(h.drawn().texts()[0].text, c.text);
    EXPECT_EQ(h.drawn().texts()[0].color, c.color);
    h.pointer_to({15, 15});
    h.press();
    frame();
    h.release();
    frame();
    EXPECT_EQ(state, !c.enabled);
  }
}

}  // namespace theme_icons_test
