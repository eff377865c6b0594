// The dropdown: a list of choices of any value type in a popup under a
// button the view draws itself (usually a select box), with keyboard
// navigation, type-ahead, a filter field from 16 items on, section headers
// and separators. The view builds a Dropdown every frame, hands `show` the
// button's response and applies the value `show` returns in the frame of a
// pick (click or Enter); the dropdown keeps no current value of its own
// beyond the items' `selected` flags.
//
//   const Response box = Select(current_label).ui(region);
//   Dropdown<Mode> d;
//   for (Mode m : kModes) d.item(m, DropdownItem::make(name(m)).with_selected(m == mode));
//   if (auto picked = std::move(d).show(ui, box)) mode = *picked;
//
// The popup opens on the popup layer, or inside a modal's range when the
// button lies in a modal, after every area drawn so far: a dropdown opened in
// a floating window is always drawn above that window.
//
// Everything that is not the value type lives in dropdown.cpp: every value
// type gets the same popup body and row list.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/ui/components/dropdown/nav.hpp"
#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

// Paints into a child area of a row (an icon, a status mark); the width the
// child's layout used is what the row reserves for it.
using RowPainter = std::function<void(Region&)>;

// How one choice looks and behaves, independent of the value it stands for.
struct DropdownItem {
  std::string label;
  std::optional<std::string> help;
  // Width kept for the prefix painter; 20 when unset.
  std::optional<float> prefix_width;
  RowPainter prefix;
  RowPainter trailing;
  // The item holds the current value.
  bool selected = false;
  // A disabled item is never highlighted by keys or type-ahead and never chosen.
  bool enabled = true;

  static DropdownItem make(std::string label) {
    DropdownItem item;
    item.label = std::move(label);
    return item;
  }
  DropdownItem&& with_prefix(RowPainter p) && {
    prefix = std::move(p);
    return std::move(*this);
  }
  DropdownItem&& with_prefix_width(float w) && {
    prefix_width = w;
    return std::move(*this);
  }
  DropdownItem&& with_trailing(RowPainter p) && {
    trailing = std::move(p);
    return std::move(*this);
  }
  DropdownItem&& with_selected(bool s) && {
    selected = s;
    return std::move(*this);
  }
  DropdownItem&& with_help(std::string text) && {
    help = std::move(text);
    return std::move(*this);
  }
};

struct DropdownHeader {
  std::string text;
};
struct DropdownSeparator {};
// An entry of the list; items are the rows, headers and separators are not.
using DropdownEntry = std::variant<DropdownItem, DropdownHeader, DropdownSeparator>;

// Which point of the button the popup attaches to.
enum class PopupAlign : std::uint8_t { BelowLeft, BelowRight, AboveLeft, AboveRight };

namespace dropdown {

inline constexpr float kRowHeight = 20.0f;
inline constexpr float kSeparatorHeight = 6.0f;
inline constexpr float kFilterHeight = 28.0f;
inline constexpr float kInset = 4.0f;
inline constexpr float kLabelSize = 12.0f;
inline constexpr float kHeaderSize = 10.0f;
inline constexpr float kDefaultMinWidth = 120.0f;
inline constexpr float kDefaultMaxHeight = 280.0f;
inline constexpr float kMinListHeight = 60.0f;
inline constexpr float kScreenMargin = 18.0f;
inline constexpr float kGap = 2.0f;
inline constexpr float kMenuMargin = 4.0f;
inline constexpr std::size_t kFilterFrom = 16;
inline constexpr std::string_view kNoMatches = "No matches";
inline constexpr std::string_view kFilterHint = "Filter\xE2\x80\xA6";

struct Options {
  float min_width = kDefaultMinWidth;
  std::optional<float> max_height;
  std::optional<PopupAlign> align;
};

// The popup that belongs to the button: where its open state and its
// navigation record live.
Id popup_id(const Response& button);
bool is_open(toolkit::Ui& ui, const Response& button);

// The sizes `show` works with, for a button at `button` on `screen`.
struct Geometry {
  float width = 0.0f;
  float list_height = 0.0f;
  std::size_t page = 1;
  bool filterable = false;
};
// `widest_need` is the largest of the items' label width plus prefix and
// trailing allowances.
Geometry geometry(const Options& options, std::size_t items, float widest_need, Rect button, Rect screen);
// An item's width need: label, plus prefix_width + 4 (or 24 without a width)
// with a prefix, plus 24 with a trailing painter.
float item_need(toolkit::Ui& ui, const DropdownItem& item);

// One frame of the dropdown; the ordinal (among all items, in the order
// added) of the item picked this frame.
std::optional<std::size_t> show(toolkit::Ui& ui, const Response& button, std::vector<DropdownEntry>& entries,
                                const Options& options);

// Whether a dropdown popup was shown in this frame or the last: a popup
// that closes on outside clicks stays open while the user picks from one.
bool any_popup_open(toolkit::Ui& ui);

// The popup's filter field: a magnifying glass and a frameless one-line
// editor with the hint "Filter…", a separator below; whether the text
// changed. Takes keyboard focus when `focus` is set or nothing has it.
bool filter_field(Region& region, Id id, std::string& query, bool focus);
// The row saying that the filter matched nothing.
void no_matches_row(Region& region);

}  // namespace dropdown

template <class T>
class Dropdown {
 public:
  Dropdown& item(T value, DropdownItem item) {
    entries_.emplace_back(std::move(item));
    values_.push_back(std::move(value));
    return *this;
  }
  // An item whose value is the next index: headers and separators take none.
  Dropdown& indexed_item(std::string label)
    requires std::unsigned_integral<T>
  {
    return item(static_cast<T>(next_index_++), DropdownItem::make(std::move(label)));
  }
  Dropdown& header(std::string text) {
    entries_.emplace_back(DropdownHeader{std::move(text)});
    return *this;
  }
  Dropdown& separator() {
    entries_.emplace_back(DropdownSeparator{});
    return *this;
  }
  Dropdown& min_width(float w) {
    options_.min_width = w;
    return *this;
  }
  Dropdown& max_height(float h) {
    options_.max_height = h;
    return *this;
  }
  Dropdown& align(PopupAlign a) {
    options_.align = a;
    return *this;
  }

  // Consumes the entries; the value picked in this frame, moved out.
  std::optional<T> show(toolkit::Ui& ui, const Response& button) {
    const std::optional<std::size_t> picked = dropdown::show(ui, button, entries_, options_);
    entries_.clear();
    if (!picked || *picked >= values_.size()) return std::nullopt;
    return std::optional<T>(std::move(values_[*picked]));
  }

 private:
  std::vector<DropdownEntry> entries_;
  std::vector<T> values_;
  std::size_t next_index_ = 0;
  dropdown::Options options_;
};

}  // namespace quorvexia::app::ui
