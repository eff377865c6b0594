#include "app/ui/components/slider_track.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "app/ui/components/help.hpp"
#include "app/ui/components/palette.hpp"
#include "app/ui/components/tween.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace slider_track {

namespace {

constexpr Color32 kHandleShadow{0, 0, 0, 18};
constexpr Color32 kHandle{255, 255, 255, 255};

double cyclic(double v, double minimum, double maximum) {
  const double span = maximum - minimum;
  if (!(span > 0.0)) return minimum;
  double r = std::fmod(v - minimum, span);
  if (r < 0.0) r += std::fabs(span);
  if (r >= span) r = 0.0;
  return minimum + r;
}

// Writes of a slider: 32-bit floats round, unsigned 64-bit saturates.
template <class T>
T narrow(double v) {
  if constexpr (std::is_same_v<T, std::uint64_t>) {
    if (!(v > 0.0)) return 0;
    if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
  } else {
    return static_cast<T>(v);
  }
}

}  // namespace

Id drag_flag_slot(Id s) { return s.with("slider.drag_flag"); }
Id grab_offset_slot(Id s) { return s.with("slider.grab_offset"); }

double value_from_track_position(float position, float start, float length, double minimum, double maximum,
                                 std::optional<double> exponent, std::optional<double> step, bool inverted,
                                 bool wrap) {
  float u = (position - start) / length;
  double t = 0.0;
  if (wrap) {
    if (inverted) u = 1.0f - u;
    double r = std::fmod(static_cast<double>(u), 1.0);
    if (r < 0.0) r += 1.0;
    t = r >= 1.0 ? 0.0 : r;
  } else {
    float c = std::min(std::max(u, 0.0f), 1.0f);
    if (std::isnan(u)) c = 0.0f;
    if (inverted) c = 1.0f - c;
    t = c;
  }
  double value = 0.0;
  if (exponent) {
    const double p = *exponent;
    if (minimum < 0.0 && maximum > 0.0) {
      value = t >= 0.5 ? maximum * std::pow(std::clamp(2.0 * (t - 0.5), 0.0, 1.0), p)
                       : minimum * std::pow(std::clamp(2.0 * (0.5 - t), 0.0, 1.0), p);
    } else {
      value = (maximum - minimum) * std::pow(std::clamp(t, 0.0, 1.0), p) + minimum;
    }
  } else {
    value = (maximum - minimum) * t + minimum;
  }
  if (step && *step > 0.0) value = std::round(value / *step) * *step;
  return wrap ? cyclic(value, minimum, maximum) : std::min(std::max(value, minimum), maximum);
}

float fraction_from_value(double value, double minimum, double maximum, std::optional<double> exponent,
                          bool inverted) {
  double t = 0.0;
  if (exponent) {
    const double q = 1.0 / *exponent;
    if (minimum < 0.0 && maximum > 0.0)
      t = value >= 0.0 ? 0.5 + 0.5 * std::pow(value / maximum, q) : 0.5 - 0.5 * std::pow(value / minimum, q);
    else
      t = std::pow(std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0), q);
  } else {
    t = (value - minimum) / (maximum - minimum);
  }
  if (!std::isfinite(t)) t = 0.0;
  if (inverted) t = 1.0 - t;
  return static_cast<float>(t);
}

}  // namespace slider_track

