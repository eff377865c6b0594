// The widget gallery: every widget of the kit and every board form in one
// window, in two pages, each saved as a screenshot. Test-only: ctest runs it
// under a virtual X server with the software rasteriser and it fails when a
// screenshot is missing or a sampled widget shows the wrong colour.
//
//   ui_widget_gallery <output folder>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/board/board.hpp"
#include "app/ui/board/board_auto_expand.hpp"
#include "app/ui/board/board_separator.hpp"
#include "app/ui/components/badge.hpp"
#include "app/ui/components/block_button.hpp"
#include "app/ui/components/broken_badge.hpp"
#include "app/ui/components/button.hpp"
#include "app/ui/components/card_picker.hpp"
#include "app/ui/components/dropdown.hpp"
#include "app/ui/components/form_field.hpp"
#include "app/ui/components/help.hpp"
#include "app/ui/components/icon_button.hpp"
#include "app/ui/components/inherited_value_input.hpp"
#include "app/ui/components/labeled_row.hpp"
#include "app/ui/components/menubar.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/panel_heading.hpp"
#include "app/ui/components/range_slider_track.hpp"
#include "app/ui/components/rotary_dial.hpp"
#include "app/ui/components/section_header.hpp"
#include "app/ui/components/segmented_control.hpp"
#include "app/ui/components/select.hpp"
#include "app/ui/components/selectable_row.hpp"
#include "app/ui/components/settings_row.hpp"
#include "app/ui/components/slider_track.hpp"
#include "app/ui/components/switch.hpp"
#include "app/ui/components/tabs.hpp"
#include "app/ui/components/testing_fonts.hpp"
#include "app/ui/components/value_input.hpp"
#include "app/ui/icon_font/icon_names.hpp"
#include "app/ui/toolkit/host/offscreen.hpp"
#include "app/ui/toolkit/host/window.hpp"
#include "app/ui/theme/icons.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/layout/popup.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"

