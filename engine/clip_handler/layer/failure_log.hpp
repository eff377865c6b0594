// The warnings of one layer whose graph keeps failing, kept readable: the
// first failure of a kind is logged, then at most one line per 10 s with the
// number of failures since the last line, and one info line when the layer
// works again. A failing graph fails on every tick, 60 times a second.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/util/log.hpp"

namespace quorvexia::engine::clip_handler {

enum class LayerFailure : std::uint8_t {
  CompileFailed,  // "NodeGraph eval skipped: graph failed to compile"
  ReturnedNone,   // "NodeGraph eval returned None"
  EvalFailed,     // "NodeGraph evaluation failed: {error}"
  TickException,  // the layer's tick stopped on an exception
};
inline constexpr std::size_t kLayerFailureKinds = 4;

// Seconds between two lines of the same failing kind.
inline constexpr double kFailureRepeatSeconds = 10.0;

class FailureLog {
 public:
  // Counts a failure at tick time `now` (seconds); logs `message` at warn
  // level to `logger` on the first failure and then once per 10 s with the
  // count of failures since the previous line.
  void failed(LayerFailure kind, double now, const log::Logger& logger, std::string_view message);
  // The kind works again: one info line when it had failed.
  void recovered(LayerFailure kind, const log::Logger& logger, std::string_view what);

  bool failing(LayerFailure kind) const { return slot(kind).failing; }
  std::uint64_t failures(LayerFailure kind) const { return slot(kind).total; }

 private:
  struct Slot {
    bool failing = false;
    double last_line = 0.0;
    std::uint64_t since_line = 0;  // failures not yet reported
    std::uint64_t total = 0;       // failures since the kind last worked
  };
  const Slot& slot(LayerFailure kind) const { return slots_[static_cast<std::size_t>(kind)]; }
  Slot& slot(LayerFailure kind) { return slots_[static_cast<std::size_t>(kind)]; }

  std::array<Slot, kLayerFailureKinds> slots_{};
};

}  // namespace quorvexia::engine::clip_handler
