// The one process-wide sequence from which every new clip id and every new
// layer id is drawn, so that no two clips or layers of a run share an id.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace quorvexia::engine::clip {

struct Clip;

// "no clip or layer id left": the counter has reached 2^64 - 1, which is
// never handed out.
inline constexpr std::string_view kIdsExhausted = "no clip or layer id left";

// The next id (the counter's value before one atomic increment). The counter
// saturates: once it holds 2^64 - 1 every draw fails instead of wrapping
// around and repeating ids.
std::expected<std::uint64_t, std::string> draw_clip_id();

// Moves the counter past every clip and layer id of `clips` (loaded from a
// project) and logs "Initialized clip ID counter to N (max existing ID: M)"
// when it moved. Raising is one compare-and-swap loop, so a draw on another
// thread in between never moves the counter back. A loaded id of 2^64 - 1
// leaves the counter there: no id is left to draw.
void init_clip_id_counter(std::span<const Clip> clips);

// The value the next draw would take; for tests and diagnostics.
std::uint64_t peek_next_clip_id();
// Puts the counter at `value`. Only tests use it: a running program never
// moves the counter back.
void set_next_clip_id_for_testing(std::uint64_t value);

}  // namespace quorvexia::engine::clip
