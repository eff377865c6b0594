// A list of rectangles that keeps its first eight in place, so a widget
// that reports one rectangle per part (segments, tabs) allocates nothing in
// a steady frame.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui {

class RectList {
 public:
  static constexpr std::size_t kInline = 8;

  void push_back(toolkit::Rect r) {
    if (size_ < kInline) {
      inline_[size_++] = r;
      return;
    }
    if (size_ == kInline) spill_.assign(inline_.begin(), inline_.end());
    spill_.push_back(r);
    ++size_;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const toolkit::Rect> rects() const {
    return size_ <= kInline ? std::span<const toolkit::Rect>(inline_.data(), size_)
                            : std::span<const toolkit::Rect>(spill_);
  }
  const toolkit::Rect& operator[](std::size_t i) const { return rects()[i]; }
  auto begin() const { return rects().begin(); }
  auto end() const { return rects().end(); }

 private:
  std::array<toolkit::Rect, kInline> inline_{};
  std::vector<toolkit::Rect> spill_;
  std::size_t size_ = 0;
};

}  // namespace quorvexia::app::ui
