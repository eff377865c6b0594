// The last stage of every show tick: each laser's frame handed to its DAC as
// an output action, the lasers overloaded within the last second, the live
// raster (NDI) images and the PONK path frames. Never waits on a device: DAC
// sessions, the rasterizer and the senders are reached through non-blocking
// hand-offs.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dac/time/clock.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "engine/pipeline/output/coordinator.hpp"
#include "engine/vectorizer/simplify.hpp"
#include "runtime/pipeline/output/live_raster.hpp"
#include "runtime/pipeline/state/presented_frame.hpp"

namespace quorvexia::runtime {
class ShowDacs;
}

namespace quorvexia::runtime::output {

// What one laser's path traversal reported this tick.
struct TraversalStats {
  std::uint64_t overloads = 0;  // paths cut short at the point budget
};

using LivePointFrames = std::unordered_map<std::uint32_t, engine::vectorizer::PointFrame>;
using TraversalStatsMap = std::unordered_map<std::uint32_t, std::shared_ptr<const TraversalStats>>;

// What the output stage asks of the running clips.
class RoutedClips {
 public:
  virtual ~RoutedClips() = default;
  // The clip's content revision, none when the clip has no runtime.
  virtual std::optional<std::uint64_t> revision(std::uint64_t clip_id) const = 0;
  // How often the clip's file playback wrapped, none without playback info.
  virtual std::optional<std::uint64_t> loop_count(std::uint64_t clip_id) const = 0;
};

// The render stage's results and the configuration one output tick reads.
struct OutputTickInput {
  const engine::pipeline::LaserFrames& laser_frames;
  const engine::pipeline::LaserClips& laser_routing;
  const engine::pipeline::LaserBrightness& laser_opacity;
  const LivePointFrames& live_point_frames;
  const TraversalStatsMap& traversal_stats;
  const std::unordered_set<std::uint32_t>& transition_lasers;
  std::span<const engine::laser::Laser> lasers;
  std::span<const engine::laser_profile::LaserProfile> profiles;
  const RoutedClips& clips;
  std::uint32_t fps = 60;
};

// The devices one output tick feeds.
struct OutputDevices {
  engine::pipeline::OutputCoordinator& coordinator;
  ShowDacs& dacs;
  LiveRasterBroker& broker;
  NdiSenders& ndi;
  PonkSenders& ponk;
};

// Hands the output actions to the DACs: a frame goes to a connected DAC as a
// copy (the point list stays shared), a park order parks a connected DAC;
// actions for unknown or disconnected DACs are dropped. Returns the DACs
// that took a frame.
std::vector<std::string> submit_actions(std::vector<engine::pipeline::OutputAction> actions, ShowDacs& dacs);

// Sends an opaque black image of the key's size to each consumer, and images
// to one laser's NDI sender, without copying pixel data.
class LivePublisher {
 public:
  // Drops the image when the laser has no sender; a stopped sender (closed
  // mailbox) is removed from the pool.
  void publish_pixels(NdiSenders& ndi, std::uint32_t laser_id, LivePixels pixels, LiveImageSource source);
  void publish_black(NdiSenders& ndi, const LiveRasterBroker& broker, const LiveRasterKey& key,
                     std::span<const std::uint32_t> consumers);
  // One cached image per size, every pixel (0, 0, 0, 255); width or height 0
  // gives an empty one; null when the byte count does not fit 32 bits.
  std::shared_ptr<const std::vector<std::uint8_t>> black_image(std::uint32_t width, std::uint32_t height);

 private:
  std::unordered_map<std::uint64_t, std::shared_ptr<const std::vector<std::uint8_t>>> black_frames_;
};

class OutputStage {
 public:
  static constexpr auto kOverloadHold = std::chrono::seconds(1);

  void tick_submit_output(const OutputTickInput& in, OutputDevices& devices, ::quorvexia::dac::Instant now);

  // The lasers overloaded within the last second, ascending; the same shared
  // list while it does not change.
  const std::shared_ptr<const std::vector<std::uint32_t>>& overloaded_lasers() const {
    return overloaded_lasers_;
  }
  // The frame last handed to each laser's DAC; rebuilt only after one of
  // them changed (called when the state is built, not per tick).
  const std::shared_ptr<const PresentedFrames>& presented_frames();
  const std::unordered_set<std::uint32_t>& previous_transition_lasers() const {
    return previous_transition_lasers_;
  }
  const std::vector<std::uint32_t>& laser_ids() const { return laser_ids_; }
  const std::unordered_map<std::uint32_t, LiveRasterKey>& live_raster_mappings() const {
    return live_raster_mappings_;
  }
  bool is_black(const LiveRasterKey& key) const { return black_live_keys_.contains(key); }
  LivePublisher& publisher() { return publisher_; }

 private:
  bool invalidate_raster_if_changed(const OutputTickInput& in,
                                    engine::pipeline::OutputCoordinator& coordinator);
  void track_overloads(const TraversalStatsMap& stats, ::quorvexia::dac::Instant now);
  std::optional<engine::vectorizer::PointFrame> live_frame(const OutputTickInput& in, std::uint32_t laser,
                                                           float level, bool blackout) const;
  void live_raster_section(const OutputTickInput& in, OutputDevices& devices);
  void ponk_section(const OutputTickInput& in, OutputDevices& devices);

  engine::pipeline::LaserClips routing_snapshot_;
  std::unordered_map<std::uint64_t, std::uint64_t> clip_revisions_;
  std::unordered_map<std::uint64_t, std::uint64_t> clip_loop_counts_;
  std::unordered_set<std::uint32_t> previous_transition_lasers_;
  std::unordered_map<std::uint32_t, ::quorvexia::dac::Instant> overload_times_;
  std::shared_ptr<const std::vector<std::uint32_t>> overloaded_lasers_ =
      std::make_shared<const std::vector<std::uint32_t>>();
  std::vector<std::uint32_t> laser_ids_;
  PresentedFrames presented_;
  bool presented_changed_ = true;
  std::shared_ptr<const PresentedFrames> published_presented_;
  std::unordered_map<std::uint32_t, LiveRasterKey> live_raster_mappings_;
  std::unordered_set<LiveRasterKey, LiveRasterKeyHash> black_live_keys_;
  std::uint64_t raster_generation_seen_ = 0;
  LivePublisher publisher_;
};

}  // namespace quorvexia::runtime::output
