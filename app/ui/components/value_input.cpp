#include "app/ui/components/value_input.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "app/ui/components/line_edit.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/format/number.hpp"
#include "app/ui/theme/text_styles.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace value_input {

namespace {

using NumberText = std::pair<std::uint64_t, std::string>;

// The toolkit's default proportional family (the unit's small text).
constexpr std::string_view kProportionalFamily = "sans";

template <class F>
std::string shortest_fixed(F v) {
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return ec == std::errc{} ? std::string(buf, end) : std::string();
}

}  // namespace

Id editing_slot(Id f) { return f.with("value_input.editing"); }
Id buffer_slot(Id f) { return f.with("value_input.edit_buffer"); }
Id edited_slot(Id f) { return f.with("value_input.edited"); }
Id focus_request_slot(Id f) { return f.with("value_input.focus_request"); }
Id select_frames_slot(Id f) { return f.with("value_input.select_frames"); }
Id number_text_slot(Id f) { return f.with("value_input.number_text"); }
Id drag_rest_slot(Id f) { return f.with("value_input.drag_rest"); }
Id text_edit_id(Id f) { return f.with("value_input.text_edit"); }

double wrap(double v, double minimum, double maximum) {
  const double span = maximum - minimum;
  if (!(span > 0.0) || !std::isfinite(span)) return minimum;
  double r = std::fmod(v - minimum, span);
  if (r < 0.0) r += std::fabs(span);
  // A tiny negative remainder plus the span rounds up to the span itself.
  if (r >= span) r = 0.0;
  return minimum + r;
}

double clamp(double v, double minimum, double maximum) { return std::min(std::max(v, minimum), maximum); }

TextEditOutcome parse_typed(std::string_view text, std::optional<std::string_view> suffix, double scale,
                            double minimum, double maximum, bool cyclic) {
  if (suffix) {
    const std::string_view unit = trim_white_space(*suffix);
    if (!unit.empty())
      while (text.size() >= unit.size() && text.substr(text.size() - unit.size()) == unit)
        text.remove_suffix(unit.size());
  }
  text = trim_white_space(text);
  if (text.empty()) return {TextEditOutcome::Cleared{}};
  // from_chars reads a leading "-" but not "+".
  if (text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return {TextEditOutcome::Unchanged{}};
  }
  double number = 0.0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::general);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(number))
    return {TextEditOutcome::Unchanged{}};
  const double v = number / scale;
  if (!std::isfinite(v)) return {TextEditOutcome::Unchanged{}};
  return {TextEditOutcome::Commit{fit(v, minimum, maximum, cyclic)}};
}

std::string edit_text(double value, double scale, bool single) {
  if (single) return shortest_fixed(static_cast<float>(value) * static_cast<float>(scale));
  return shortest_fixed(value * scale);
}

std::optional<double> drag_value_delta(toolkit::Ui& ui, const Response& response, double speed) {
  if (response.hovered && !response.dragged) ui.set_cursor(toolkit::CursorIcon::ResizeHorizontal);
  if (!response.dragged) return std::nullopt;
  const double m = static_cast<double>(response.drag_delta.x) - static_cast<double>(response.drag_delta.y);
  const double k = ui.modifiers().has_shift() ? speed * 0.1 : speed;
  return k * m;
}

void begin_editing(toolkit::Ui& ui, Id field, std::string seed) {
  auto& mem = ui.memory();
  mem.insert(editing_slot(field), true);
  mem.insert(buffer_slot(field), std::move(seed));
  mem.remove<bool>(edited_slot(field));
  mem.insert(focus_request_slot(field), true);
}

