#pragma once

// Macro link values: the fraction of a param's range at which a parameter's
// current setting lies, which moves a knob to follow its parameter.

namespace quorvexia::engine::clip {

// (v - a) / (b - a) limited to 0 ... 1, with a NaN kept as NaN; 0.5 (the
// middle of the knob) for a range whose ends are closer than the f32
// epsilon.
float macro_inverse_lerp(float a, float b, float v);

// The parameter value at link value x for the ends lo (at 0) and hi (at 1):
// (hi - lo) × x + lo in 32-bit floats, neither x nor the result clamped.
// A result that overflows for finite ends is recomputed in double and
// limited to the largest finite f32 magnitude.
float macro_lerp(float lo, float hi, float x);

}  // namespace quorvexia::engine::clip
