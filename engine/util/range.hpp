#pragma once

// The fraction at which a value lies between the two ends of a range, used
// to turn parameter values into controller feedback and back into ranges.

namespace quorvexia::engine::range {

// (value - first) / (second - first) limited to 0 ... 1; 0 for a range whose
// ends are closer than the f32 epsilon. Either end may be the larger.
float inverse_lerp(float first, float second, float value);

}  // namespace quorvexia::engine::range
