// A harness for boards: the kit's fonts, a panel column, drags and hooks
// written where their widgets would write them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/board/board.hpp"
#include "app/ui/board/board_auto_expand.hpp"
#include "app/ui/board/board_separator.hpp"
#include "app/ui/board/services.hpp"
#include "kit_harness.hpp"

namespace board_test {

using namespace kit_test;
using tk::Color32;
using tk::Rect;
using tk::Vec2;
using ui::Region;

inline constexpr float kHeaderHeight = 26.0f;  // 4 + 18 + 4

struct BoardHarness : KitHarness {
  // Runs one frame of a panel column at `area` (spacing 0), optionally
  // clipped to `clip`.
  void panel(const std::function<void(Region&)>& frame, std::optional<Rect> clip = std::nullopt) {
    h.step([&](tk::Ui& u) {
      if (clip) u.push_clip(*clip);
      tk::Lay lay = tk::Lay::column(area, 0.0f);
      Region region{u, lay, true};
      frame(region);
      if (clip) u.pop_clip();
    });
  }
  void click_at(Vec2 p) {
    h.pointer_to(p);
    h.press();
    h.release();
  }
  void start_param_drag() { h.memory().insert(ui::ParamDrag::kId, ui::ParamDrag{42}); }
  void end_param_drag() { h.memory().remove<ui::ParamDrag>(ui::ParamDrag::kId); }
  void start_modulation_drag(Color32 colour) {
    h.memory().insert(ui::ModulationDragState::kId, ui::ModulationDragState{colour, true});
  }
  ui::AutoExpandState& expand() { return ui::AutoExpandState::get(h.ui()); }
  bool expanded(std::string_view name) {
    return expand().expanded.contains(ui::collapsing_board_id(name).value);
  }
  const ui::FrameDiscard* discard() { return h.memory().peek<ui::FrameDiscard>(ui::FrameDiscard::kId); }
};

// A body of `n` rows of 20 points; counts its runs.
struct Rows {
  int n = 3;
  int runs = 0;
  bool operator()(Region& r) {
    ++runs;
    for (int i = 0; i < n; ++i) r.lay.allocate(20.0f);
    return true;
  }
};

}  // namespace board_test
