// Boards: the cards the side panels are stacked from. A collapsing board has
// a header row (caret, an optional leading widget, the title, and at its
// right end an enable switch and the panel's own widgets) and a body the
// panel draws while the board is open. Its openness lives either in the
// toolkit's memory under the board's id (toolkit-state boards, animated over
// the toolkit's own time) or in a collapsed-name set the panel lends it
// (set-backed boards: a clip's or layer's `collapsed_boards`, saved with
// the project), in which case the body slides on a spring over a measured
// height and a fully open body out of view is not laid out at all.
//
// A plain board is a title row and a body that is always shown.
//
// Everything runs on the GUI thread inside one frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/ui/board/services.hpp"
#include "app/ui/components/fn_ref.hpp"
#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

namespace theme {
class ContextMenu;
}  // namespace theme

// A clip's or layer's set of closed board names.
using CollapsedSet = std::set<std::string, std::less<>>;

// The header's enable switch, owned by the panel and lent for the frame.
struct BoardSwitch {
  Rect rect{};  // written every frame the switch is drawn
  bool on = false;
  bool changed = false;  // set when the user flipped it; never cleared by the board
};

namespace board_style {
inline constexpr float kHeaderMargin = 4.0f;  // above and below the header row
inline constexpr float kRowHeight = 18.0f;    // the toolkit's standard interactive height
inline constexpr float kRowSpacing = 6.0f;    // between the header's items
inline constexpr float kTitleSize = 12.0f;
inline constexpr float kCaretSize = 10.0f;
inline constexpr float kBodyPadding = 2.0f;  // above and below a collapsing board's body
inline constexpr float kBodySpacing = 4.0f;  // between the items of a body
inline constexpr float kUnmeasuredHeight = 10.0f;
inline constexpr float kTourRingGrow = 3.0f;
inline constexpr float kTourRingRadius = 6.0f;
inline constexpr float kTourRingWidth = 2.0f;
// The toolkit-state form's open and close time.
inline constexpr double kToolkitAnimationSeconds = 0.1;
inline constexpr std::string_view kSwitchLabel = "Toggle";
inline constexpr std::string_view kMeasuredReason = "collapsing board measured its height";
}  // namespace board_style

// The id of the board named `name`: ("collapsing_board", name), the same
// wherever the board is drawn, so views reach a board's state from outside.
Id collapsing_board_id(std::string_view name);
// True once after the board's header was double-clicked.
bool take_header_double_click(toolkit::Ui& ui, std::string_view name);
// Adds the caret glyph at openness `t` (0 closed, pointing right; 1 open,
// pointing down) to a header row.
void paint_caret(Region& row, Color32 color, float t);
// Writes a board's new openness into the collapsed set.
void apply_collapsed_toggle(CollapsedSet& set, std::string_view name, bool open);

// A section spanning the region's width: `content` runs in a column of the
// region's full available width; returns the section's rectangle.
Rect board(Region& region, FnRef<void(Region&)> content);
// A collapsing board's body section: 2 points of space, the body, 2 points.
Rect body_frame(Region& region, FnRef<void(Region&)> body);

// The frame's request to lay the frame out again. The toolkit shows every
// frame it builds, so the request becomes an immediate repaint; the reason
// is logged and kept for the frame.
struct FrameDiscard {
  static inline const Id kId = Id::of("quorvexia_frame_discard");
  std::uint64_t frame = 0;
  std::string_view reason;
};
void request_discard(toolkit::Ui& ui, std::string_view reason);

// The record borrows its closures (`header_extras`): build it in the
// expression that shows it, or hand it named closures that outlive the call.
struct CollapsingBoard {
  std::optional<ParameterOwner> owner{};
  std::string_view title{};
  std::string_view name{};
  std::span<const TourTarget> tour_targets{};
  BoardSwitch* enable_switch = nullptr;
  FnRef<void(Region&)> header_extras{};
  void (*leading)(Region&) = nullptr;
  void (*context_menu)(theme::ContextMenu&) = nullptr;
  bool default_open = true;
  bool active = false;

  // Toolkit-state form: the body's result when it ran this frame, else the
  // result type's default.
  template <class Body>
  auto show(Region& region, Body&& body) const {
    return run(region, nullptr, std::forward<Body>(body));
  }
  // Set-backed form: open while `name` is not in `collapsed`.
  template <class Body>
  auto show(Region& region, CollapsedSet& collapsed, Body&& body) const {
    return run(region, &collapsed, std::forward<Body>(body));
  }

  // Both forms: `collapsed` null for the toolkit state; true when the body ran.
  bool show_with_state_inner(Region& region, CollapsedSet* collapsed, FnRef<void(Region&)> body) const;

 private:
  template <class Body>
  auto run(Region& region, CollapsedSet* collapsed, Body&& body) const {
    using Result = std::invoke_result_t<Body&, Region&>;
    if constexpr (std::is_void_v<Result>) {
      show_with_state_inner(region, collapsed, [&](Region& r) { body(r); });
    } else {
      Result result{};
      show_with_state_inner(region, collapsed, [&](Region& r) { result = body(r); });
      return result;
    }
  }
};

// The toolkit-state form's stored state under the board id.
struct ToolkitBoardState {
  bool open = true;
  std::optional<float> height{};
};

struct Board {
  std::string_view title{};
  FnRef<void(Region&)> header_extras{};

  template <class Body>
  auto show_inner(Region& region, Body&& body) const {
    using Result = std::invoke_result_t<Body&, Region&>;
    if constexpr (std::is_void_v<Result>) {
      draw(region, [&](Region& r) { body(r); });
    } else {
      Result result{};
      draw(region, [&](Region& r) { result = body(r); });
      return result;
    }
  }
  void draw(Region& region, FnRef<void(Region&)> body) const;
};

}  // namespace quorvexia::app::ui
