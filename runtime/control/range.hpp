#pragma once

// The span a MIDI or OSC mapping maps its control into: low and high, low
// may exceed high (the control then runs backwards). Mapping files leave out
// the default span (0.0, 1.0).
//
// Thread ownership: plain values; any thread.

#include <array>

namespace quorvexia::runtime {

using ControlRange = std::array<float, 2>;

inline constexpr ControlRange kDefaultControlRange{0.0F, 1.0F};

// True exactly when the span is (0.0, 1.0); compared exactly, so -0.0 counts
// as 0.0 and 0.9999999 does not count as 1.0.
constexpr bool is_default_range(const ControlRange& range) { return range[0] == 0.0F && range[1] == 1.0F; }

}  // namespace quorvexia::runtime
