// The laser output report: the capture of a virtual DAC's observer, measured.

#include "runtime/control/dispatch/laser_output.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <span>

#include "engine/json/writer.hpp"
#include "engine/laser/laser.hpp"
#include "engine/laser_profile/laser_profile.hpp"
#include "runtime/control/dispatch/dac.hpp"
#include "runtime/control/dispatch/dto.hpp"
#include "runtime/dac/connection/observer.hpp"
#include "runtime/pipeline/state/presented_frame.hpp"
#include "runtime/pipeline/state/state.hpp"

namespace quorvexia::runtime {

namespace {

using dac::ObservedOutput;
using engine::LaserPoint;

constexpr std::uint64_t kMaxWindow = 65536;
constexpr std::uint64_t kWindowWithoutFrame = 4096;
constexpr std::uint64_t kMaxSample = 16384;

template <class T>
std::span<const T> report_items(const Shared<std::vector<T>>& list) {
  return list ? std::span<const T>(*list) : std::span<const T>();
}

std::optional<std::string_view> fps_status(std::optional<float> fps) {
  if (!fps) return std::nullopt;
  if (!std::isfinite(*fps) || *fps < 20.0f) return "low";
  if (*fps < 35.0f) return "warn";
  return "ok";
}

LaserOutputReport::Safety safety_of(std::span<const ObservedOutput> slices) {
  LaserOutputReport::Safety out;
  for (const ObservedOutput& o : slices) {
    const dac::SliceMeta& m = o.meta;
    out.motion_violated = out.motion_violated || m.motion_violated;
    out.velocity_limited += m.velocity_limited;
    out.dwell_blanked += m.dwell_blanked;
    out.small_footprint = out.small_footprint || m.small_footprint;
    out.invariants_repaired = out.invariants_repaired || m.invariants_repaired;
    out.points_modified += m.points_modified;
    out.max_smoother_displacement = std::max(out.max_smoother_displacement, m.max_smoother_displacement);
    out.energy_safety_skipped = out.energy_safety_skipped || m.energy_safety_skipped;
  }
  if (!slices.empty()) {
    const float d = slices.back().meta.lit_footprint_diagonal;
    if (std::isfinite(d) && d < std::numeric_limits<float>::max()) out.lit_footprint_diagonal = d;
  }
  return out;
}

LaserOutputError refusal(LaserOutputError::Kind kind, std::string message) {
  return LaserOutputError{kind, std::move(message)};
}

}  // namespace

ObservedCapture copy_observed_output(dac::OutputObserver& observer, std::uint64_t window) {
  ObservedCapture c;
  c.points.reserve(window);
  c.slices.reserve(std::min<std::uint64_t>(window, 1024));  // slices usually hold many points
  // The reader's lock is a plain mutex: a holder that failed unwinds and
  // unlocks it, so there is no abandoned state to step over.
  std::lock_guard lock(observer.reader_lock);
  if (!observer.reader) return c;
  dac::ObserverReader& reader = *observer.reader;
  reader.drain();
  const std::size_t n = std::min<std::uint64_t>(window, reader.window.size());
  for (std::size_t i = reader.window.size() - n; i < reader.window.size(); ++i)
    c.points.push_back(reader.window[i]);
  // The copied points are the stream's positions [start, points_seen); a
  // slice holds (stream_end - point_count, stream_end].
  const std::uint64_t start = reader.points_seen - n;
  std::size_t oldest = reader.slices.size();
  while (n > 0 && oldest > 0 && reader.slices[oldest - 1].stream_end > start) --oldest;
  for (std::size_t i = oldest; i < reader.slices.size(); ++i) c.slices.push_back(reader.slices[i]);
  return c;
}

std::expected<LaserOutputReport, LaserOutputError> laser_output_report(const PipelineState& state,
                                                                       std::uint32_t laser_id,
                                                                       std::uint64_t max_points,
                                                                       PointsSample sample) {
  using Kind = LaserOutputError::Kind;
  const auto lasers = report_items(state.lasers);
  const auto laser =
      std::find_if(lasers.begin(), lasers.end(), [&](const auto& l) { return l.id == laser_id; });
  if (laser == lasers.end()) {
    return std::unexpected(refusal(Kind::LaserNotFound, fmt::format("laser {} not found", laser_id)));
  }
  if (!laser->dac) {
    return std::unexpected(
        refusal(Kind::NoDacAssigned, fmt::format("laser {} has no DAC assigned", laser_id)));
  }
  const std::string& name = *laser->dac;
  const auto dacs = report_items(state.dacs);
  const auto listed =
      std::find_if(dacs.begin(), dacs.end(), [&](const DacState& d) { return d.device.stable_id == name; });
  std::shared_ptr<dac::OutputObserver> observer;
  if (state.dac_observers) {
    if (auto it = state.dac_observers->find(name); it != state.dac_observers->end()) observer = it->second;
  }
  if (!observer || listed == dacs.end() || !listed->connected) {
    return std::unexpected(refusal(Kind::NotObservable, fmt::format("DAC '{}' is not connected", name)));
  }
  if (!observer->capture_enabled.load(std::memory_order_acquire)) {
    return std::unexpected(
        refusal(Kind::NotObservable,
                fmt::format("DAC '{}' is a hardware DAC; only virtual DACs' output is observable", name)));
  }

  const auto& profile =
      engine::laser_profile::resolve_profile(laser->laser_profile_id, report_items(state.laser_profiles));
  const PresentedFrame* presented = nullptr;
  if (state.presented_frames) {
    if (auto it = state.presented_frames->find(laser_id); it != state.presented_frames->end()) {
      presented = &it->second;
    }
  }
  const std::uint64_t window =
      presented ? std::min<std::uint64_t>(presented->points_presented * 2, kMaxWindow) : kWindowWithoutFrame;

  const ObservedCapture c = copy_observed_output(*observer, window);

  LaserOutputReport r;
  r.laser_id = laser_id;
  r.dac = name;
  r.dac_kind = dac_kind_name(listed->device.dac_type);
  r.armed = effective_armed(state, *laser);
  r.pps = c.slices.empty() ? profile.pps : c.slices.back().meta.pps;
  r.emulation = observer->emulation;

  const std::uint32_t pps_or_1 = std::max<std::uint32_t>(r.pps, 1);
  r.captured.points = c.points.size();
  r.captured.slices = c.slices.size();
  r.captured.span_ms = static_cast<float>(static_cast<double>(c.points.size()) * 1000.0 / pps_or_1);
  r.captured.dropped_slices = observer->dropped_slices.load(std::memory_order_relaxed);
  if (!c.slices.empty()) {
    r.captured.first_seq = c.slices.front().meta.seq;
    r.captured.last_seq = c.slices.back().meta.seq;
    r.captured.slice_kind = c.slices.back().meta.frame_swap ? "frame_swap_frame" : "fifo_chunk";
  }

  if (presented) {
    r.frame.points_presented = presented->points_presented;
    if (presented->points_presented > 0 && r.pps > 0) {
      r.frame.frame_ms =
          static_cast<float>(static_cast<double>(presented->points_presented) * 1000.0 / r.pps);
    }
    r.frame.optical_fps = presented->optical_fps;
    r.frame.optical_fps_status = fps_status(r.frame.optical_fps);
    r.authored.points = presented->points;
    r.authored.pps = presented->pps;
    r.overload.truncated_paths = presented->truncated_paths;
  } else {
    r.authored.pps = profile.pps;
  }

  r.stats = engine::pipeline::PointStats::from_points(
      c.points, r.pps, engine::pipeline::StatsLimits::for_profile(profile, r.pps));
  r.safety = safety_of(c.slices);
  const auto overloaded = report_items(state.overloaded_lasers);
  r.overload.overloaded = std::find(overloaded.begin(), overloaded.end(), laser_id) != overloaded.end();
  r.overload.pps_mismatch_parks = observer->pps_mismatch_parks.load(std::memory_order_relaxed);

  if (sample != PointsSample::None) {
    std::uint64_t count = c.points.size();
    if (sample == PointsSample::Frame && r.frame.points_presented > 0) {
      count = std::min<std::uint64_t>(count, r.frame.points_presented);
    }
    count = std::min(count, std::clamp<std::uint64_t>(max_points, 1, kMaxSample));
    r.points_sample.emplace(c.points.end() - static_cast<std::ptrdiff_t>(count), c.points.end());
  }
  return r;
}

namespace {

void optional_f32(engine::json::Writer& w, const std::optional<float>& v) {
  if (v) {
    w.f32(*v);
  } else {
    w.null();
  }
}
void optional_text(engine::json::Writer& w, const std::optional<std::string_view>& v) {
  if (v) {
    w.string(*v);
  } else {
    w.null();
  }
}

}  // namespace

void write_json(engine::json::Writer& w, const LaserOutputReport& r) {
  const auto& s = r.stats;
  w.begin_object();
  w.key("laser_id");
  w.unsigned_integer(r.laser_id);
  w.key("dac");
  w.string(r.dac);
  w.key("dac_kind");
  w.string(r.dac_kind);
  w.key("armed");
  w.boolean(r.armed);
  w.key("pps");
  w.unsigned_integer(r.pps);
  w.key("emulation");
  if (r.emulation) {
    w.string(*r.emulation);
  } else {
    w.null();
  }

  w.key("captured");
  w.begin_object();
  w.key("points");
  w.unsigned_integer(r.captured.points);
  w.key("slices");
  w.unsigned_integer(r.captured.slices);
  w.key("span_ms");
  w.f32(r.captured.span_ms);
  w.key("dropped_slices");
  w.unsigned_integer(r.captured.dropped_slices);
  w.key("first_seq");
  w.unsigned_integer(r.captured.first_seq);
  w.key("last_seq");
  w.unsigned_integer(r.captured.last_seq);
  w.key("slice_kind");
  optional_text(w, r.captured.slice_kind);
  w.end_object();

  w.key("frame");
  w.begin_object();
  w.key("exact");
  w.boolean(false);
  w.key("points_presented");
  w.unsigned_integer(r.frame.points_presented);
  w.key("frame_ms");
  optional_f32(w, r.frame.frame_ms);
  w.key("optical_fps");
  optional_f32(w, r.frame.optical_fps);
  w.key("optical_fps_status");
  optional_text(w, r.frame.optical_fps_status);
  w.end_object();

  w.key("points");
  w.begin_object();
  w.key("total");
  w.unsigned_integer(s.points);
  w.key("lit");
  w.unsigned_integer(s.lit);
  w.key("blanked");
  w.unsigned_integer(s.blanked);
  w.key("blanked_fraction");
  w.f32(s.points == 0 ? 0.0f : static_cast<float>(s.blanked) / static_cast<float>(s.points));
  w.key("dim_lit_under_5pct");
  w.unsigned_integer(s.dim_lit_under_5pct);
  w.key("lit_but_black");
  w.unsigned_integer(s.lit_but_black);
  w.key("blanked_but_colored");
  w.unsigned_integer(s.blanked_but_colored);
  w.key("out_of_range");
  w.unsigned_integer(s.out_of_range);
  w.end_object();

  w.key("motion");
  w.begin_object();
  w.key("lit_speed_max");
  w.f32(s.lit_speed_max);
  w.key("lit_speed_p95");
  w.f32(s.lit_speed_p95);
  w.key("lit_accel_max");
  w.f64(s.lit_accel_max);
  w.key("lit_accel_p99");
  w.f64(s.lit_accel_p99);
  w.key("lit_accel_limit");
  w.f64(s.lit_accel_limit);
  w.key("lit_accel_over_limit_points");
  w.unsigned_integer(s.lit_accel_over_limit_points);
  w.key("blank_jumps");
  w.unsigned_integer(s.blank_jumps);
  w.key("blank_jumps_per_sec");
  w.f32(s.blank_jumps_per_sec);
  w.key("color_cuts");
  w.unsigned_integer(s.color_cuts);
  w.key("largest_blank_jump");
  w.f32(s.largest_blank_jump);
  w.key("total_blank_travel");
  w.f32(s.total_blank_travel);
  w.key("max_blank_step");
  w.f32(s.max_blank_step);
  w.key("max_blank_step_limit");
  w.f32(s.max_blank_step_limit);
  w.key("max_step");
  w.f32(s.max_step);
  w.key("max_step_limit");
  w.f32(s.max_step_limit);
  w.key("max_static_lit_run");
  w.unsigned_integer(s.max_static_lit_run);
  w.key("max_static_lit_run_us");
  w.f32(s.max_static_lit_run_us);
  w.end_object();

  const auto& f = r.safety;
  w.key("safety");
  w.begin_object();
  w.key("motion_violated");
  w.boolean(f.motion_violated);
  w.key("velocity_limited");
  w.unsigned_integer(f.velocity_limited);
  w.key("dwell_blanked");
  w.unsigned_integer(f.dwell_blanked);
  w.key("small_footprint");
  w.boolean(f.small_footprint);
  w.key("invariants_repaired");
  w.boolean(f.invariants_repaired);
  w.key("points_modified");
  w.unsigned_integer(f.points_modified);
  w.key("max_smoother_displacement");
  w.f32(f.max_smoother_displacement);
  w.key("energy_safety_skipped");
  w.boolean(f.energy_safety_skipped);
  w.key("lit_footprint_diagonal");
  optional_f32(w, f.lit_footprint_diagonal);
  w.end_object();

  w.key("overload");
  w.begin_object();
  w.key("truncated_paths");
  w.unsigned_integer(r.overload.truncated_paths);
  w.key("overloaded");
  w.boolean(r.overload.overloaded);
  w.key("pps_mismatch_parks");
  w.unsigned_integer(r.overload.pps_mismatch_parks);
  w.end_object();

  w.key("authored");
  w.begin_object();
  w.key("points");
  w.unsigned_integer(r.authored.points);
  w.key("pps");
  w.unsigned_integer(r.authored.pps);
  w.end_object();

  w.key("points_sample");
  if (!r.points_sample) {
    w.null();
  } else {
    w.begin_object();
    w.key("count");
    w.unsigned_integer(r.points_sample->size());
    w.key("fields");
    w.begin_array();
    for (const char* field : {"x", "y", "r", "g", "b", "intensity"}) w.string(field);
    w.end_array();
    w.key("data");
    w.begin_array();
    for (const LaserPoint& p : *r.points_sample) {
      w.begin_array();
      w.f32(p.x);
      w.f32(p.y);
      w.unsigned_integer(p.r);
      w.unsigned_integer(p.g);
      w.unsigned_integer(p.b);
      w.unsigned_integer(p.intensity);
      w.end_array();
    }
    w.end_array();
    w.end_object();
  }
  w.end_object();
}

std::string to_json_text(const LaserOutputReport& report) {
  engine::json::TextWriter w;
  write_json(w, report);
  return w.take();
}

}  // namespace quorvexia::runtime
