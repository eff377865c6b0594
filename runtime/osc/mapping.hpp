#pragma once

// OSC mappings: an address or address pattern bound to a control target.
// Stored in the OSC mappings file, edited in the GUI and over the web API,
// learned from incoming messages; the OSC processor tries them before the
// built-in address space.
//
// Thread ownership: plain values; any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/fwd.hpp"
#include "runtime/control/range.hpp"
#include "runtime/control/target.hpp"

namespace quorvexia::runtime {

struct OscMapping {
  // The address, possibly with "*" and "**" segments.
  std::string address;
  ControlTarget target;
  // Incoming values are normalised from this span into 0..1; no check that
  // low is below high (a reversed span inverts the control).
  ControlRange range = kDefaultControlRange;

  friend bool operator==(const OscMapping&, const OscMapping&) = default;
};

// How precisely an address names its messages: the segments that are neither
// empty nor a wildcard ("/a/*/c" → 2). The processor prefers the highest.
std::size_t specificity(std::string_view address);
inline std::size_t specificity(const OscMapping& m) { return specificity(m.address); }

QV_JSON_DECLARE(OscMapping);

// The whole OSC mapping list, as the command that replaces the show
// thread's list carries it.
struct OscMappingSet {
  std::vector<OscMapping> mappings;
  friend bool operator==(const OscMappingSet&, const OscMappingSet&) = default;
};

}  // namespace quorvexia::runtime
