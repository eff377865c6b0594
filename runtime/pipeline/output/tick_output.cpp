// The output stage of a tick: raster invalidation when routing, clip content
// or a clip's loop changes; DAC output actions; the overload list; the live
// raster section and the PONK section, each with its slow-section warning.
#include "runtime/pipeline/output/tick_output.hpp"

#include <algorithm>

#include "engine/pipeline/output/conversion/conversion.hpp"
#include "engine/pipeline/transitions.hpp"
#include "engine/test_pattern/test_pattern.hpp"
#include "engine/util/log.hpp"
#include "runtime/pipeline/services.hpp"

namespace quorvexia::runtime::output {

namespace {

const engine::log::Logger& output_logger() {
  static const engine::log::Logger& l = engine::log::get("quorvexia_runtime::pipeline::tick_output");
  return l;
}

bool slower_than_5ms(::quorvexia::dac::Duration elapsed) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() > 5;
}

float output_scale(float level, const engine::pipeline::LaserBrightness& opacity, std::uint32_t laser) {
  const auto it = opacity.find(laser);
  return std::clamp(level, 0.0f, 1.0f) * (it == opacity.end() ? 1.0f : it->second);
}

engine::FrameGraph strokes_as_segments(const engine::PathFrame& strokes) {
  engine::FrameGraph out;
  out.reserve(strokes.size());
  for (const engine::Stroke& s : strokes) out.push_back(engine::FrameSegment{s});
  return out;
}

}  // namespace

namespace {

// The measures of a frame as it is handed over (before its session pads it).
PresentedFrame measure(const engine::pipeline::SubmitFrame& submit) {
  const engine::laser::LaserFrame& f = *submit.frame;
  PresentedFrame m;
  m.points = f.unpadded_len.value_or(f.size());  // padding is not authored
  m.points_presented =
      engine::pipeline::presented_frame_point_count(f, submit.travel_dwells, submit.peak_velocity)
          .value_or(0);
  m.truncated_paths = f.truncated_paths;
  m.pps = f.pps;
  m.optical_fps =
      engine::pipeline::optical_fps_from_presented_frame(f, submit.travel_dwells, submit.peak_velocity);
  return m;
}

// Hands each action to its DAC; the names of the DACs that took a frame go
// to `output_dacs` when given, the measures of each frame a DAC took to
// `presented` by laser (true when one changed).
bool submit_each(std::vector<engine::pipeline::OutputAction>& actions, ShowDacs& dacs,
                 std::vector<std::string>* output_dacs, PresentedFrames* presented) {
  bool changed = false;
  for (engine::pipeline::OutputAction& action : actions) {
    if (auto* frame = std::get_if<engine::pipeline::SubmitFrame>(&action)) {
      if (!frame->frame || !dacs.is_connected_by_name(frame->dac)) continue;
      const PresentedFrame measured = presented ? measure(*frame) : PresentedFrame{};
      // A copy of the frame record: other holders keep theirs, the point
      // list stays shared until the session pads it.
      engine::laser::LaserFrame copy = *frame->frame;
      frame->frame.reset();
      if (!dacs.submit_frame(frame->dac, std::move(copy), frame->travel_dwells,
                             engine::laser_profile::TravelProfile{frame->peak_velocity})) {
        continue;
      }
      if (output_dacs != nullptr) output_dacs->push_back(frame->dac);
      if (presented != nullptr) {
        auto [it, added] = presented->try_emplace(frame->laser_id, measured);
        if (added || !(it->second == measured)) {
          it->second = measured;
          changed = true;
        }
      }
    } else {
      const auto& park = std::get<engine::pipeline::SubmitPark>(action);
      if (dacs.is_connected_by_name(park.dac)) dacs.submit_park(park.dac);
    }
  }
  return changed;
}

}  // namespace

