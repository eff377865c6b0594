#pragma once

// The tempo routes' requests and reply: the tempo source, BPM and speed
// multiplier set together from one body, the master controls' DMX patch, and
// the tempo object the routes answer with. Both requests check every value
// before anything is sent.
//
// Thread ownership: the host thread; read only.

#include <cstdint>
#include <optional>

#include "engine/json/fwd.hpp"
#include "engine/show/tempo.hpp"
#include "runtime/control/dispatch/seam.hpp"

namespace quorvexia::runtime {

// Body keys "source", "bpm", "speed_multiplier", each optional: a key left
// out leaves its setting as it is; a body without any settles at once. A BPM
// outside 20..300 or a multiplier outside 0..8 (or either not finite) fails
// with nothing sent, the BPM checked first.
struct SetTempoMutation final : Mutation {
  std::optional<engine::BpmSource> source;
  std::optional<double> bpm;
  std::optional<double> speed_multiplier;
  MutationResult apply(const ControlContext& context) && override;
};
QV_JSON_DECLARE(SetTempoMutation);

// Body keys "universe" and "start_address", both required; the start address
// must lie in 1..507, the universe may be any.
struct MasterDmxMutation final : Mutation {
  std::uint16_t universe = 0;
  std::uint16_t start_address = 1;
  MutationResult apply(const ControlContext& context) && override;
};
QV_JSON_DECLARE(MasterDmxMutation);

// {"base_bpm", "beat_phase", "bpm", "link_peers", "source",
// "speed_multiplier", "timeline_drives_tempo", "total_beats"}.
engine::json::Value tempo_json(const PipelineState& state);

}  // namespace quorvexia::runtime
