// Park frames and the session transition function.
#include "runtime/dac/submission.hpp"

#include "engine/laser/laser_frame.hpp"
#include "engine/pipeline/transitions.hpp"

namespace quorvexia::runtime::dac {

void submit_park_frame(DacEntry& entry) {
  const std::pair<float, float> park = entry.park_position->get();
  const std::uint32_t pps = entry.applied_params.pps;
  if (!entry.park_frame || entry.park_frame_at != park || entry.park_frame_pps != pps) {
    auto frame =
        engine::laser::LaserFrame::make(pps, engine::LaserPoints{LaserPoint::blank_at(park.first, park.second)});
    frame.pad_to_min_points();
    entry.park_frame = frame.shared_points();
    entry.park_frame_at = park;
    entry.park_frame_pps = pps;
  }
  entry.session.send_frame(entry.park_frame);
}

quorvexia::dac::TransitionFn transition_fn_for_session(std::shared_ptr<TravelCell> travel) {
  return [travel = std::move(travel)](const LaserPoint& from, const LaserPoint& to,
                                      std::uint32_t pps) -> std::optional<std::vector<LaserPoint>> {
    const std::shared_ptr<const TravelTiming> timing = travel->load(std::memory_order_acquire);
    return engine::pipeline::transition_plan(from, to, timing->dwells, timing->profile.peak_velocity, pps);
  };
}

}  // namespace quorvexia::runtime::dac
