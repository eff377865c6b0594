#include "app/ui/toolkit/input/queue.hpp"

namespace quorvexia::app::ui::toolkit {

void InputQueue::push(InputEvent event) { incoming_.push_back(std::move(event)); }

}  // namespace quorvexia::app::ui::toolkit
