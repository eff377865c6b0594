// The safety output filter: the three safety passes per batch, their
// begin/end log lines, the capture tap and the show-loop watchdog.
#include "runtime/dac/connection/safety.hpp"

#include <cmath>
#include <limits>

#include "engine/pipeline/output_invariants.hpp"
#include "engine/util/log.hpp"

namespace quorvexia::runtime::dac {

namespace {
const engine::log::Logger& safety_logger() {
  static const auto& logger = engine::log::get("quorvexia_runtime::dac::connection::safety");
  return logger;
}
constexpr std::size_t kScratchReserve = 4096;
// Without a shared cell: a full swing in no fewer than 16 samples.
constexpr std::uint32_t kSafetyMotionLimit = 16;
}  // namespace

ObserverTap::ObserverTap(std::shared_ptr<OutputObserver> o, std::shared_ptr<CaptureRings> r)
    : observer(std::move(o)), rings(std::move(r)) {
  scratch.reserve(kScratchReserve);
}

QuorvexiaOutputFilter::QuorvexiaOutputFilter(SafetyFilterSettings settings) : settings_(std::move(settings)) {
  if (!settings_.motion_limits)
    settings_.motion_limits = std::make_shared<engine::pipeline::SharedMotionLimits>(kSafetyMotionLimit);
  if (!settings_.park_position) settings_.park_position = std::make_shared<ParkPositionCell>();
}

void QuorvexiaOutputFilter::reset(quorvexia::dac::FilterResetReason) {
  motion_state_.ended_dark = true;
  energy_state_.reset();
  smoother_.reset();
  energy_logged_ = false;
  motion_logged_ = false;
}

bool QuorvexiaOutputFilter::watchdog(std::span<LaserPoint> points) {
  if (!settings_.heartbeat) return false;
  if (!settings_.heartbeat->stalled()) {
    watchdog_tripped_ = false;
    return false;
  }
  for (LaserPoint& p : points) p = LaserPoint::blank_at(p.x, p.y);
  if (!watchdog_tripped_) {
    watchdog_tripped_ = true;
    safety_logger().error("DAC '{}': show loop silent past its limit; blanking and disarming",
                          settings_.dac_name);
    if (settings_.gate && !settings_.gate->abandoned()) {
      auto gate = settings_.gate->lock();
      if (*gate) (*gate)->disarm(DisarmReason::PipelinePanic);
    }
  }
  return true;
}

void QuorvexiaOutputFilter::filter(std::span<LaserPoint> points,
                                   const quorvexia::dac::OutputFilterContext& context) {
  if (points.empty()) return;
  const std::pair<float, float> park = settings_.park_position->get();

  ObserverTap* tap = settings_.tap ? &*settings_.tap : nullptr;
  if (tap) {
    tap->capture_pending = tap->observer->capture_enabled.load(std::memory_order_acquire);
    if (tap->capture_pending) tap->scratch.assign(points.begin(), points.end());
  }

  const auto motion = engine::pipeline::apply_motion_safety_pipeline(
      points, motion_state_, settings_.motion_limits->get(), smoother_);
  const auto energy =
      engine::pipeline::apply_energy_safety(points, context.pps, energy_state_, energy_settings_);
  const auto repair = engine::pipeline::repair_points_in_place(points, park.first, park.second);

  // Last, so no pass can bring colour back from its history.
  watchdog(points);

  const LaserPoint& last = points.back();
  ++motion_state_.chunk_count;
  motion_state_.ended_dark = last.intensity == 0;
  ++energy_state_.chunk_count;
  energy_state_.last_point = last;
  if (!last.is_blank()) {
    energy_state_.near_run = energy.near_run;
    energy_state_.far_run = energy.far_run;
  } else {
    energy_state_.near_run = 0;
    energy_state_.far_run = 0;
  }

  SliceMeta meta;
  meta.velocity_limited = motion.limited;
  meta.motion_violated = motion.violated;
  meta.dwell_blanked = energy.blanked_static;
  meta.lit_footprint_diagonal = energy.footprint_diagonal;
  meta.small_footprint = energy.dimmed;
  meta.energy_active = energy.blanked_static > 0 || energy.dimmed;
  meta.invariants_repaired = !repair.clean;
  meta.energy_safety_skipped = energy_safety_skipped;

  if (tap) capture(points, context, meta);

  const auto& log = safety_logger();
  if (meta.motion_violated && !motion_logged_) {
    log.info("DAC '{}': motion safety slew-limiting active ({} points)", settings_.dac_name,
             meta.velocity_limited);
  } else if (!meta.motion_violated && motion_logged_) {
    log.info("DAC '{}': motion safety slew-limiting resolved", settings_.dac_name);
  }
  if (meta.energy_active && !energy_logged_) {
    log.warn("DAC '{}': energy safety active (dwell_blanked: {}, small_footprint: {}, footprint: {:.4})",
             settings_.dac_name, meta.dwell_blanked, meta.small_footprint, meta.lit_footprint_diagonal);
  } else if (!meta.energy_active && energy_logged_) {
    log.info("DAC '{}': energy safety resolved", settings_.dac_name);
  }
  if (meta.invariants_repaired) log.warn("DAC '{}': output invariants repaired", settings_.dac_name);
  motion_logged_ = meta.motion_violated;
  energy_logged_ = meta.energy_active;
}

void QuorvexiaOutputFilter::capture(std::span<const LaserPoint> points,
                                    const quorvexia::dac::OutputFilterContext& context, SliceMeta meta) {
  ObserverTap& tap = *settings_.tap;
  const bool pending = tap.capture_pending;
  tap.capture_pending = false;
  if (!pending) return;
  ++tap.seq;
  std::uint32_t modified = 0;
  float displacement = 0.0f;
  const std::size_t n = std::min(tap.scratch.size(), points.size());
  for (std::size_t i = 0; i < n; ++i) {
    const LaserPoint& a = tap.scratch[i];
    const LaserPoint& b = points[i];
    // A NaN never equals itself, so it always counts as moved.
    const bool moved = !(a.x == b.x) || !(a.y == b.y);
    if (!moved && a.r == b.r && a.g == b.g && a.b == b.b && a.intensity == b.intensity) continue;
    ++modified;
    const float d = std::hypot(a.x - b.x, a.y - b.y);
    if (!std::isnan(d) && d > displacement) displacement = d;
  }
  if (tap.rings->slices.free_slots() == 0 || tap.rings->points.free_slots() < points.size()) {
    tap.observer->dropped_slices.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  meta.seq = tap.seq;
  meta.point_count = static_cast<std::uint32_t>(points.size());
  meta.pps = context.pps;
  meta.points_modified = modified;
  meta.max_smoother_displacement = displacement;
  meta.frame_swap = context.is_frame;
  tap.rings->points.push(points);
  tap.rings->slices.push(meta);
}

}  // namespace quorvexia::runtime::dac
