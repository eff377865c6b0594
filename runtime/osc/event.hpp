#pragma once

// The newest OSC message the OSC input received, as control learning sees
// it: its address and its first value.
//
// Thread ownership: plain values; any thread.

#include <string>

namespace quorvexia::runtime {

struct OscEvent {
  std::string address;
  float value = 0.0f;
  friend bool operator==(const OscEvent&, const OscEvent&) = default;
};

}  // namespace quorvexia::runtime
