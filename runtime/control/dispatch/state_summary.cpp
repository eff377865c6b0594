// The state summary.

#include "runtime/control/dispatch/state_summary.hpp"

#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

MutationResult GetStateSummaryMutation::apply(const ControlContext& context) && {
  namespace json = engine::json;
  const PipelineState& state = context.state;
  return MutationOutcome(outcome::Immediate{sorted_object({
      {"clip_count", json::Value(static_cast<std::uint64_t>(context.clips().size()))},
      {"selected_clip", state.selected_clip_id ? json::Value(*state.selected_clip_id) : json::Value()},
      {"laser_count", json::Value(static_cast<std::uint64_t>(state.lasers ? state.lasers->size() : 0))},
      {"any_armed", json::Value(state.any_armed)},
      {"fps", json::Value(static_cast<std::uint64_t>(state.frame_rate))},
      {"measured_fps", state.measured_tick_rate ? json::Value(static_cast<double>(*state.measured_tick_rate))
                                                : json::Value()},
      {"frame_count", json::Value(state.frame_count)},
      {"bpm", json::Value(static_cast<double>(state.bpm))},
      {"ui_update_us", json::Value(context.ui_timings[0])},
      {"ui_render_panels_us", json::Value(context.ui_timings[1])},
  })});
}

}  // namespace quorvexia::runtime
