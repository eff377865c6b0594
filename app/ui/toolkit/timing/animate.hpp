// Eased transitions kept in widget memory. Each call advances the
// animation by the frame's time and asks for another frame only while it is
// still moving, so a settled animation costs no repaints.
#pragma once

#include "app/ui/toolkit/core/id.hpp"

namespace quorvexia::app::ui::toolkit {

class Ui;

// 0 → 1 while `value` is true, 1 → 0 while it is false, eased, over
// `duration` seconds. The first call starts settled at `value`.
float animate_bool(Ui& ui, Id id, bool value, double duration);
// Moves from the shown value towards `target` over `duration` seconds,
// eased; a new target starts a new transition from where the old one was.
// The first call starts settled at `target`.
float animate_value(Ui& ui, Id id, float target, double duration);

// The easing of both: slow in, slow out, 0 at 0 and 1 at 1.
float ease_in_out(float t);

}  // namespace quorvexia::app::ui::toolkit