TextEditOutcome render_text_edit(toolkit::Ui& ui, Rect rect, Id field, const TextEditParams& p) {
  auto& mem = ui.memory();
  const auto palette = theme::current();
  const Id editor = text_edit_id(field);
  if (const bool* request = mem.peek<bool>(focus_request_slot(field)); request && *request) {
    ui.request_focus(editor);
    mem.remove<bool>(focus_request_slot(field));
  }
  const std::string* stored = mem.peek<std::string>(buffer_slot(field));
  std::string buffer = stored ? *stored : std::string(p.initial);

  paint_input_frame(ui, rect, roles::input_border_focus(*palette));
  float x = rect.min.x + 6.0f;
  if (p.prefix) {
    const LineText line = measure_line(ui, theme::styles::kMediumFamily, 12.0f, *p.prefix);
    paint_line(ui, line, {x, rect.center().y - line.extent.y * 0.5f}, roles::input_affix(*palette));
    x += line.extent.x + 4.0f;
  }
  const Rect inner{{x, rect.min.y}, {rect.max.x - 6.0f, rect.max.y}};
  const LineEditResult e = line_edit(ui, inner, editor, buffer,
                                     {theme::styles::kMediumFamily, 12.0f, roles::input_value(*palette)});
  const bool focused = ui.focused() == editor;

  // The whole text is selected on the first two focused frames, whatever
  // the editor did with its caret on the frame focus arrived.
  const std::uint8_t* frames = mem.peek<std::uint8_t>(select_frames_slot(field));
  const std::uint8_t n = frames ? *frames : 0;
  if (e.gained_focus || (focused && n < 2)) line_edit_select_all(ui, editor, buffer.size());
  if (focused)
    mem.insert(select_frames_slot(field), static_cast<std::uint8_t>(n == 255 ? 255 : n + 1));
  else
    mem.remove<std::uint8_t>(select_frames_slot(field));

  const bool* was_edited = mem.peek<bool>(edited_slot(field));
  const bool edited = e.text_changed || (was_edited && *was_edited);
  if (e.lost_focus) {
    mem.remove<bool>(editing_slot(field));
    mem.remove<std::string>(buffer_slot(field));
    mem.remove<bool>(edited_slot(field));
    mem.remove<bool>(focus_request_slot(field));
    if (e.escape || !edited) return {TextEditOutcome::Unchanged{}};
    return parse_typed(buffer, p.suffix, p.scale, p.minimum, p.maximum, p.wrap);
  }
  mem.insert(buffer_slot(field), std::move(buffer));
  mem.insert(edited_slot(field), edited);
  return {TextEditOutcome::Editing{}};
}

const std::string& cached_number_text(toolkit::Ui& ui, Id field, double number, std::size_t decimals) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(number);
  NumberText& slot = ui.memory().get_or_insert<NumberText>(number_text_slot(field), NumberText{~bits, {}});
  if (slot.first != bits || slot.second.empty()) {
    slot.first = bits;
    slot.second = format::format_number(number, decimals);
  }
  return slot.second;
}

void paint_input_frame(toolkit::Ui& ui, Rect rect, Color32 border) {
  const auto palette = theme::current();
  toolkit::Paint paint(ui);
  paint.fill_rect(rect, roles::input_bg(*palette), toolkit::CornerRadii::all(4.0f));
  paint.stroke_rect(rect, 1.0f, border, toolkit::CornerRadii::all(4.0f), toolkit::StrokeAlign::Inside);
}

void paint_value_text(toolkit::Ui& ui, Rect rect, std::string_view text,
                      std::optional<std::string_view> suffix, std::optional<std::string_view> prefix) {
  const auto palette = theme::current();
  const float y = rect.center().y;
  float x = rect.min.x + 6.0f;
  if (prefix) {
    const LineText line = measure_line(ui, theme::styles::kMediumFamily, 12.0f, *prefix);
    paint_line(ui, line, {x, y - line.extent.y * 0.5f}, roles::input_affix(*palette));
    x += line.extent.x + 4.0f;
  }
  const LineText number = measure_line(ui, theme::styles::kMediumFamily, 12.0f, text);
  paint_line(ui, number, {x, y - number.extent.y * 0.5f}, roles::input_value(*palette));
  if (suffix) {
    const std::string_view unit = trim_leading_white_space(*suffix);
    const LineText line = measure_line(ui, kProportionalFamily, 10.0f, unit);
    paint_line(ui, line, {rect.max.x - 6.0f - line.extent.x, y - line.extent.y * 0.5f},
               roles::input_affix(*palette));
  }
}

