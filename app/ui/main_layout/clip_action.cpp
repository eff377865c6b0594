#include "app/ui/main_layout/clip_action.hpp"

namespace quorvexia::app::ui {

ClipAction::ClipAction(const ClipAction&) = default;
ClipAction::ClipAction(ClipAction&&) noexcept = default;
ClipAction& ClipAction::operator=(const ClipAction&) = default;
ClipAction& ClipAction::operator=(ClipAction&&) noexcept = default;
ClipAction::~ClipAction() = default;

}  // namespace quorvexia::app::ui
