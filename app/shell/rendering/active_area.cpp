#include "app/shell/rendering/active_area.hpp"

#include <bit>
#include <utility>

#include "app/ui/toolkit/core/ui.hpp"

namespace quorvexia::app {

namespace {

// A gesture: the widget, and for a drag the bit pattern of its press time.
struct GestureKey {
  std::uint64_t widget = 0;
  std::optional<std::uint64_t> pressed_at;
  friend bool operator==(const GestureKey&, const GestureKey&) = default;
};

struct GestureInstance {
  std::optional<GestureKey> key;
  std::uint64_t instance = 0;
};

std::optional<GestureKey> current_key(const toolkit::Ui& ui) {
  // A drag wins over keyboard focus.
  if (const auto drag = ui.drag_in_progress()) {
    const double pressed = toolkit::seconds(drag->pressed_at.time_since_epoch());
    return GestureKey{drag->id.value, std::bit_cast<std::uint64_t>(pressed)};
  }
  if (!ui.focused().none()) return GestureKey{ui.focused().value, std::nullopt};
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> active_gesture_token(toolkit::Ui& ui, toolkit::Id window) {
  const auto key = current_key(ui);
  auto& record = ui.memory().get_or_insert<GestureInstance>(toolkit::Id::of(kGestureKey).with("window", window.value));
  if (record.key != key) {
    record.key = key;
    ++record.instance;
  }
  if (!key) return std::nullopt;
  return toolkit::Id{key->widget}.with("gesture", record.instance).value;
}

void sync_active_area_with_workspace_tab(toolkit::Ui& ui, WorkspaceTab tab) {
  // Replaced in place: the frame allocates nothing once the tab is stored.
  WorkspaceTab* stored = ui.memory().get<WorkspaceTab>(toolkit::Id::of(kRememberedTabKey));
  if (!stored) {
    ui.memory().insert(toolkit::Id::of(kRememberedTabKey), tab);
    return;
  }
  const WorkspaceTab remembered = std::exchange(*stored, tab);
  if (remembered == tab) return;
  active_area::set(ui, tab == WorkspaceTab::Timeline ? ActiveArea::Timeline : ActiveArea::Workspace);
}

}  // namespace quorvexia::app