namespace {

namespace tk = quorvexia::app::ui::toolkit;
namespace ui = quorvexia::app::ui;
namespace icons = quorvexia::app::ui::icon_font::icons;
using ui::Region;

constexpr int kWidth = 1100;
constexpr int kHeight = 760;
constexpr tk::Vec2 kHoverPoint{552, 30};

// Where sampled widgets landed in the frame, for the checks.
struct Samples {
  tk::Rect primary_button{};
  tk::Rect danger_button{};
  tk::Rect block_primary{};
  tk::Rect separator_line{};
  tk::Rect board_header{};
  tk::Rect switch_on{};
  tk::Rect open_select{};
  tk::Rect dropdown_popup{};
  tk::Rect segment_pill{};
};

// What the choice controls edit from frame to frame.
struct ChoiceState {
  std::size_t waveform = 12;
  std::size_t source = 1;
  std::size_t tab = 0;
  std::size_t region = 1;
  bool opened = false;
};

// What the form controls edit from frame to frame.
struct FormState {
  double speed = 0.35;
  float hue = 200.0f;
  std::uint8_t channel = 128;
  float gamma = 2.2f;
  float volume = 0.6f;
  float red_low = 0.1f, red_high = 0.8f;
  bool enabled = true;
  bool muted = false;
  float macro = 0.42f;
  std::string name = "Laser A";
};

void section(Region& r, std::string_view title) {
  r.lay.allocate(6.0f);
  ui::SectionHeader{title, true}.paint(r.ui, r.lay.allocate(24.0f),
                                       {1.0f, ui::roles::panel_divider(*ui::theme::current())},
                                       ui::theme::current()->window_bg);
  r.lay.allocate(4.0f);
}

tk::Lay row_in(Region& r, float height) {
  return r.lay.child(r.lay.allocate(height), tk::Direction::LeftToRight, 8.0f);
}

void components_page(tk::Ui& u, Samples& s) {
  tk::Paint(u).fill_rect(u.display_rect(), ui::theme::current()->panel_bg);
  tk::Lay col = tk::Lay::column({{20, 10}, {520, 750}}, 4.0f);
  Region r{u, col, true};

  section(r, "Buttons");
  for (bool enabled : {true, false}) {
    tk::Lay row = row_in(r, 24.0f);
    Region rr{u, row, enabled};
    const tk::Response normal = ui::Button("Refresh").ui(rr);
    const tk::Response primary = ui::Button("Start tour").primary().ui(rr);
    ui::Button::accent_button("Export").ui(rr);
    const tk::Response danger = ui::Button("Revoke").danger().ui(rr);
    ui::Button("Exit Wizard").icon(icons::sign_out).ui(rr);
    ui::Button::from_icon(icons::plus).min_size({24, 24}).ui(rr);
    ui::Button("Skip this version").frame(false).ui(rr);
    (void)normal;
    if (enabled) {
      s.primary_button = primary.rect;
      s.danger_button = danger.rect;
    }
  }
  {
    tk::Lay row = row_in(r, 24.0f);
    Region rr{u, row, true};
    ui::Button("Fill").primary().fill(ui::theme::current()->success).ui(rr);
    ui::Button("Text colour").text_color(ui::theme::current()->warning).ui(rr);
    ui::Button("").min_size({30, 0}).ui(rr);
  }

  section(r, "Icon buttons");
  {
    tk::Lay row = row_in(r, 24.0f);
    Region rr{u, row, true};
    ui::icon_button::icon_button(rr, icons::arrow_up);
    ui::icon_button::icon_button_toggle(rr, icons::magnet, false, true);
    ui::icon_button::icon_button_toggle(rr, icons::magnet, true, false);
    ui::icon_button::icon_button_danger(rr);
    Region disabled{u, row, false};
    ui::icon_button::icon_button_toggle(disabled, icons::magnet, false, true);
    ui::icon_button::icon_button(disabled, icons::pencil_simple);
  }

  section(r, "Block buttons");
  {
    tk::Lay row = row_in(r, 42.0f);
    Region rr{u, row, true};
    s.block_primary = ui::block_button::sized_button(rr, "Add Laser", true, 0, false, false).rect;
    ui::block_button::sized_button(rr, "Previous", true, 1, false, false);
    ui::block_button::sized_button(rr, "Close", true, 1, false, true);
    ui::block_button::sized_button(rr, "Skip", true, 2, false, false);
  }
  {
    tk::Lay row = row_in(r, 42.0f);
    Region rr{u, row, true};
    ui::block_button::sized_button(rr, "Add Laser", false, 0, false, false);
    ui::block_button::sized_button(rr, "Previous", false, 1, false, false);
    ui::block_button::sized_button(rr, "Skip", false, 2, false, false);
  }
  ui::block_button::sized_button(r, "I agree & continue", true, 0, true, true);

  section(r, "Badges and headings");
  {
    tk::Lay row = row_in(r, 24.0f);
    Region rr{u, row, true};
    ui::badge::badge(rr, "LFO");
    ui::badge::badge(rr, "");
    const tk::Rect slot = rr.lay.allocate(tk::Vec2{40, 24});
    tk::Paint(u).fill_rect(slot, ui::theme::current()->widget_bg, tk::CornerRadii::all(3));
    ui::broken_badge::paint(u, slot.min);
  }
  ui::panel_heading::panel_heading(r, "Clip");

  // A hovered button with its help.
  tk::Lay side = tk::Lay::column({{540, 20}, {1080, 300}}, 4.0f);
  Region sr{u, side, true};
  ui::help(u, ui::Button("Tap").ui(sr),
           "Tap tempo\nA second line of help that is long enough to wrap at the "
           "tooltip's width of three hundred and twenty points.");
}

void boards_page(tk::Ui& u, Samples& s, ui::CollapsedSet& collapsed, ui::BoardSwitch& dotter) {
  tk::Paint(u).fill_rect(u.display_rect(), ui::theme::current()->panel_bg);
  ui::BoardServices::install(
      u, {.mark_hidden_owner = nullptr,
          .highlight_color = [](tk::Ui&, ui::TourTarget t) -> std::optional<tk::Color32> {
            return t.value == 1 ? std::optional(ui::theme::current()->accent) : std::nullopt;
          }});
  tk::Lay col = tk::Lay::column({{20, 10}, {420, 750}}, 0.0f);
  Region r{u, col, true};
  ui::board_separator::set_board_separators(u, true);
  ui::panel_heading::panel_heading(r, "Clip");
  const float header_top = r.lay.remaining().min.y;
  ui::CollapsingBoard{.title = "Camera", .name = "camera", .active = true}.show(r, collapsed, [&](Region& b) {
    ui::Button("Reset").ui(b);
    ui::Button("Mirror X").ui(b);
  });
  s.board_header = {{20, header_top}, {420, header_top + 26}};
  s.separator_line = {{20, r.lay.remaining().min.y + 8.0f}, {420, r.lay.remaining().min.y + 9.0f}};
  ui::CollapsingBoard{.title = "Dotter", .name = "dotter", .enable_switch = &dotter}.show(
      r, collapsed, [](Region& b) { ui::Button("Dots").ui(b); });
  const ui::TourTarget targets[] = {{1}};
  ui::CollapsingBoard{.title = "Color", .name = "color", .tour_targets = targets}.show(r, collapsed,
                                                                                       [](Region&) {});
  ui::CollapsingBoard{.title = "Shortcuts",
                      .name = "beam_shortcuts",
                      .header_extras = [](Region& e) { ui::icon_button::icon_button(e, icons::plus); }}
      .show(r, [](Region& b) { ui::Button("Front").ui(b); });
  ui::CollapsingBoard{.title = "Transform", .name = "transform"}.show(r, collapsed, [](Region&) {});
  ui::board_separator::set_board_separators(u, false);

  tk::Lay right = tk::Lay::column({{460, 10}, {860, 750}}, 0.0f);
  Region rr{u, right, true};
  ui::Board{
      .title = "Output Groups",
      .header_extras = [](Region& e) { ui::icon_button::icon_button_toggle(e, icons::plus, false, false); }}
      .show_inner(rr, [](Region& b) { ui::Button("Group 1").ui(b); });
  ui::Board{.title = "Scene"}.show_inner(rr, [](Region& b) { ui::badge::badge(b, "3D"); });
}

void forms_page(tk::Ui& u, Samples& s, FormState& f) {
  tk::Paint(u).fill_rect(u.display_rect(), ui::theme::current()->panel_bg);
  tk::Lay col = tk::Lay::column({{20, 10}, {460, 750}}, 4.0f);
  Region r{u, col, true};
  section(r, "Labeled rows");
  ui::LabeledRow("Speed").help("Playback speed").show(r, [&](Region& c) {
    ui::ValueInput<double>(f.speed, 0.0, 1.0).scale(100.0).decimals(0).suffix("%").show(c);
  });
  ui::LabeledRow("Hue").show(r, [&](Region& c) {
    ui::ValueInput<float>(f.hue, 0.0f, 360.0f).wrap(true).decimals(0).prefix("H").show(c);
  });
  ui::LabeledRow("DMX channel").show(r, [&](Region& c) {
    ui::ValueInput<std::uint8_t>(f.channel, 0, 255).speed(0.1).decimals(0).show(c);
  });
  ui::LabeledRow("Gamma").show(r, [&](Region& c) {
    ui::SliderTrack<float>(f.gamma, 1.0f, 4.0f).step(0.1).fill_from(0.0).reset_to(1.0f).width(160.0f).show(c);
  });
  ui::LabeledRow("Volume").show(r, [&](Region& c) {
    ui::SliderTrack<float>(f.volume, 0.0f, 1.0f).fill_from(0.0).width(160.0f).show(c);
  });
  ui::LabeledRow("Red range").show(r, [&](Region& c) {
    ui::RangeSliderTrack<float>(f.red_low, f.red_high, 0.0f, 1.0f, 200.0f, tk::Color32{230, 40, 40, 255})
        .reset_range(0.0f, 1.0f)
        .show(c);
  });
  ui::LabeledRow("Enabled").show(r, [&](Region& c) { s.switch_on = ui::toggle_switch(c, f.enabled).rect; });
  ui::LabeledRow("Muted").show(r, [&](Region& c) { ui::toggle_switch(c, f.muted); });
  ui::LabeledRow("A label long enough to be cut after its second row of text").show(r, [](Region&) {});
  ui::LabeledRow("Fade").show(r, [&](Region& c) {
    ui::InheritedValueInput(ui::InheritedState::inherited(2.5f)).show(c);
    ui::InheritedValueInput(ui::InheritedState::overridden(1.0f)).show(c);
    ui::InheritedValueInput(ui::InheritedState::overridden_hold()).show(c);
  });
  ui::LabeledRow("Macro").show(r, [&](Region& c) {
    ui::RotaryDial(f.macro).second_marker(0.7f).ui(c);
    float automation = 0.8f;
    ui::RotaryDial(automation).read_only().ui(c);
  });

  tk::Lay side = tk::Lay::column({{500, 10}, {1080, 750}}, 4.0f);
  Region sr{u, side, true};
  section(sr, "Settings rows");
  ui::settings_row_stack().push_back(0);
  ui::SettingsRow("Name").show(sr, [&](Region& c) {
    ui::form_field::name_field_input(c, {"laser_name", 1}, f.name, 220.0f);
  });
  ui::SettingsRow("Scan rate").help("Points per second the DAC plays").show(sr, [&](Region& c) {
    ui::ValueInput<double>(f.speed, 0.0, 1.0).scale(100000.0).decimals(0).suffix("pps").width(90.0f).show(c);
  });
  ui::SettingsRow("Output enabled").show(sr, [&](Region& c) {
    ui::switch_labeled(c, f.enabled, "Output enabled");
  });
  ui::settings_row_stack().pop_back();
  section(sr, "Form fields");
  ui::form_field::form_label(sr, "Marker name");
  static std::string marker = "Drop";
  ui::form_field::text_input(sr, {marker, tk::Id::of("gallery.marker"), 240.0f, "medium", 12.0f, "Name"});
  ui::form_field::form_label(sr, "Feedback");
  static std::string feedback;
  ui::form_field::text_input_large(
      sr, {feedback, tk::Id::of("gallery.feedback"), 400.0f, "medium", 12.0f, "What happened?"});
}

void choices_page(tk::Ui& u, Samples& s, ChoiceState& c) {
  tk::Paint(u).fill_rect(u.display_rect(), ui::theme::current()->panel_bg);
  tk::Lay col = tk::Lay::column({{20, 10}, {360, 750}}, 4.0f);
  Region r{u, col, true};
  section(r, "Dropdown");
  // Thirty entries under headers, opened for the screenshot.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const char* base : {"Sine", "Square", "Saw", "Triangle", "Noise", "Pulse"})
      for (int i = 1; i <= 5; ++i) n.push_back(std::string(base) + " " + std::to_string(i));
    return n;
  }();
  const tk::Response box = ui::Select(names[c.waveform]).min_width(200.0f).ui(r);
  if (!c.opened) {
    tk::Popup::open(u, ui::dropdown::popup_id(box));
    c.opened = true;
  }
  ui::Dropdown<std::size_t> dropdown;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i % 10 == 0) {
      if (i > 0) dropdown.separator();
      dropdown.header(i == 0 ? "Smooth" : i == 10 ? "Edged" : "Other");
    }
    ui::DropdownItem item = ui::DropdownItem::make(names[i]).with_selected(i == c.waveform);
    item.enabled = i % 7 != 3;
    if (i == 2) item.help = "The shape most patterns start from";
    dropdown.item(i, std::move(item));
  }
  if (auto picked = std::move(dropdown).show(u, box)) c.waveform = *picked;
  s.open_select = box.rect;
  s.dropdown_popup = u.last_area_rect(ui::dropdown::popup_id(box)).value_or(tk::Rect{});

  tk::Lay side = tk::Lay::column({{400, 10}, {1080, 750}}, 6.0f);
  Region sr{u, side, true};
  section(sr, "Select boxes");
  {
    tk::Lay row = row_in(sr, 20.0f);
    Region rr{u, row, true};
    ui::Select("Fade").ui(rr);
    ui::Select("Morph").min_width(140.0f).ui(rr);
    ui::Select("A transition name far too long for its box").max_width(160.0f).ui(rr);
    Region disabled{u, row, false};
    ui::Select("Disabled").ui(disabled);
  }
  section(sr, "Segments");
  {
    tk::Lay row = row_in(sr, 24.0f);
    Region rr{u, row, true};
    const ui::Segment sources[] = {{std::nullopt, "Internal"}, {std::nullopt, "SMPTE"}, {std::nullopt, "MTC"}};
    const ui::SegmentedResponse seg = ui::SegmentedControl(tk::Id::of("timecode_source"), sources, c.source).show(rr);
    if (seg.changed) c.source = seg.selected;
    s.segment_pill = seg.segment_rects[c.source];
    const ui::Segment modes[] = {{std::nullopt, "Simple"}, {std::nullopt, "Remap"}};
    ui::SegmentedControl(tk::Id::of("gallery.mode"), modes, 1).show(rr);
    const ui::Segment tools[] = {{icons::magnifying_glass, "Search"}, {icons::check, "Done"}};
    ui::SegmentedControl::with_optional(tk::Id::of("gallery.tools"), tools, std::nullopt).show(rr);
  }
  section(sr, "Tabs");
  {
    const ui::Tab tabs[] = {{"Layers", icons::magnifying_glass}, {"Clips", icons::check}, {"Output", icons::caret_down}};
    const ui::TabsResponse t = ui::Tabs{tabs, c.tab, true}.show(sr);
    if (t.changed) c.tab = t.selected;
  }
  section(sr, "Menu entries and rows");
  ui::MenuItem("Macros & Layers").checked(true).ui(sr);
  ui::MenuItem("Clip Options").shortcut("no room").checked(true).ui(sr);
  ui::MenuItem("Modulators").shortcut("Ctrl+M").ui(sr);
  ui::MenuItem("Output Groups").enabled(false).ui(sr);
  for (std::size_t i = 0; i < 3; ++i) {
    const bool selected = c.region == i;
    const auto row = ui::selectable_row(sr, tk::Id::of("gallery.bz_row_", i), selected, [&](Region& content) {
      ui::theme::label(u, content.lay,
                       ui::selectable::row_text(i == 0 ? "Projection Area" : i == 1 ? "Blind Zone 1" : "Blind Zone 2",
                                                selected));
    });
    if (row.clicked) c.region = i;
  }
  section(sr, "Cards");
  const ui::Card cards[] = {
      {icons::magnifying_glass, "Shape", "Lines, circles and polygons drawn by the beam."},
      {icons::check, "Text", "Words in any installed font, traced as outlines."},
      {icons::caret_down, "Audio", "Shapes that follow the music's level and beat."},
  };
  const tk::Vec2 origin = sr.lay.remaining().min;
  ui::card_picker::render_grid(sr, cards, 2, origin, 200.0f, ui::theme::current()->workspace_013, true, 0);
}

