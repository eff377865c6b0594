// A popup that stays open while the user works in it, also in popups opened
// from it: it closes when a click lands outside both it and its anchor
// while no other popup is open (still drawn in that frame), or when the
// caller closes it. Its open flag lives in widget memory under a key made
// from the caller's id; an absent flag means closed.
//
// A caller that toggles on its anchor asks `is_sticky_popup_open` on the
// anchor's click, closes it with `close_sticky_popup` when open, and
// otherwise passes the click as the open request.
#pragma once

#include <optional>
#include <type_traits>

#include "app/ui/components/fn_ref.hpp"
#include "app/ui/components/widget.hpp"

namespace quorvexia::app::ui {

struct StickyPopupOptions {
  float width = 200.0f;
};

bool is_sticky_popup_open(toolkit::Ui& ui, Id id);
void close_sticky_popup(toolkit::Ui& ui, Id id);

// Whether the popup was shown this frame (then `content` ran in it).
bool sticky_popup_frame(Region& region, Id id, Rect anchor, bool open_request, FnRef<void(Region&)> content,
                        const StickyPopupOptions& options = {});

// The content's result when the popup was shown this frame.
template <class F>
  requires(!std::is_void_v<std::invoke_result_t<F&, Region&>>)
auto sticky_popup(Region& region, Id id, Rect anchor, bool open_request, F&& content,
                  const StickyPopupOptions& options = {}) -> std::optional<std::invoke_result_t<F&, Region&>> {
  std::optional<std::invoke_result_t<F&, Region&>> out;
  sticky_popup_frame(
      region, id, anchor, open_request, [&](Region& inner) { out.emplace(content(inner)); }, options);
  return out;
}

}  // namespace quorvexia::app::ui
