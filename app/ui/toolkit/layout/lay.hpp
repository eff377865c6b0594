// Placing widgets: a Lay hands out rectangles from a region, one after the
// other along its direction with a fixed spacing. Right-to-left rows place
// from the right edge, so a widget measures itself first and then asks for
// its width.
#pragma once

#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui::toolkit {

enum class Direction : unsigned char { LeftToRight, RightToLeft, TopDown };

class Lay {
 public:
  Lay(Rect region, Direction direction, float spacing);
  static Lay row(Rect region, float spacing) { return {region, Direction::LeftToRight, spacing}; }
  static Lay row_rtl(Rect region, float spacing) { return {region, Direction::RightToLeft, spacing}; }
  static Lay column(Rect region, float spacing) { return {region, Direction::TopDown, spacing}; }

  // The next `extent` along the direction, across the whole region.
  Rect allocate(float extent);
  // The next `size`, aligned to the start of the cross axis.
  Rect allocate(Vec2 size);
  // Skips `extent` along the direction, without spacing.
  void skip(float extent);
  // What is left along the direction (never negative) and across it.
  Vec2 available() const;
  // What remains of the region.
  Rect remaining() const;
  // A rectangle of `size` centred in what remains (not allocated).
  Rect centered(Vec2 size) const;
  // A new region at `rect`, clipped to this one.
  Lay child(Rect rect, Direction direction, float spacing) const;

  Rect region() const { return region_; }
  Rect clip() const { return clip_; }
  // The extent of everything allocated so far.
  Rect used() const { return used_; }

 private:
  Rect region_;
  Rect clip_;
  Direction direction_;
  float spacing_;
  float cursor_;
  bool any_ = false;
  Rect used_{};
};

}  // namespace quorvexia::app::ui::toolkit