template <class T>
Response SliderTrack<T>::show(Region& region) {
  namespace st = slider_track;
  toolkit::Ui& ui = region.ui;
  auto& mem = ui.memory();
  const auto palette = theme::current();
  const double lo = static_cast<double>(minimum_);
  const double hi = static_cast<double>(maximum_);

  const Vec2 size = vertical_ ? Vec2{st::kCrossSize, region.lay.available().y}
                              : Vec2{width_.value_or(st::kStandardWidth), st::kCrossSize};
  const Rect rect = region.lay.allocate(size);
  const Id id = id_.value_or(place_id("slider_track", rect.min));
  Response r = region.enabled ? ui.interact(rect, id, toolkit::Sense::click_and_drag().focusable())
                              : ui.interact(rect, id, toolkit::Sense::hover());
  r.enabled = region.enabled;

  bool* flag = mem.get<bool>(st::drag_flag_slot(id));
  const bool held = flag && *flag;
  const float hover =
      tween::animate_tween(ui, id.with("slider.hover"), r.hovered || r.dragged || held ? 1.0f : 0.0f);
  const float drag = tween::animate_tween(ui, id.with("slider.drag"), r.dragged || held ? 1.0f : 0.0f);
  const float thickness = 10.0f * (1.0f - hover) + 12.0f * hover;
  const float length = thickness * (1.0f - drag) + 18.0f * drag;

  const float axis_min = vertical_ ? rect.min.y : rect.min.x;
  const float axis_max = vertical_ ? rect.max.y : rect.max.x;
  const float start = axis_min + st::kTrackInset;
  const float track = (axis_max - st::kTrackInset) - start;
  const float cross = vertical_ ? rect.center().x : rect.center().y;
  auto handle_at = [&](double v) {
    return start + st::fraction_from_value(v, lo, hi, exponent_, vertical_) * track;
  };
  auto f = [&](float p) {
    return st::value_from_track_position(p, start, track, lo, hi, exponent_, step_, vertical_, wrap_);
  };
  auto write = [&](double v) {
    value_ = st::narrow<T>(v);
    r.mark_changed();
  };
  const std::optional<Vec2> pointer = ui.pointer();
  const auto along = [&](Vec2 p) { return vertical_ ? p.y : p.x; };

  if (region.enabled) {
    const float h = handle_at(static_cast<double>(value_));
    const bool primary_down = ui.pointer_down(toolkit::PointerButton::Primary);
    if (r.pressed && !held && ui.pointer_pressed(toolkit::PointerButton::Primary) && primary_down) {
      if (pointer) {
        const float offset = along(*pointer) - h;
        if (std::fabs(offset) <= st::kGrabDistance) {
          mem.insert(st::grab_offset_slot(id), offset);
          mem.insert(st::drag_flag_slot(id), true);
          write(f(along(*pointer) - offset));
        }
      }
    } else if (held) {
      if (primary_down) {
        const float* offset = mem.peek<float>(st::grab_offset_slot(id));
        if (pointer) write(f(along(*pointer) - (offset ? *offset : 0.0f)));
      } else {
        mem.remove<bool>(st::drag_flag_slot(id));
      }
    } else if (r.drag_started && pointer) {
      mem.insert(st::grab_offset_slot(id), 0.0f);
      write(f(along(*pointer)));
    } else if (r.dragged && pointer) {
      write(f(along(*pointer)));
    } else if (r.clicked_primary() && pointer) {
      write(f(along(*pointer)));
    }
  }

  toolkit::Paint paint(ui);
  auto band = [&](float a, float b) {
    return vertical_ ? Rect{{cross - 1.0f, a}, {cross + 1.0f, b}}
                     : Rect{{a, cross - 1.0f}, {b, cross + 1.0f}};
  };
  const auto thin = toolkit::CornerRadii::all(1.0f);
  paint.fill_rect(band(start, start + track), roles::slider_track(*palette), thin);
  const float handle = handle_at(static_cast<double>(value_));
  if (fill_from_) {
    const float origin = handle_at(std::min(std::max(*fill_from_, lo), hi));
    const float a = std::min(origin, handle), b = std::max(origin, handle);
    if (b - a > 0.5f) paint.fill_rect(band(a, b), fill_color_.value_or(roles::accent(*palette)), thin);
  }
  const Rect knob = vertical_ ? Rect{{cross - thickness * 0.5f, handle - length * 0.5f},
                                     {cross + thickness * 0.5f, handle + length * 0.5f}}
                              : Rect{{handle - length * 0.5f, cross - thickness * 0.5f},
                                     {handle + length * 0.5f, cross + thickness * 0.5f}};
  const auto round = toolkit::CornerRadii::all(std::clamp(std::round(thickness * 0.5f), 0.0f, 255.0f));
  paint.shadow(Rect{knob.min + Vec2{0, 1}, knob.max + Vec2{0, 1}}, 1.0f, {0, 0}, st::kHandleShadow);
  paint.fill_rect(knob, st::kHandle, round);

  if (region.enabled && reset_ && r.clicked_secondary()) write(static_cast<double>(*reset_));
  if (help_) return ::quorvexia::app::ui::help(ui, r, *help_);
  return r;
}

template class SliderTrack<float>;
template class SliderTrack<std::uint64_t>;

}  // namespace quorvexia::app::ui
