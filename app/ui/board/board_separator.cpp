#include "app/ui/board/board_separator.hpp"

#include <cmath>

#include "app/ui/components/palette.hpp"
#include "app/ui/components/widget.hpp"
#include "app/ui/toolkit/layout/lay.hpp"
#include "app/ui/toolkit/paint/paint.hpp"

namespace quorvexia::app::ui::board_separator {

void paint_board_separator(Region& region) {
  toolkit::UiMemory& memory = region.ui.memory();
  const bool* enabled = memory.peek<bool>(kEnabledId);
  if (!enabled || !*enabled) return;  // a pending skip waits for a region with lines
  if (bool* skip = memory.get<bool>(kSkipNextId); skip && *skip) {
    *skip = false;
    return;
  }
  toolkit::Lay& lay = region.lay;
  if (std::abs(lay.remaining().min.y - lay.region().min.y) < kFirstItemTolerance) return;
  lay.skip(kSpaceAbove);
  const Rect free = lay.remaining();
  // A line one point wide, as a filled band from the spot down, so a line
  // on a whole point covers one row of pixels instead of half of two.
  toolkit::Paint(region.ui).fill_rect({{free.min.x, free.min.y}, {free.max.x, free.min.y + kLineWidth}},
                                      roles::board_separator(*theme::current()));
  lay.skip(kSpaceBelow);
}

}  // namespace quorvexia::app::ui::board_separator
