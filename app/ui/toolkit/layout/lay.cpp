#include "app/ui/toolkit/layout/lay.hpp"

#include <algorithm>

namespace quorvexia::app::ui::toolkit {

Lay::Lay(Rect region, Direction direction, float spacing)
    : region_(region),
      clip_(region),
      direction_(direction),
      spacing_(spacing),
      cursor_(direction == Direction::RightToLeft ? region.max.x
              : direction == Direction::TopDown   ? region.min.y
                                                  : region.min.x) {}

Rect Lay::allocate(float extent) {
  Vec2 size =
      direction_ == Direction::TopDown ? Vec2{region_.width(), extent} : Vec2{extent, region_.height()};
  return allocate(size);
}

Rect Lay::allocate(Vec2 size) {
  Rect r;
  switch (direction_) {
    case Direction::LeftToRight:
      r = Rect::from_size({cursor_, region_.min.y}, size);
      cursor_ = r.max.x + spacing_;
      break;
    case Direction::RightToLeft:
      r = Rect{{cursor_ - size.x, region_.min.y}, {cursor_, region_.min.y + size.y}};
      cursor_ = r.min.x - spacing_;
      break;
    case Direction::TopDown:
      r = Rect::from_size({region_.min.x, cursor_}, size);
      cursor_ = r.max.y + spacing_;
      break;
  }
  used_ = any_ ? Rect{{std::min(used_.min.x, r.min.x), std::min(used_.min.y, r.min.y)},
                      {std::max(used_.max.x, r.max.x), std::max(used_.max.y, r.max.y)}}
               : r;
  any_ = true;
  return r;
}

void Lay::skip(float extent) { cursor_ += direction_ == Direction::RightToLeft ? -extent : extent; }

Rect Lay::remaining() const {
  switch (direction_) {
    case Direction::LeftToRight:
      return {{std::min(cursor_, region_.max.x), region_.min.y}, region_.max};
    case Direction::RightToLeft:
      return {region_.min, {std::max(cursor_, region_.min.x), region_.max.y}};
    case Direction::TopDown:
      break;
  }
  return {{region_.min.x, std::min(cursor_, region_.max.y)}, region_.max};
}

Vec2 Lay::available() const { return remaining().size(); }

Rect Lay::centered(Vec2 size) const {
  const Rect rest = remaining();
  const Vec2 c = rest.center();
  return {{c.x - size.x * 0.5f, c.y - size.y * 0.5f}, {c.x + size.x * 0.5f, c.y + size.y * 0.5f}};
}

Lay Lay::child(Rect rect, Direction direction, float spacing) const {
  Lay lay(rect, direction, spacing);
  lay.clip_ = clip_.intersect(rect);
  return lay;
}

}  // namespace quorvexia::app::ui::toolkit
