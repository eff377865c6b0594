#pragma once

// The OSC traffic log: one record for every message that reaches the
// program and every message or bundle it sends, saying what became of it, so
// a user can see why a control does or does not work. The input handler
// keeps the incoming log, the output handler the outgoing one; each holds at
// most 250 records.
//
// Thread ownership: the show thread writes both logs and takes their
// snapshots; snapshots are immutable and go to any thread.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/control/bounded_log.hpp"

namespace quorvexia::runtime {

// The order is the outcome's number.
enum class OscOutcomeKind : std::uint8_t {
  Mapping,
  Default,
  Query,
  Info,
  Refresh,
  Timecode,
  Unhandled,
  InvalidArgs,
  Dropped,
  Sent,
  SendFailed,
  Suppressed,
};

inline constexpr std::array<std::string_view, 12> kOscOutcomeLabels{
    "Mapping", "Default",      "Query",   "Info", "Refresh",     "Timecode",
    "Unhandled", "Invalid args", "Dropped", "Sent", "Send failed", "Suppressed"};

// What became of a message; Mapping, Default and Query carry the label of
// the control target they reached.
struct OscDebugOutcome {
  OscOutcomeKind kind = OscOutcomeKind::Unhandled;
  std::string target;

  static OscDebugOutcome of(OscOutcomeKind kind) { return {kind, {}}; }
  static OscDebugOutcome with_target(OscOutcomeKind kind, std::string label) { return {kind, std::move(label)}; }

  // The text the traffic view shows: "Mapping: Group 1 Opacity", "Sent".
  std::string display() const;

  friend bool operator==(const OscDebugOutcome&, const OscDebugOutcome&) = default;
};

constexpr std::string_view display_label(OscOutcomeKind k) { return kOscOutcomeLabels[static_cast<std::size_t>(k)]; }

enum class OscDirection : std::uint8_t { Incoming = 0, Outgoing = 1 };

struct OscDebugEntry {
  OscDebugOutcome outcome;
  std::string address;  // of an outgoing bundle: its first message's
  std::string args;     // as the writer renders them; may be empty
  std::chrono::system_clock::time_point time;
  OscDirection direction = OscDirection::Incoming;

  friend bool operator==(const OscDebugEntry&, const OscDebugEntry&) = default;
};

inline constexpr std::size_t kOscLogCapacity = 250;
using OscDebugLog = BoundedLog<OscDebugEntry>;

}  // namespace quorvexia::runtime
