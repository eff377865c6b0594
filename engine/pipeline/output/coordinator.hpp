// The output coordinator: what the show thread's output remembers from tick
// to tick (blackout, output brightness, test modes, the change counters of
// clips and lasers, the converted-frame cache, the traversal buffers, the
// frames of the last tick), and the per-tick output actions: one frame or
// park order for every DAC that a laser is bound to.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/frame/frame.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser/laser_frame.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/pipeline/frame_cache.hpp"
#include "engine/pipeline/scanner_traversal/traversal.hpp"
#include "engine/test_pattern/test_pattern.hpp"
#include "engine/util/node_recycler.hpp"
#include "engine/util/recycled_shared.hpp"

namespace quorvexia::engine::pipeline {

// Change counters: an id without an entry reads 0, the first bump gives 1.
class EpochTracker {
 public:
  void bump_clip(std::uint64_t clip);
  void bump_laser(std::uint32_t laser);
  std::uint64_t clip_epoch(std::uint64_t clip) const;
  std::uint64_t laser_epoch(std::uint32_t laser) const;
  void remove_clip(std::uint64_t clip) { clip_epochs_.erase(clip); }
  void remove_laser(std::uint32_t laser) { laser_epochs_.erase(laser); }
  void clear();

 private:
  std::unordered_map<std::uint64_t, std::uint64_t> clip_epochs_;
  std::unordered_map<std::uint32_t, std::uint64_t> laser_epochs_;
};

struct SubmitFrame {
  std::string dac;
  laser::SharedLaserFrame frame;
  std::uint32_t laser_id = 0;
  laser_profile::TravelDwells travel_dwells;
  float peak_velocity = 600.0f;
};

struct SubmitPark {
  std::string dac;
  std::uint32_t laser_id = 0;
};

// One output decision for one DAC and tick.
using OutputAction = std::variant<SubmitFrame, SubmitPark>;

using LaserFrames = std::unordered_map<std::uint32_t, std::shared_ptr<const FrameGraph>>;
using LaserClips = std::unordered_map<std::uint32_t, std::uint64_t>;
using LaserBrightness = std::unordered_map<std::uint32_t, float>;
using DacActiveLasers = std::unordered_map<std::string, std::uint32_t>;

class OutputCoordinator {
 public:
  static constexpr std::size_t kFrameCacheEntries = 64;

  OutputCoordinator() : frame_cache_(kFrameCacheEntries) {}

  bool blackout() const { return blackout_; }
  // Logs every time, changed or not.
  void set_blackout(bool on);
  float output_brightness() const { return output_brightness_; }
  void set_output_brightness(float brightness);  // held to 0..1
  test_pattern::TestPattern test_pattern() const { return test_pattern_; }
  void set_test_pattern(test_pattern::TestPattern pattern) { test_pattern_ = pattern; }
  std::uint32_t output_pps() const { return output_pps_; }
  void set_output_pps(std::uint32_t pps) { output_pps_ = pps; }

  void set_test_mode(std::uint32_t laser, bool on);
  void clear_all_test_modes();
  const std::unordered_set<std::uint32_t>& test_mode_lasers() const { return test_mode_lasers_; }
  // The test-mode lasers as a list the show thread hands out without copying.
  std::shared_ptr<const std::vector<std::uint32_t>> test_mode_cache() const { return test_mode_cache_; }

  void bump_clip_epoch(std::uint64_t clip) { epochs_.bump_clip(clip); }
  // Also drops the laser's cached frames.
  void bump_laser_epoch(std::uint32_t laser);
  void remove_clip_epoch(std::uint64_t clip) { epochs_.remove_clip(clip); }
  void remove_laser_epoch(std::uint32_t laser);
  void clear_epochs() { epochs_.clear(); }
  const EpochTracker& epochs() const { return epochs_; }
  void clear_frame_cache();
  const FrameCache& frame_cache() const { return frame_cache_; }

  // Lasers whose frames must neither come from nor go into the cache this
  // tick; the show thread replaces the set before each tick.
  std::unordered_set<std::uint32_t>& cache_bypass_lasers() { return cache_bypass_lasers_; }
  // The frame handed out for each laser by the last tick.
  const std::unordered_map<std::uint32_t, laser::SharedLaserFrame>& prepared_frames() const {
    return prepared_frames_;
  }

  // The coordinator's own table, refilled by every call.
  const DacActiveLasers& active_dac_lasers(std::span<const laser::Laser> lasers,
                                           const LaserClips& laser_clips);

  std::vector<OutputAction> prepare_output_actions(const LaserFrames& laser_frames,
                                                   std::span<const laser::Laser> lasers,
                                                   const LaserClips& laser_clips,
                                                   const LaserBrightness& laser_brightness,
                                                   std::span<const laser_profile::LaserProfile> profiles,
                                                   bool blackout);
  // Takes back a list prepare_output_actions returned, so the next one is
  // built in its storage.
  void recycle_actions(std::vector<OutputAction> actions) {
    actions.clear();
    spare_actions_ = std::move(actions);
  }

 private:
  void rebuild_test_mode_cache();
  laser::SharedLaserFrame clip_frame(const laser::Laser& laser, const laser_profile::LaserProfile& profile,
                                     const LaserFrames& laser_frames, std::uint64_t clip, float brightness);

  ScannerScratch scratch_;
  std::unordered_set<std::uint32_t> test_mode_lasers_;
  std::shared_ptr<const std::vector<std::uint32_t>> test_mode_cache_ =
      std::make_shared<std::vector<std::uint32_t>>();
  EpochTracker epochs_;
  FrameCache frame_cache_;
  std::unordered_set<std::uint32_t> cache_bypass_lasers_;
  std::unordered_map<std::uint32_t, laser::SharedLaserFrame> prepared_frames_;
  NodeRecycler<std::unordered_map<std::uint32_t, laser::SharedLaserFrame>> prepared_spare_;
  DacActiveLasers active_dac_lasers_;
  NodeRecycler<DacActiveLasers> active_spare_;
  std::vector<OutputAction> spare_actions_;
  // The converted clip frames handed out shared (to the cache, the actions
  // and the table of prepared frames); one is reused once none holds it.
  RecycledShared<laser::LaserFrame, 64> converted_frames_;
  std::uint32_t output_pps_ = 30000;
  float output_brightness_ = 1.0f;
  bool blackout_ = false;
  test_pattern::TestPattern test_pattern_ = test_pattern::TestPattern::IldaTest;
};

// A DAC is driven by the last laser bound to it (in list order) that has
// content (a clip or a test mode), else by the first laser bound to it.
// Refills `out`, parking its old nodes in `spare`.
void compute_dac_active_lasers(std::span<const laser::Laser> lasers, const LaserClips& laser_clips,
                               const std::unordered_set<std::uint32_t>& test_mode_lasers,
                               DacActiveLasers& out, NodeRecycler<DacActiveLasers>& spare);

// The same as OutputCoordinator::prepare_output_actions.
inline std::vector<OutputAction> prepare_output_actions(
    OutputCoordinator& coordinator, const LaserFrames& laser_frames, std::span<const laser::Laser> lasers,
    const LaserClips& laser_clips, const LaserBrightness& laser_brightness,
    std::span<const laser_profile::LaserProfile> profiles, bool blackout) {
  return coordinator.prepare_output_actions(laser_frames, lasers, laser_clips, laser_brightness, profiles,
                                            blackout);
}

}  // namespace quorvexia::engine::pipeline
