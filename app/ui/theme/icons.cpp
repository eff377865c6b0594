#include "app/ui/theme/icons.hpp"

#include "app/ui/theme/colors.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"
#include "app/ui/toolkit/text/fonts.hpp"
#include "app/ui/toolkit/text/layout.hpp"

namespace quorvexia::app::ui::theme {

namespace tk = toolkit;

namespace {

constexpr float kIconSize = 14.0f;
constexpr float kLargeIconSize = 20.0f;
constexpr float kCheckboxSize = 14.0f;

constexpr Icon kWarning{0xE4E0};
constexpr Icon kCircle{0xE18A};
constexpr Icon kCheckCircle{0xE184};
constexpr Icon kInfo{0xE2CE};
constexpr Icon kLightbulb{0xE2DC};
constexpr Icon kSparkle{0xE81A};
constexpr Icon kWindow{0xEAE2};

styles::RichText in_family(const Icon& icon, std::string_view family, float size) {
  styles::RichText t(icon.glyph());
  t.family = family;
  t.size = size;
  return t;
}

styles::RichText colored(styles::RichText t, Color32 color) {
  t.color = color;
  return t;
}

// The view's own text run: the frame's family at the default size, white.
tk::TextRun view_defaults() {
  tk::TextRun run;
  run.family = "sans";
  run.color = current()->text;
  return run;
}

// Labels after the first in a row keep `spacing` from the one before.
struct RowSpacing {
  tk::Lay& row;
  float spacing;
  bool first = true;
  void next() {
    if (!first) row.skip(spacing);
    first = false;
  }
};

void icon_then_text(tk::Ui& ui, tk::Lay& row, styles::RichText icon, styles::RichText text, float spacing) {
  RowSpacing s{row, spacing};
  s.next();
  label(ui, row, icon);
  s.next();
  label(ui, row, text);
}

}  // namespace

styles::RichText icon_text(const Icon& icon) { return in_family(icon, icon_font::kRegularFamily, kIconSize); }
styles::RichText large_icon_text(const Icon& icon) {
  return in_family(icon, icon_font::kRegularFamily, kLargeIconSize);
}
styles::RichText filled_icon_text(const Icon& icon) { return in_family(icon, icon_font::kFillFamily, kIconSize); }

tk::Rect label(tk::Ui& ui, tk::Lay& lay, const styles::RichText& text) {
  const tk::TextRun run = text.run(view_defaults());
  tk::Vec2 size{0.0f, run.line_height};
  ImFont* font = nullptr;
  if (tk::FontRegistry* fonts = ui.fonts(); fonts && fonts->has_family(run.family)) {
    size = tk::TextLayout::measure(*fonts, run.family, run.size, run.line_height, run.text);
    font = fonts->font(run.family, run.size);
  }
  const tk::Rect rect = lay.allocate(size);
  tk::Paint(ui).text(rect.min, font, run.size, run.color, run.text);
  return rect;
}

void dac_selector_warning(tk::Ui& ui, tk::Lay& row) {
  label(ui, row, colored(icon_text(kWarning), current()->warning));
}

void file_input_warning(tk::Ui& ui, tk::Lay& row, std::string_view message) {
  const Color32 warning = current()->warning;
  styles::RichText text(message);
  text.size = 10.0f;
  text.color = warning;
  icon_then_text(ui, row, colored(icon_text(kWarning), warning), text, 8.0f);
}

void floating_window_header(tk::Ui& ui, tk::Lay& row, std::string_view title) {
  const auto palette = current();
  styles::RichText text(title);
  text.size = 14.0f;
  text.line_height = 24.0f;  // the row is at least 24 high
  text.color = palette->text;
  styles::RichText icon = colored(icon_text(kWindow), palette->icon_067);
  icon.line_height = 24.0f;
  icon_then_text(ui, row, icon, text, 4.0f);
}

void onboarding_hint_header(tk::Ui& ui, tk::Lay& row, std::string_view title) {
  const auto palette = current();
  styles::RichText text = styles::semibold_text(title);
  text.size = 14.0f;
  text.color = palette->icon_077;
  icon_then_text(ui, row, colored(icon_text(kInfo), palette->icon_078), text, 8.0f);
}

void tour_explanation(tk::Ui& ui, tk::Lay& row, std::string_view explanation) {
  const Color32 blue = current()->icon_079;
  icon_then_text(ui, row, colored(icon_text(kLightbulb), blue), colored(styles::prose(explanation, 12.0f), blue),
                 4.0f);
}

void tour_step_done(tk::Ui& ui, tk::Lay& row) {
  const Color32 success = current()->success;
  styles::RichText text = styles::semibold_text("Done");
  text.size = 12.0f;
  icon_then_text(ui, row, colored(icon_text(kCheckCircle), success), colored(text, success), 4.0f);
}

void tours_all_done(tk::Ui& ui, tk::Lay& row) {
  const Color32 success = current()->success;
  styles::RichText text = styles::semibold_text("All done. Nice work!");
  text.size = 12.0f;
  icon_then_text(ui, row, colored(icon_text(kSparkle), success), colored(text, success), 4.0f);
}

bool midi_status_cell(tk::Ui& ui, tk::Lay& row, tk::Id id, bool enabled, bool connected, bool offers_checkbox) {
  const auto palette = current();
  const tk::Rect cell = row.allocate(tk::Vec2{kMidiStatusColumnWidth, kIconSize + 4.0f});
  tk::Lay inside = tk::Lay::row(cell, 4.0f);
  bool state = enabled;
  if (offers_checkbox) {
    const tk::Rect box = inside.allocate(tk::Vec2{kCheckboxSize, kCheckboxSize});
    const tk::Response r = ui.interact(box, id, tk::Sense::click());
    if (r.clicked_primary()) state = !state;
    tk::Paint paint(ui);
    const Color32 fill = r.hovered ? palette->widget_bg_hover : palette->widget_bg;
    paint.fill_rect(box, state ? palette->accent : fill, tk::CornerRadii::all(3.0f));
  }
  if (!enabled) {
    styles::RichText blank(std::string_view(" "));
    blank.size = kIconSize;
    label(ui, inside, blank);
  } else if (connected) {
    label(ui, inside, colored(filled_icon_text(kCircle), palette->success));
  } else {
    label(ui, inside, colored(icon_text(kCircle), palette->icon_067));
  }
  return state;
}

}  // namespace quorvexia::app::ui::theme
