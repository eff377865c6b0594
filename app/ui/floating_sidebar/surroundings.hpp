// What the floating sidebar runs around the bodies of its two boards: the
// macro slots' highlight claim, the drop of a dragged parameter onto a
// slot, the learn overlays over the slots and the macro edits applied to the
// working copy; the layers board's edits as one recorded update and the drop
// of a clip dragged from the deck. Neither the show nor the clip changes
// here: edits go to the working copy, the rest becomes clip actions.
//
// Thread ownership: the GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/action/ui_action.hpp"
#include "app/ui/control_learn/overlay.hpp"
#include "app/ui/main_layout/clip_action.hpp"
#include "app/ui/toolkit/core/geometry.hpp"

namespace quorvexia::app::ui::floating_sidebar {

inline constexpr std::size_t kMacroSlots = 6;

// What the macros board's body reports for a frame.
struct MacrosBoardReport {
  std::array<std::optional<toolkit::Rect>, kMacroSlots> slot_rects{};
  std::optional<std::size_t> hovered_slot;
  // The slot index and the edit, in the order made.
  std::vector<std::pair<std::size_t, engine::clip::MacroEdit>> edits;
};

struct MacrosSurroundings {
  // The edit that links the dragged parameter to a slot (the parameter
  // drag's own record says which link); none when it cannot be linked.
  std::function<std::optional<engine::clip::MacroEdit>(std::uint64_t parameter)> link_for_drag;
  // Learn overlays over the slots while learning is on.
  const control_learn::LearnOverlayContext* learn = nullptr;
};

struct MacrosOutcome {
  // The slot claiming the parameter highlight: none while a parameter drag
  // is in progress.
  std::optional<std::size_t> highlight_slot;
  std::vector<UiAction> learn_actions;
  // The macro edits that applied to the working copy.
  std::vector<engine::clip::ClipEdit> applied;
};

// Runs after the macros board's body (`report`); `working` is the shell's
// working copy of the edited clip.
MacrosOutcome macros_surroundings(toolkit::Ui& ui, const MacrosBoardReport& report, const MacrosSurroundings& hooks,
                                  engine::clip::Clip& working);

// Runs after the layers board's body: its edits become one recorded update
// of `clip`; a clip dragged from the deck (not the edited one) released over
// `board` drops onto it. Returns whether the deck's drag ended here.
bool layers_surroundings(toolkit::Ui& ui, toolkit::Rect board, const engine::clip::Clip& clip,
                         const std::vector<engine::clip::ClipEdit>& board_edits,
                         std::optional<std::uint64_t> deck_drag_clip, std::vector<ClipAction>& actions);

}  // namespace quorvexia::app::ui::floating_sidebar
