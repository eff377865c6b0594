// The signed 16-bit wire coordinate of IDN and Ether Dream: both axes are
// sent inverted, so +1 becomes -32767 and -1 becomes +32767.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvexia::dac::wire {

// Above 1 gives -32767; otherwise max(v, -1) * -32767 rounded half away
// from zero; not a number gives 0.
inline std::int16_t inverted_axis(float v) {
  if (std::isnan(v)) return 0;
  if (v > 1.0f) return -32767;
  const float scaled = std::round(std::max(v, -1.0f) * -32767.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace quorvexia::dac::wire
