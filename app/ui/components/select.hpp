// The select box: the compact face of a dropdown showing the current value,
// a one-line label (cut with "…") on a rounded button with a caret at its
// right end. It opens nothing itself: the view hands its response to
// `Dropdown::show`, and the box draws its open look while that popup is open.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

namespace select {
inline constexpr float kHeight = 20.0f;
inline constexpr float kPadding = 7.0f;
inline constexpr float kCaretGap = 4.0f;
inline constexpr float kRadius = 4.0f;
inline constexpr float kTextSize = 11.0f;
inline constexpr float kCaretSize = 10.0f;
}  // namespace select

// The caret glyph laid out in the bold icon face (its width and font).
LineText caret_galley(toolkit::Ui& ui);

class Select {
 public:
  // A borrowed label (read once, by `ui`), or an owned one.
  explicit Select(std::string_view text) : text_(text) {}
  explicit Select(const char* text) : text_(text) {}
  explicit Select(std::string&& text) : owned_(std::move(text)), text_(owned_) {}
  Select(const Select&) = delete;
  Select& operator=(const Select&) = delete;
  Select&& min_width(float w) && {
    min_width_ = w;
    return std::move(*this);
  }
  Select&& max_width(float w) && {
    max_width_ = w;
    return std::move(*this);
  }

  Response ui(Region& region) &&;

  // The width that shows the widest label uncut (0 for none).
  static float fit_width(toolkit::Ui& ui, std::span<const std::string_view> labels);

 private:
  std::string owned_;
  std::string_view text_;
  std::optional<float> max_width_;
  float min_width_ = 0.0f;
};

}  // namespace quorvexia::app::ui
