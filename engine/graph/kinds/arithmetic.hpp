// The arithmetic kinds, none with parameters: Add, Subtract, Multiply,
// Divide, Multiply Add, Sin, Cos, Abs, Power, Min, Max, Mod, Clamp, Mix and
// Scalar Switch.
#pragma once

#include "engine/graph/kinds/kind_record.hpp"

namespace quorvexia::engine::graph::kinds {

QV_UNIT_KIND(Add);
QV_UNIT_KIND(Subtract);
QV_UNIT_KIND(Multiply);
QV_UNIT_KIND(Divide);
QV_UNIT_KIND(MultiplyAdd);
QV_UNIT_KIND(Sin);
QV_UNIT_KIND(Cos);
QV_UNIT_KIND(Abs);
QV_UNIT_KIND(Power);
QV_UNIT_KIND(Min);
QV_UNIT_KIND(Max);
QV_UNIT_KIND(Mod);
QV_UNIT_KIND(Clamp);
QV_UNIT_KIND(Mix);
QV_UNIT_KIND(ScalarSwitch);

}  // namespace quorvexia::engine::graph::kinds
