#include "app/ui/components/range_slider_track.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "app/ui/components/palette.hpp"
#include "app/ui/components/slider_track.hpp"
#include "app/ui/components/tween.hpp"
#include "app/ui/toolkit/core/ui.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui {

namespace range_slider_track {

namespace {

constexpr float kBandMargin = 5.0f;
constexpr Color32 kRangeHandleShadow{0, 0, 0, 18};
constexpr Color32 kRangeHandle{255, 255, 255, 255};

template <class T>
T saturate(double v) {
  if constexpr (std::is_integral_v<T>) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775807.0) return std::numeric_limits<T>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
  } else {
    return static_cast<T>(v);
  }
}

}  // namespace

Id low_flag_slot(Id s) { return s.with("range_slider.low_drag"); }
Id high_flag_slot(Id s) { return s.with("range_slider.high_drag"); }
Id band_flag_slot(Id s) { return s.with("range_slider.band_drag"); }
Id low_offset_slot(Id s) { return s.with("range_slider.low_offset"); }
Id high_offset_slot(Id s) { return s.with("range_slider.high_offset"); }

}  // namespace range_slider_track

template <class T>
Response RangeSliderTrack<T>::show(Region& region) {
  namespace rs = range_slider_track;
  namespace st = slider_track;
  toolkit::Ui& ui = region.ui;
  auto& mem = ui.memory();
  const auto palette = theme::current();
  const double lo = static_cast<double>(minimum_);
  const double hi = static_cast<double>(maximum_);

  const Rect rect = region.lay.allocate(Vec2{width_, st::kCrossSize});
  const Id id = id_.value_or(place_id("range_slider_track", rect.min));
  Response r = region.enabled ? ui.interact(rect, id, toolkit::Sense::click_and_drag())
                              : ui.interact(rect, id, toolkit::Sense::hover());
  r.enabled = region.enabled;
  const float start = rect.min.x + st::kTrackInset;
  const float end = rect.max.x - st::kTrackInset;
  const float length = end - start;
  const float cy = rect.center().y;

  auto pos = [&](double v) {
    const double t = (v - lo) / (hi - lo);
    return start + length * static_cast<float>(std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0);
  };
  auto f = [&](float x) {
    const double v =
        st::value_from_track_position(x, start, length, lo, hi, std::nullopt, step_, false, false);
    return std::min(std::max(v, lo), hi);
  };
  auto flag = [&](Id slot) {
    const bool* b = mem.peek<bool>(slot);
    return b && *b;
  };
  auto offset = [&](Id slot) {
    const float* o = mem.peek<float>(slot);
    return o ? *o : 0.0f;
  };
  auto set_low = [&](double v) {
    low_ = rs::saturate<T>(v);
    r.mark_changed();
  };
  auto set_high = [&](double v) {
    high_ = rs::saturate<T>(v);
    r.mark_changed();
  };
  auto grab = [&](Id flag_slot, Id offset_slot, float off) {
    mem.insert(offset_slot, off);
    mem.insert(flag_slot, true);
  };

  const bool low_held = flag(rs::low_flag_slot(id));
  const bool high_held = flag(rs::high_flag_slot(id));
  const bool band_held = band_drag_ && flag(rs::band_flag_slot(id));
  const bool down = ui.pointer_down(toolkit::PointerButton::Primary);
  const bool pressed = r.pressed && down && ui.pointer_pressed(toolkit::PointerButton::Primary);
  // The pointer's x, when the toolkit knows where the pointer is.
  const bool has_p = ui.pointer().has_value();
  const float px = has_p ? ui.pointer()->x : 0.0f;
  const float* p = has_p ? &px : nullptr;

  if (region.enabled) {
    const double low = static_cast<double>(low_), high = static_cast<double>(high_);
    if (low_held) {
      if (!down)
        mem.remove<bool>(rs::low_flag_slot(id));
      else if (p)
        set_low(std::min(f(*p - offset(rs::low_offset_slot(id))), high));
    } else if (high_held) {
      if (!down)
        mem.remove<bool>(rs::high_flag_slot(id));
      else if (p)
        set_high(std::max(f(*p - offset(rs::high_offset_slot(id))), low));
    } else if (band_held) {
      if (!down) {
        mem.remove<bool>(rs::band_flag_slot(id));
      } else if (p) {
        const double w = high - low;
        const double n = f(*p - offset(rs::low_offset_slot(id)));
        if (n + w > hi) {
          set_low(hi - w);
          set_high(hi);
        } else if (n < lo) {
          set_low(lo);
          set_high(lo + w);
        } else {
          set_low(n);
          set_high(n + w);
        }
      }
    } else if (pressed && p) {
      const float dl = *p - pos(low), dh = *p - pos(high);
      if (std::fabs(dl) <= st::kGrabDistance && std::fabs(dl) <= std::fabs(dh)) {
        grab(rs::low_flag_slot(id), rs::low_offset_slot(id), dl);
      } else if (band_drag_ && *p > pos(low) + rs::kBandMargin && std::fabs(dh) > st::kGrabDistance &&
                 *p < pos(high) - rs::kBandMargin) {
        grab(rs::band_flag_slot(id), rs::low_offset_slot(id), dl);
      } else if (std::fabs(dh) <= st::kGrabDistance) {
        grab(rs::high_flag_slot(id), rs::high_offset_slot(id), dh);
      } else if (std::fabs(dl) <= std::fabs(dh)) {
        set_low(std::min(f(*p), high));
        grab(rs::low_flag_slot(id), rs::low_offset_slot(id), 0.0f);
      } else {
        set_high(std::max(f(*p), low));
        grab(rs::high_flag_slot(id), rs::high_offset_slot(id), 0.0f);
      }
    }
  }

  const float pl = pos(static_cast<double>(low_)), ph = pos(static_cast<double>(high_));
  bool low_hot = low_held, high_hot = high_held;
  if (p && r.hovered) {
    if (std::fabs(*p - pl) <= st::kGrabDistance && std::fabs(*p - ph) >= std::fabs(*p - pl))
      low_hot = true;
    else if (std::fabs(*p - ph) <= st::kGrabDistance)
      high_hot = true;
  }
  const float low_hover = tween::animate_tween(ui, id.with("range_slider.low_hover"), low_hot ? 1.0f : 0.0f);
  const float high_hover =
      tween::animate_tween(ui, id.with("range_slider.high_hover"), high_hot ? 1.0f : 0.0f);
  const float low_drag =
      tween::animate_tween(ui, id.with("range_slider.low_drag_anim"), low_held ? 1.0f : 0.0f);
  const float high_drag =
      tween::animate_tween(ui, id.with("range_slider.high_drag_anim"), high_held ? 1.0f : 0.0f);

  toolkit::Paint paint(ui);
  const auto thin = toolkit::CornerRadii::all(1.0f);
  paint.fill_rect({{start, cy - 1.0f}, {end, cy + 1.0f}},
                  track_color_.value_or(roles::slider_track(*palette)), thin);
  if (ph - pl > 0.5f) paint.fill_rect({{pl, cy - 1.0f}, {ph, cy + 1.0f}}, fill_, thin);
  auto handle = [&](float x, float hover, float drag) {
    const float thickness = 10.0f * (1.0f - hover) + 12.0f * hover;
    const float len = thickness * (1.0f - drag) + 18.0f * drag;
    const Rect knob{{x - len * 0.5f, cy - thickness * 0.5f}, {x + len * 0.5f, cy + thickness * 0.5f}};
    const auto round = toolkit::CornerRadii::all(std::clamp(std::round(thickness * 0.5f), 0.0f, 255.0f));
    paint.shadow(Rect{knob.min + Vec2{0, 1}, knob.max + Vec2{0, 1}}, 1.0f, {0, 0}, rs::kRangeHandleShadow);
    paint.fill_rect(knob, rs::kRangeHandle, round);
  };
  handle(pl, low_hover, low_drag);
  handle(ph, high_hover, high_drag);

  if (region.enabled && reset_ && r.clicked_secondary()) {
    low_ = reset_->first;
    high_ = reset_->second;
    r.mark_changed();
  }
  return r;
}

template class RangeSliderTrack<float>;
template class RangeSliderTrack<std::int64_t>;

}  // namespace quorvexia::app::ui
