#pragma once

// Macro link values: the fraction of a param's range at which a parameter's
// current setting lies, which moves a knob to follow its parameter.

namespace quorvexia::engine::clip {

// (v - a) / (b - a) limited to 0 ... 1, with a NaN kept as NaN; 0.5 (the
// middle of the knob) for a range whose ends are closer than the f32
// epsilon.
float macro_inverse_lerp(float a, float b, float v);

}  // namespace quorvexia::engine::clip