std::vector<std::string> submit_actions(std::vector<engine::pipeline::OutputAction> actions, ShowDacs& dacs) {
  std::vector<std::string> output_dacs;
  submit_each(actions, dacs, &output_dacs, nullptr);
  return output_dacs;
}

// ---- live pixels and black images ----

void LivePublisher::publish_pixels(NdiSenders& ndi, std::uint32_t laser_id, LivePixels pixels,
                                   LiveImageSource) {
  PixelMailbox* mailbox = ndi.mailbox(laser_id);
  if (mailbox == nullptr) return;
  if (!mailbox->offer(std::move(pixels))) ndi.remove(laser_id);
}

std::shared_ptr<const std::vector<std::uint8_t>> LivePublisher::black_image(std::uint32_t width,
                                                                            std::uint32_t height) {
  const std::uint64_t bytes = std::uint64_t{width} * height * 4;
  if (bytes > 0xffff'ffffULL) return nullptr;
  const std::uint64_t size_key = (std::uint64_t{width} << 32) | height;
  auto& cached = black_frames_[size_key];
  if (!cached) {
    auto image = std::make_shared<std::vector<std::uint8_t>>(bytes, std::uint8_t{0});
    for (std::uint64_t i = 3; i < bytes; i += 4) (*image)[i] = 255;
    cached = std::move(image);
  }
  return cached;
}

void LivePublisher::publish_black(NdiSenders& ndi, const LiveRasterBroker& broker, const LiveRasterKey& key,
                                  std::span<const std::uint32_t> consumers) {
  const std::uint64_t sequence = broker.session_sequence(key).value_or(0);
  auto image = black_image(key.width, key.height);
  if (!image) return;  // a size whose byte count does not fit 32 bits is never allocated
  for (std::uint32_t laser : consumers) {
    publish_pixels(ndi, laser, LivePixels{image, sequence, key.width, key.height}, LiveImageSource::Black);
  }
}

// ---- the stage ----

bool OutputStage::invalidate_raster_if_changed(const OutputTickInput& in,
                                               engine::pipeline::OutputCoordinator& coordinator) {
  const bool routing_changed = in.laser_routing != routing_snapshot_;
  if (routing_changed) routing_snapshot_ = in.laser_routing;

  bool loop_changed = false;
  for (const auto& [laser, clip] : in.laser_routing) {
    // A clip routed to several lasers is looked at once per tick.
    const auto revision = in.clips.revision(clip);
    if (!revision) continue;
    auto [rev, fresh] = clip_revisions_.try_emplace(clip, *revision);
    if (fresh || rev->second != *revision) {
      coordinator.bump_clip_epoch(clip);
      rev->second = *revision;
    }
    if (const auto loops = in.clips.loop_count(clip)) {
      auto [it, first] = clip_loop_counts_.try_emplace(clip, *loops);
      if (!first && it->second != *loops) loop_changed = true;
      it->second = *loops;
    }
  }
  std::erase_if(clip_loop_counts_, [&](const auto& entry) {
    return std::none_of(in.laser_routing.begin(), in.laser_routing.end(),
                        [&](const auto& route) { return route.second == entry.first; });
  });
  return routing_changed || loop_changed;
}

void OutputStage::track_overloads(const TraversalStatsMap& stats, ::quorvexia::dac::Instant now) {
  for (const auto& [laser, s] : stats) {
    if (s && s->overloads != 0) overload_times_[laser] = now;
  }
  std::erase_if(overload_times_, [&](const auto& entry) { return now - entry.second >= kOverloadHold; });
  const auto& current = *overloaded_lasers_;
  const bool same = current.size() == overload_times_.size() &&
                    std::all_of(current.begin(), current.end(),
                                [&](std::uint32_t laser) { return overload_times_.contains(laser); });
  if (same) return;
  std::vector<std::uint32_t> ids;
  ids.reserve(overload_times_.size());
  for (const auto& [laser, at] : overload_times_) ids.push_back(laser);
  std::sort(ids.begin(), ids.end());
  overloaded_lasers_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(ids));
}