bool near(const std::uint8_t* p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
         std::abs(p[2] - b) <= tolerance;
}

int fail(const char* what) {
  std::fprintf(stderr, "gallery: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: ui_widget_gallery <output folder>");
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);

  tk::FontRegistry fonts;
  if (!ui::add_kit_test_fonts(fonts)) return fail("the kit's fonts did not load");
  if (!fonts.add_family("sans", {tk::FontSource::file(tk::FontRegistry::kDejaVuSans)}))
    return fail("no sans font");
  tk::WindowOptions options;
  options.title = "Widget gallery";
  options.width = kWidth;
  options.height = kHeight;
  options.swap_interval = 0;
  auto opened = tk::WindowHost::open(options, fonts);
  if (!opened) return fail(opened.error().c_str());
  tk::WindowHost& host = **opened;

  ui::CollapsedSet collapsed{"dotter", "color", "transform"};
  ui::BoardSwitch dotter{.on = true};
  Samples samples;
  FormState form;
  ChoiceState choices;
  const char* pages[] = {"components.png", "boards.png", "forms.png", "choices.png"};
  std::vector<std::shared_ptr<const tk::Image>> shots;
  for (int page = 0; page < 4; ++page) {
    std::shared_ptr<const tk::Image> shot;
    const auto started = tk::Clock::now();
    int frame = 0;
    bool asked = false;
    // Frames until the hover help has shown (its delay is 0.5 s of the
    // window's clock), then one screenshot.
    while (!shot && host.is_open() && tk::Clock::now() - started < std::chrono::seconds(20)) {
      host.ui().input().push(tk::PointerMoved{kHoverPoint});
      host.ui().request_repaint();
      host.run_once([&](tk::Ui& u) {
        for (const tk::InputEvent& e : u.input().events())
          if (const auto* s = std::get_if<tk::ScreenshotEvent>(&e)) shot = s->image;
        if (page == 0)
          components_page(u, samples);
        else if (page == 1)
          boards_page(u, samples, collapsed, dotter);
        else if (page == 2)
          forms_page(u, samples, form);
        else
          choices_page(u, samples, choices);
        const bool ready = frame > 5 && tk::Clock::now() - started > std::chrono::milliseconds(800);
        if (ready && !asked) {
          u.viewport().screenshot = true;
          asked = true;
        }
        ++frame;
      });
    }
    if (!shot) return fail("no screenshot arrived");
    if (auto written = tk::write_png(*shot, out / pages[page]); !written)
      return fail(written.error().c_str());
    shots.push_back(shot);
  }

  // The window may be scaled: sample at the framebuffer's scale.
  const tk::Image& a = *shots[0];
  const tk::Image& b = *shots[1];
  const float scale = static_cast<float>(a.width) / kWidth;
  auto at = [scale](const tk::Image& img, tk::Vec2 p) {
    return img.pixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
  };
  auto inside = [](tk::Rect r) { return tk::Vec2{r.min.x + 3, r.center().y}; };
  if (!near(at(a, inside(samples.primary_button)), 255, 255, 255, 2))
    return fail("the primary button is not white");
  if (!near(at(a, inside(samples.danger_button)), 0x9f, 0x07, 0x12, 3))
    return fail("the danger button is not red");
  if (!near(at(a, inside(samples.block_primary)), 255, 255, 255, 2))
    return fail("the block button is not white");
  if (!near(at(b, samples.separator_line.center()), 48, 50, 52, 3))
    return fail("no separator line between boards");
  int lit = 0;
  for (float x = samples.board_header.min.x; x < samples.board_header.min.x + 120; x += 1)
    for (float y = samples.board_header.min.y; y < samples.board_header.max.y; y += 1)
      lit += at(b, {x, y})[0] > 150;
  if (lit < 10) return fail("the board header shows no caret or title");
  // The switch that is on shows the on track beside its knob.
  if (!near(at(*shots[2], samples.switch_on.min + tk::Vec2{6, 10}), 232, 204, 0, 4))
    return fail("the switch that is on is not yellow");
  // The dropdown is open: the box in its open look, the popup's frame and a
  // row's label inside it, and the segments' pill.
  const tk::Image& d = *shots[3];
  if (!near(at(d, inside(samples.open_select)), 85, 87, 90, 3)) return fail("the open select box is not in its open look");
  if (samples.dropdown_popup.height() < 200.0f) return fail("the dropdown popup is not open");
  if (!near(at(d, samples.dropdown_popup.max - tk::Vec2{3, 10}), 48, 50, 52, 3))
    return fail("the dropdown popup has no raised fill");
  int lit_rows = 0;
  for (float y = samples.dropdown_popup.min.y; y < samples.dropdown_popup.max.y; y += 1)
    for (float x = samples.dropdown_popup.min.x + 8; x < samples.dropdown_popup.min.x + 60; x += 1)
      lit_rows += at(d, {x, y})[0] > 180;
  if (lit_rows < 40) return fail("the dropdown shows no rows");
  if (!near(at(d, samples.segment_pill.min + tk::Vec2{3, 10}), 62, 64, 66, 3))
    return fail("the selected segment has no pill");
  std::printf("gallery: %s, %s, %s and %s written to %s\n", pages[0], pages[1], pages[2], pages[3], out.c_str());
  return 0;
}