template <class T>
T from_f64(double v) {
  if constexpr (std::is_integral_v<T>) {
    if (std::isnan(v)) return T{0};
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
  } else {
    return static_cast<T>(v);
  }
}

template std::int32_t from_f64<std::int32_t>(double);
template std::uint8_t from_f64<std::uint8_t>(double);
template std::uint16_t from_f64<std::uint16_t>(double);
template std::uint32_t from_f64<std::uint32_t>(double);
template std::uint64_t from_f64<std::uint64_t>(double);
template float from_f64<float>(double);
template double from_f64<double>(double);

}  // namespace value_input

template <class T>
Response ValueInput<T>::show(Region& region) {
  namespace vi = value_input;
  toolkit::Ui& ui = region.ui;
  auto& mem = ui.memory();
  const double lo = static_cast<double>(minimum_);
  const double hi = static_cast<double>(maximum_);
  const double speed = drag_speed_.value_or(speed_);
  const Rect rect = region.lay.allocate(Vec2{width_, vi::kHeight});
  const Id id = id_.value_or(place_id("value_input", rect.min));
  constexpr bool kSingle = std::is_same_v<T, float>;

  if (const bool* editing = mem.peek<bool>(vi::editing_slot(id)); editing && *editing && region.enabled) {
    Response r = ui.interact(rect, id, toolkit::Sense::hover());
    const std::string seed = vi::edit_text(static_cast<double>(value_), scale_, kSingle);
    const TextEditOutcome outcome =
        vi::render_text_edit(ui, rect, id, {seed, wrap_, suffix_, prefix_, scale_, lo, hi});
    if (const auto* c = outcome.commit()) {
      value_ = vi::from_f64<T>(c->value);
      r.mark_changed();
    }
    return r;
  }

  Response r = region.enabled ? ui.interact(rect, id, toolkit::Sense::click_and_drag().focusable())
                              : ui.interact(rect, id, toolkit::Sense::hover());
  r.enabled = region.enabled;
  bool tab_in = false;
  if (region.enabled) {
    activate_from_keyboard(ui, r);
    if (take_tab_focus(ui)) {
      ui.request_focus(id);
      r.has_focus = true;
      tab_in = true;
    }
  }
  const auto palette = theme::current();
  vi::paint_input_frame(
      ui, rect, r.hovered || r.dragged ? roles::input_border_hover(*palette) : roles::input_border(*palette));

  const double current = static_cast<double>(value_);
  const double shown = wrap_ ? vi::wrap(current, lo, hi) : current;
  vi::paint_value_text(ui, rect, vi::cached_number_text(ui, id, shown * scale_, decimals_), suffix_, prefix_);

  if (const auto d = vi::drag_value_delta(ui, r, speed)) {
    double next = 0.0;
    if constexpr (std::is_integral_v<T>) {
      // Whole units only: the part of a running drag below one unit is kept
      // and added to the next frame's motion, so a slow drag moves the value
      // either way at the chosen speed.
      double& rest = mem.get_or_insert<double>(vi::drag_rest_slot(id), 0.0);
      const double total = rest + *d;
      const double whole = std::trunc(total + std::copysign(1e-9, total));
      rest = total - whole;
      next = vi::fit(current + whole, lo, hi, wrap_);
      if (!wrap_ && next != current + whole) rest = 0.0;
    } else {
      next = vi::fit(current + *d, lo, hi, wrap_);
    }
    value_ = vi::from_f64<T>(next);
    r.mark_changed();
    if (r.drag_stopped) {
      mem.remove<double>(vi::drag_rest_slot(id));
      ui.surrender_focus(id);
    }
  } else {
    mem.remove<double>(vi::drag_rest_slot(id));
  }

  if (r.clicked_primary() || tab_in)
    vi::begin_editing(ui, id, vi::edit_text(static_cast<double>(value_), scale_, kSingle));
  return r;
}

template class ValueInput<std::int32_t>;
template class ValueInput<std::uint8_t>;
template class ValueInput<std::uint16_t>;
template class ValueInput<std::uint32_t>;
template class ValueInput<std::uint64_t>;
template class ValueInput<float>;
template class ValueInput<double>;

}  // namespace quorvexia::app::ui