std::optional<engine::vectorizer::PointFrame> OutputStage::live_frame(const OutputTickInput& in,
                                                                      std::uint32_t laser, float level,
                                                                      bool blackout) const {
  const float scale = output_scale(level, in.laser_opacity, laser);
  if (scale <= 0.0f || blackout) return std::nullopt;
  const auto it = in.live_point_frames.find(laser);
  if (it == in.live_point_frames.end()) return std::nullopt;
  return scale >= 1.0f ? it->second : it->second.with_scaled_colors(scale);
}

void OutputStage::tick_submit_output(const OutputTickInput& in, OutputDevices& devices,
                                     ::quorvexia::dac::Instant now) {
  if (invalidate_raster_if_changed(in, devices.coordinator)) devices.broker.invalidate_all();

  previous_transition_lasers_ = in.transition_lasers;

  const bool blackout = devices.coordinator.blackout();
  auto actions = devices.coordinator.prepare_output_actions(in.laser_frames, in.lasers, in.laser_routing,
                                                            in.laser_opacity, in.profiles, blackout);
  if (submit_each(actions, devices.dacs, nullptr, &presented_)) presented_changed_ = true;
  devices.coordinator.recycle_actions(std::move(actions));

  track_overloads(in.traversal_stats, now);

  const bool same_lasers =
      std::equal(laser_ids_.begin(), laser_ids_.end(), in.lasers.begin(), in.lasers.end(),
                 [](std::uint32_t id, const engine::laser::Laser& laser) { return id == laser.id; });
  if (!same_lasers) {
    laser_ids_.clear();
    for (const auto& laser : in.lasers) laser_ids_.push_back(laser.id);
    // Lasers removed from the show keep no presented frame.
    if (std::erase_if(presented_, [&](const auto& entry) {
          return std::find(laser_ids_.begin(), laser_ids_.end(), entry.first) == laser_ids_.end();
        }) > 0) {
      presented_changed_ = true;
    }
  }

  live_raster_section(in, devices);
  ponk_section(in, devices);
}

const std::shared_ptr<const PresentedFrames>& OutputStage::presented_frames() {
  if (presented_changed_ || !published_presented_) {
    published_presented_ = std::make_shared<const PresentedFrames>(presented_);
    presented_changed_ = false;
  }
  return published_presented_;
}

