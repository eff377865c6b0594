// Drag-dwell auto-expand: while a modulation source or a parameter is
// dragged across a panel, holding the pointer on a closed board's header for
// half a second opens the board. A board opened so closes again when the
// pointer leaves it during the drag; when the drag ends a toolkit-state board
// stays open only if the drop landed in its body, and a set-backed board
// shows what its collapsed set says.
//
// One record in widget memory, changed in place by every board and by the
// drop handlers (record_drop_position), so a drop recorded inside a board's
// body is never overwritten by that board.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

struct AutoExpandState {
  static inline const Id kId = Id::of("auto_expand_state");

  // Boards opened by a dwell (or by the start of a parameter drag) and not yet settled.
  std::unordered_set<std::uint64_t> expanded;
  // The body rectangle each of them had when its body was last shown.
  std::unordered_map<std::uint64_t, Rect> expanded_rects;
  // The pass at the last rollover (passes are counted from the start).
  std::uint64_t last_pass = 0;
  std::uint64_t dwell_board = 0;  // 0: none
  double dwell_start = 0.0;
  // Where the last drag was released.
  std::optional<Vec2> drop_pos;
  // Whether a drag was active in the pass before `last_pass`: every board of
  // a pass settles against the same previous pass.
  bool was_dragging = false;
  bool dwell_seen = false;
  // Whether a drag was active in the pass `last_pass`.
  bool dragging_in_pass = false;

  // The one record of the window (created empty).
  static AutoExpandState& get(toolkit::Ui& ui);
};

// Drop handlers call this on release, before they clear their own drag.
void record_drop_position(toolkit::Ui& ui, Vec2 position);

inline constexpr double kDwellSeconds = 0.5;
inline constexpr float kDwellFillAlpha = 25.0f;
inline constexpr float kDwellBarHeight = 2.0f;
inline constexpr float kDwellBarRadius = 1.0f;
inline constexpr float kDwellBarFactor = 0.7f;
// The one board name a modulation-source drag never opens.
inline constexpr std::string_view kModulationExemptName = "macros";

// The drags a board reads once per frame.
struct DragContext {
  double time = 0.0;
  bool source_drag = false;      // a modulation source is being dragged
  bool param_drag = false;       // a parameter is being dragged toward a macro
  std::optional<Color32> color;  // the source's colour
  bool active() const { return source_drag || param_drag; }

  static DragContext read(toolkit::Ui& ui);
};

// On a closed board's header while a drag is active: the countdown's tint
// and bar; true in the frame the board must open (its id is then in
// `expanded`).
bool dwell_expand(toolkit::Ui& ui, AutoExpandState& state, const DragContext& drag, Id board,
                  std::string_view name, Rect header);
// After the body while a drag is active: true when an auto-opened board must
// close because the pointer left its header and body (or the window).
bool auto_close_expanded(toolkit::Ui& ui, AutoExpandState& state, Id board, Rect header,
                         std::optional<Rect> body);
// At a board's start: true when an auto-opened board must close because the
// drag ended without a drop in its last body rectangle; it leaves
// `expanded` either way.
bool settle_after_drop(AutoExpandState& state, Id board, bool drag_active);
// At a board's start, before settling: the first board of a new pass rolls
// the record over to it.
void roll_over_pass(AutoExpandState& state, std::uint64_t pass, bool drag_active);

// Whether `p` lies in `r`, every edge included.
bool contains_inclusive(Rect r, Vec2 p);

}  // namespace quorvexia::app::ui
