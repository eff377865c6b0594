// The per-tick output actions: for every DAC one frame to submit or an
// order to park, choosing between the test pattern, the clip's frame, its
// authored frame and a blank frame, and serving unchanged frames from the
// cache.
#include <algorithm>
#include <cmath>

#include "engine/pipeline/output/conversion/conversion.hpp"
#include "engine/pipeline/output/coordinator.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::engine::pipeline {

namespace {

const log::Logger& submit_logger() {
  static const log::Logger& l = log::get("quorvexia_engine::pipeline::output::submit");
  return l;
}

laser::SharedLaserFrame share(laser::LaserFrame&& frame) {
  return std::make_shared<const laser::LaserFrame>(std::move(frame));
}

}  // namespace

laser::SharedLaserFrame OutputCoordinator::clip_frame(const laser::Laser& laser,
                                                      const laser_profile::LaserProfile& profile,
                                                      const LaserFrames& laser_frames, std::uint64_t clip,
                                                      float brightness) {
  const auto it = laser_frames.find(laser.id);
  if (it == laser_frames.end() || !it->second) {
    submit_logger().debug("Laser '{}' (id: {}): clip {} assigned but no frame, creating blanked frame",
                          laser.name, laser.id, clip);
    return share(create_blanking_frame(profile.pps));
  }
  const FrameGraph& segments = *it->second;
  if (segments.size() == 1) {
    if (const auto* run = std::get_if<FrameSegment::Authored>(&segments[0].value)) {
      submit_logger().debug("Laser '{}' (id: {}): converting authored frame from clip {} ({} points)",
                            laser.name, laser.id, clip, run->points.size());
      return share(
          convert_authored_frame_for_laser_with_state(run->points, laser, &profile, profile.pps, brightness));
    }
  }
  std::optional<FrameCacheKey> key;
  if (!cache_bypass_lasers_.contains(laser.id)) {
    key = FrameCacheKey{*laser.dac, epochs_.clip_epoch(clip),  epochs_.laser_epoch(laser.id), clip,
                        laser.id,   brightness_key(brightness)};
    if (auto hit = frame_cache_.get(*key)) {
      submit_logger().trace("Laser '{}' (id: {}): cache HIT for clip {}", laser.name, laser.id, clip);
      return *hit;
    }
  }
  const std::shared_ptr<laser::LaserFrame> converted = converted_frames_.next();
  converted->points.reset();  // its earlier point list may then be written again
  *converted = convert_frame_graph_for_laser_with_state(segments, laser, &profile,
                                                        TransitionSettings::from_profile(profile), scratch_,
                                                        brightness);
  laser::SharedLaserFrame frame = converted;
  if (key) frame_cache_.insert(*key, frame);
  return frame;
}

std::vector<OutputAction> OutputCoordinator::prepare_output_actions(
    const LaserFrames& laser_frames, std::span<const laser::Laser> lasers, const LaserClips& laser_clips,
    const LaserBrightness& laser_brightness, std::span<const laser_profile::LaserProfile> profiles,
    bool blackout) {
  const DacActiveLasers& active = active_dac_lasers(lasers, laser_clips);
  prepared_spare_.clear(prepared_frames_);
  std::vector<OutputAction> actions = std::move(spare_actions_);
  actions.clear();
  for (const laser::Laser& laser : lasers) {
    if (!laser.dac) continue;
    const auto owner = active.find(*laser.dac);
    if (owner == active.end() || owner->second != laser.id) continue;

    const laser_profile::LaserProfile& profile =
        laser_profile::resolve_profile(laser.laser_profile_id, profiles);
    const auto factor = laser_brightness.find(laser.id);
    const float brightness = std::clamp(output_brightness_, 0.0f, 1.0f) *
                             (factor == laser_brightness.end() ? 1.0f : factor->second);

    const auto clip = laser_clips.find(laser.id);
    const bool test_mode = test_mode_lasers_.contains(laser.id);
    if (blackout || !(brightness > 0.0f) || (clip == laser_clips.end() && !test_mode)) {
      actions.push_back(SubmitPark{*laser.dac, laser.id});
      continue;
    }

    laser::SharedLaserFrame frame;
    if (test_mode) {
      submit_logger().debug("Laser '{}' (id: {}): creating test pattern with laser mapping", laser.name,
                            laser.id);
      // A test pattern is drawn in its own order and direction.
      laser_profile::LaserProfile unordered = profile;
      unordered.optimize_path_order = false;
      unordered.allow_path_reversal = false;
      const FrameGraph pattern = test_pattern::frame_graph(test_pattern_);
      frame = share(convert_frame_graph_for_laser_with_state(
          pattern, laser, &unordered, TransitionSettings::from_profile(unordered), scratch_, brightness));
    } else {
      frame = clip_frame(laser, profile, laser_frames, clip->second, brightness);
    }
    prepared_spare_.assign(prepared_frames_, laser.id, frame);
    actions.push_back(SubmitFrame{*laser.dac, std::move(frame), laser.id, profile.travel_dwells,
                                  profile.travel_profile.peak_velocity});
  }
  return actions;
}

}  // namespace quorvexia::engine::pipeline