void OutputStage::live_raster_section(const OutputTickInput& in, OutputDevices& devices) {
  // Fetched on every pass so that its one-time registration (which
  // allocates) happens on the first pass, not on the first slow one.
  const engine::log::Logger& perf_log = output_logger();
  const auto started = std::chrono::steady_clock::now();
  LiveRasterBroker& broker = devices.broker;

  std::unordered_map<std::uint32_t, LiveRasterKey> targets;
  std::vector<std::uint32_t> target_order;
  for (const auto& laser : in.lasers) {
    devices.ndi.update_laser(laser.id, laser.name, laser.ndi.enabled, laser.ndi.resolution.width,
                             laser.ndi.resolution.height, in.fps);
    if (!laser.ndi.enabled) continue;
    targets.insert_or_assign(laser.id, LiveRasterKey{laser.id, laser.ndi.resolution.width,
                                                     laser.ndi.resolution.height, laser.raster_output_style});
    target_order.push_back(laser.id);
  }

  for (const auto& [laser, key] : live_raster_mappings_) {
    const auto it = targets.find(laser);
    if (it == targets.end() || !(it->second == key)) broker.release(key);
  }
  for (const auto& [laser, key] : targets) {
    const auto it = live_raster_mappings_.find(laser);
    if (it == live_raster_mappings_.end() || !(it->second == key)) broker.acquire(key);
  }
  live_raster_mappings_ = targets;

  // Keys in laser order with the lasers that consume them.
  std::vector<std::pair<LiveRasterKey, std::vector<std::uint32_t>>> groups;
  for (std::uint32_t laser : target_order) {
    const LiveRasterKey& key = targets.at(laser);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end()) {
      groups.emplace_back(key, std::vector<std::uint32_t>{laser});
    } else {
      it->second.push_back(laser);
    }
  }

  const float level = devices.coordinator.output_brightness();
  const bool blackout = devices.coordinator.blackout();
  const bool broker_reset = broker.generation() != raster_generation_seen_;
  for (const auto& [key, consumers] : groups) {
    if (broker_reset) publisher_.publish_black(devices.ndi, broker, key, consumers);
    auto frame = live_frame(in, key.laser_id, level, blackout);
    if (!frame) {
      if (black_live_keys_.insert(key).second) broker.reset_session(key);
      publisher_.publish_black(devices.ndi, broker, key, consumers);
    } else {
      black_live_keys_.erase(key);
      broker.poll();
      if (auto submitted = broker.submit(key, std::move(*frame)); !submitted) {
        broker.handle_disconnect();
        output_logger().warn("Live raster submission failed for laser {}: {}", key.laser_id,
                             submitted.error());
      }
    }
    broker.poll();
    if (broker.take_needs_black(key)) {
      publisher_.publish_black(devices.ndi, broker, key, consumers);
    } else if (auto image = broker.take_completed(key)) {
      for (std::uint32_t laser : consumers) {
        publisher_.publish_pixels(devices.ndi, laser, *image, LiveImageSource::Rasterized);
      }
    }
  }
  raster_generation_seen_ = broker.generation();
  devices.ndi.cleanup(laser_ids_);

  const auto elapsed = std::chrono::steady_clock::now() - started;
  if (slower_than_5ms(elapsed)) {
    perf_log.warn("[PIPELINE PERF] live raster section took {}",
                  ::quorvexia::dac::duration_text_in_place(elapsed).view());
  }
}

void OutputStage::ponk_section(const OutputTickInput& in, OutputDevices& devices) {
  // Fetched on every pass so that its one-time registration (which
  // allocates) happens on the first pass, not on the first slow one.
  const engine::log::Logger& perf_log = output_logger();
  const auto started = std::chrono::steady_clock::now();
  const float level = devices.coordinator.output_brightness();
  const bool blackout = devices.coordinator.blackout();
  for (const auto& laser : in.lasers) {
    devices.ponk.update_laser(laser.id, laser.name, laser.ponk.enabled);
    if (!laser.ponk.enabled) continue;
    const float scale = output_scale(level, in.laser_opacity, laser.id);
    if (scale <= 0.0f || blackout) {
      devices.ponk.send_frame(laser.id, {});
      continue;
    }
    const auto& profile = engine::laser_profile::resolve_profile(laser.laser_profile_id, in.profiles);
    if (devices.coordinator.test_mode_lasers().contains(laser.id)) {
      const engine::FrameGraph pattern =
          strokes_as_segments(engine::test_pattern::frame(devices.coordinator.test_pattern()));
      devices.ponk.send_frame(
          laser.id, engine::pipeline::prepare_path_geometry_for_laser(pattern, laser, profile, scale));
      continue;
    }
    const auto frame = in.laser_frames.find(laser.id);
    if (in.laser_routing.contains(laser.id) && frame != in.laser_frames.end() && frame->second) {
      devices.ponk.send_frame(
          laser.id, engine::pipeline::prepare_path_geometry_for_laser(*frame->second, laser, profile, scale));
    } else {
      devices.ponk.send_frame(laser.id, {});
    }
  }
  devices.ponk.cleanup(laser_ids_);

  const auto elapsed = std::chrono::steady_clock::now() - started;
  if (slower_than_5ms(elapsed)) {
    perf_log.warn("[PIPELINE PERF] PONK sender section took {}",
                  ::quorvexia::dac::duration_text_in_place(elapsed).view());
  }
}

}  // namespace quorvexia::runtime::output
