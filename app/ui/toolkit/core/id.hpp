// Widget ids: 64-bit values that depend only on the text and number they
// are made of, never on where in the frame the widget is drawn, so memory
// kept under an id survives a change of layout and a restart.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string_view>

namespace quorvexia::app::ui::toolkit {

struct Id {
  std::uint64_t value = 0;

  // The id of item `n` of the widget family `text` ("collapsing_board", 3).
  static Id of(std::string_view text, std::uint64_t n = 0);
  // A child id: the same family below this id (a row's cell, a popup's item).
  Id with(std::string_view text, std::uint64_t n = 0) const;

  constexpr bool none() const { return value == 0; }
  friend constexpr auto operator<=>(Id, Id) = default;
};

}  // namespace quorvexia::app::ui::toolkit

template <>
struct std::hash<quorvexia::app::ui::toolkit::Id> {
  std::size_t operator()(quorvexia::app::ui::toolkit::Id id) const noexcept { return id.value; }
};
