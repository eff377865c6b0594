// Park frames and the session transition function.
#include "runtime/dac/submission.hpp"

#include "engine/laser/laser_frame.hpp"
#include "engine/pipeline/transitions.hpp"

namespace quorvexia::runtime::dac {

void submit_park_frame(DacEntry& entry) {
  std::pair<float, float> park{entry.applied_params.park_x, entry.applied_params.park_y};
  if (!entry.park_position->abandoned()) park = *entry.park_position->lock();
  auto frame = engine::laser::LaserFrame::make(
      entry.applied_params.pps, engine::LaserPoints{LaserPoint::blank_at(park.first, park.second)});
  frame.pad_to_min_points();
  entry.session.send_frame(frame.shared_points());
}

quorvexia::dac::TransitionFn transition_fn_for_session(std::shared_ptr<TravelDwellsCell> dwells,
                                                       std::shared_ptr<TravelProfileCell> profile) {
  return [dwells = std::move(dwells), profile = std::move(profile)](
             const LaserPoint& from, const LaserPoint& to,
             std::uint32_t pps) -> std::optional<std::vector<LaserPoint>> {
    TravelDwells d;
    if (!dwells->abandoned()) d = *dwells->lock();
    TravelProfile p;
    if (!profile->abandoned()) p = *profile->lock();
    return engine::pipeline::transition_plan(from, to, d, p.peak_velocity, pps);
  };
}

}  // namespace quorvexia::runtime::dac
