// The conversion of a rendered frame for one laser: grouping and preparing
// the segments, emitting points with traversal, colour and transitions, and
// trying cheaper cyclic orders when much of the looped frame is dark.
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/frame/path_order.hpp"
#include "engine/pipeline/laser_mapping.hpp"
#include "engine/pipeline/laser_transform.hpp"
#include "engine/pipeline/output/conversion/color_transform.hpp"
#include "engine/pipeline/output/conversion/conversion.hpp"
#include "engine/pipeline/output/conversion/dark_runs.hpp"
#include "engine/pipeline/transitions.hpp"

namespace quorvexia::engine::pipeline {

namespace {

using laser_profile::LaserProfile;

constexpr std::uint64_t kMaxDotSamples = 9;
constexpr float kMinReferenceSpeed = 1.1920929e-7f;
constexpr std::size_t kMaxCyclicFramePoints = 4096;

float unit_clamp(float v) { return v >= -1.0f ? std::min(v, 1.0f) : (v < -1.0f ? -1.0f : 0.0f); }

float zone_reduction(const laser::Laser& laser, float x, float y) {
  if (laser.blind_zones.empty()) return 0.0f;
  return blind_zone_reduction_at_mapped_point(laser.blind_zones, (x + 1.0f) / 2.0f, (y + 1.0f) / 2.0f)
      .reduction;
}

FrameColorTransform color_for(const LaserProfile* profile) {
  return profile ? FrameColorTransform::from_profile(*profile) : FrameColorTransform::identity();
}

std::optional<Homography> homography_for(const laser::Laser& laser) {
  if (!laser.perspective_correction) return std::nullopt;
  return Homography::from_corners(laser.corners);
}

// Walks the segments of a frame the way both the point conversion and the
// path geometry do: strokes are mapped, cut and dark-run split into a
// pending list, kept points join it as one-point strokes, and authored runs
// are handed to `on_authored` after the pending strokes were flushed.
struct SegmentWalk {
  const laser::Laser& laser;
  const std::optional<Homography>& homography;
  bool identity;
  const FrameColorTransform& color;
  DarkRuns& dark_runs;
  float brightness;
  PathFrame& pieces;  // working list of the cut pieces of one stroke
  StrokeStore& store;

  void stroke(const Stroke& s, PathFrame& pending) const {
    if (identity && within_frame_square(s)) {
      dark_runs.push_lit(s, pending);
      return;
    }
    pieces.clear();
    map_and_split_exclusion_zones(s, laser.corners, homography, laser.blind_zones, pieces, &store);
    for (Stroke& piece : pieces) dark_runs.push_lit(std::move(piece), pending);
    pieces.clear();
  }

  void point(const FrameSegment::Point& p, PathFrame& pending) const {
    if (p.r == 0 && p.g == 0 && p.b == 0) return;
    const auto m = map_through_laser_corners(laser.corners, homography, laser.blind_zones, p.x, p.y);
    if (!m || !m->drawable()) return;
    const float x = m->position[0];
    const float y = m->position[1];
    if (color.is_dark(pack_rgb(p.r, p.g, p.b), (1.0f - zone_reduction(laser, x, y)) * brightness)) return;
    Stroke dot = store.take();
    dot.points.push_back(PathPoint{x, y, 0.0f, p.r, p.g, p.b});
    pending.push_back(std::move(dot));
  }
};

std::uint64_t dot_cap(const TransitionSettings& t) {
  const std::uint64_t holds = us_to_points(t.pps, t.travel_dwells.lit_before_travel_us) +
                              us_to_points(t.pps, t.travel_dwells.lit_after_travel_us);
  return std::max<std::uint64_t>(holds < kMaxDotSamples ? kMaxDotSamples - holds : 0, 1);
}

}  // namespace

laser::LaserFrame create_blanking_frame(std::uint32_t pps) {
  return laser::LaserFrame::make(pps, LaserPoints(laser::kMinFramePoints));
}

void apply_transition(LaserPoints& points, const LaserPoint& from, const LaserPoint& to,
                      const laser_profile::TravelDwells& dwells, float peak_velocity, std::uint32_t pps) {
  if (!append_transition(points, from, to, dwells, peak_velocity, pps) && !points.empty()) points.pop_back();
}

std::pair<std::uint64_t, std::uint64_t> cyclic_blanking_counts(const LaserPoints& frame,
                                                               const TransitionSettings& transition) {
  if (frame.empty()) return {0, 0};
  auto dark_in = [](const LaserPoints& pts) {
    return static_cast<std::uint64_t>(
        std::count_if(pts.begin(), pts.end(), [](const LaserPoint& p) { return p.intensity == 0; }));
  };
  std::uint64_t dark = dark_in(frame);
  std::uint64_t total = frame.size();
  if (const auto t = transition_dark_and_total(frame.back(), frame.front(), transition.travel_dwells,
                                               transition.peak_velocity, transition.pps)) {
    dark += t->first;
    total += t->second;
  }
  return {dark, total};
}

namespace {

// The points of the prepared groups written over scratch.output as the
// frame holds them: padded to 100 unless the frame is a single authored run,
// 100 blanked points at the origin when nothing was drawn. Returns the paths
// stopped at the point budget and the points before padding (none when the
// frame was not padded).
struct EmittedPoints {
  std::uint64_t truncated = 0;
  std::optional<std::uint64_t> unpadded_len;
};

EmittedPoints emit_points(std::span<const PreparedSegment> prepared, const laser::Laser& laser,
                          const LaserProfile* profile, const TransitionSettings& transition, float brightness,
                          ScannerScratch& scratch, bool single_authored) {
  const LaserProfile& p = profile ? *profile : laser_profile::default_laser_profile();
  TraversalParams params;
  params.max_points = transition.pps;
  params.scan_speed = p.scan_speed;
  params.motion_accel = motion_accel_for_response(p.motion_response);
  params.pps = transition.pps;
  params.corner_settle_us = p.corner_settle_us;

  SeamSettings seam;
  const auto* only_paths =
      prepared.size() == 1 ? std::get_if<PreparedSegment::Paths>(&prepared[0].value) : nullptr;
  seam.enabled = !(only_paths && only_paths->strokes.size() == 1);
  seam.blank_after_travel_us = transition.travel_dwells.blank_after_travel_us;
  seam.color_shift_us = p.color_shift_us;

  const FrameColorTransform color = color_for(profile);
  const float vbc = std::clamp(p.velocity_brightness_compensation, 0.0f, 1.0f);
  const float reference = std::max(p.scan_speed, kMinReferenceSpeed);
  const std::uint64_t max_dot = dot_cap(transition);

  // The samples of a path mostly share one colour and brightness: the part
  // of the colour that the gain leaves alone is prepared once per run of
  // them (keyed by the brightness's bits, so every value is told apart).
  FrameColorTransform::Prepared prepared_color;
  std::uint32_t prepared_rgb = 0;
  std::uint32_t prepared_brightness = 0;
  bool any_prepared = false;
  auto colored = [&](const PathPoint& s, float speed, bool compensated) {
    float gain = 1.0f;
    if (compensated && vbc != 0.0f) gain = std::clamp(speed / reference, 0.0f, 1.0f) * vbc + (1.0f - vbc);
    const std::uint32_t rgb = pack_rgb(s.r, s.g, s.b);
    const float b = (1.0f - zone_reduction(laser, s.x, s.y)) * brightness;
    const auto b_bits = std::bit_cast<std::uint32_t>(b);
    if (!any_prepared || rgb != prepared_rgb || b_bits != prepared_brightness) {
      prepared_color = color.prepare(rgb, b);
      prepared_rgb = rgb;
      prepared_brightness = b_bits;
      any_prepared = true;
    }
    const DacColor c = color.apply(prepared_color, gain);
    return LaserPoint{unit_clamp(s.x), unit_clamp(s.y), c.r, c.g, c.b, c.intensity};
  };

  std::vector<PathPoint> samples = std::move(scratch.samples);
  std::vector<float> speeds = std::move(scratch.sample_speeds);
  // Built in the scratch's buffer (its capacity kept from frame to frame);
  // the frame copies it once into its own list.
  LaserPoints out = std::move(scratch.output);
  out.clear();
  std::optional<LaserPoint> previous;
  std::uint64_t truncated = 0;
  auto join = [&](const LaserPoint& to) {
    if (previous) {
      apply_transition(out, *previous, to, transition.travel_dwells, transition.peak_velocity,
                       transition.pps);
    }
  };

  for (const PreparedSegment& segment : prepared) {
    if (const auto* authored = std::get_if<PreparedSegment::Authored>(&segment.value)) {
      LaserPoints& a = scratch.authored_points;
      authored_points_into(authored->run->points, laser, profile, transition.pps, brightness, scratch, a);
      if (a.empty()) continue;
      join(a.front());
      out.insert(out.end(), a.begin(), a.end());
      previous = a.back();
      continue;
    }
    for (const Stroke& path : std::get<PreparedSegment::Paths>(segment.value).strokes) {
      if (path.points.empty()) continue;
      if (path.points.size() == 1) {
        const PathPoint& d = path.points.front();
        const std::uint8_t k = std::max({d.r, d.g, d.b});
        if (k == 0) continue;
        const float wanted =
            std::ceil(static_cast<float>(p.dot_max_points) * (static_cast<float>(k) / 255.0f));
        const std::uint64_t n = std::min(
            std::max<std::uint64_t>(wanted > 0.0f ? static_cast<std::uint64_t>(wanted) : 0, 1), max_dot);
        const LaserPoint dot = colored(d, 0.0f, false);
        join(dot);
        out.insert(out.end(), n, dot);
        previous = dot;
        continue;
      }
      PreparedTraversal t = prepare_traversal(path, params, scratch);
      if (std::holds_alternative<PreparedTraversal::Empty>(t.value)) continue;
      if (traverse_prepared_into(t, params, seam, samples, speeds)) ++truncated;
      scratch.give_back(std::move(t));
      if (samples.empty()) continue;
      join(colored(samples.front(), speeds.front(), false));
      for (std::size_t i = 0; i < samples.size(); ++i) out.push_back(colored(samples[i], speeds[i], true));
      previous = colored(samples.back(), speeds.back(), false);
    }
  }
  scratch.samples = std::move(samples);
  scratch.sample_speeds = std::move(speeds);

  EmittedPoints result;
  result.truncated = truncated;
  if (out.empty()) {
    out.assign(laser::kMinFramePoints, LaserPoint{});
  } else if (!single_authored && out.size() < laser::kMinFramePoints) {
    result.unpadded_len = out.size();
    const LaserPoint last = out.back();
    out.resize(laser::kMinFramePoints, LaserPoint::blank_at(last.x, last.y));
  }
  scratch.output = std::move(out);
  return result;
}

laser::LaserFrame frame_of(const LaserPoints& points, const EmittedPoints& emitted, std::uint32_t pps) {
  laser::LaserFrame frame = laser::LaserFrame::make(pps, LaserPoints(points.begin(), points.end()));
  frame.truncated_paths = emitted.truncated;
  frame.unpadded_len = emitted.unpadded_len;
  return frame;
}

}  // namespace

laser::LaserFrame emit_prepared_segments(std::span<const PreparedSegment> prepared, const laser::Laser& laser,
                                         const LaserProfile* profile, const TransitionSettings& transition,
                                         float brightness, ScannerScratch& scratch, bool single_authored) {
  const EmittedPoints emitted =
      emit_points(prepared, laser, profile, transition, brightness, scratch, single_authored);
  return frame_of(scratch.output, emitted, transition.pps);
}

laser::LaserFrame convert_frame_graph_for_laser_with_state(std::span<const FrameSegment> segments,
                                                           const laser::Laser& laser,
                                                           const LaserProfile* profile,
                                                           const TransitionSettings& transition,
                                                           ScannerScratch& scratch, float brightness) {
  if (segments.empty()) return create_blanking_frame(transition.pps);
  const bool single_authored =
      segments.size() == 1 && std::holds_alternative<FrameSegment::Authored>(segments[0].value);
  const LaserProfile& p = profile ? *profile : laser_profile::default_laser_profile();
  const std::optional<Homography> homography = homography_for(laser);
  const FrameColorTransform color = color_for(profile);

  // The previous frame's strokes go back to the store: this frame's are
  // built in their storage.
  StrokeStore& store = scratch.strokes;
  for (PathFrame& group : scratch.ordered) store.give_back_all(group);
  store.give_back_all(scratch.pending);
  store.give_back_all(scratch.pieces);
  store.give_back_all(scratch.alternative);
  scratch.ordered_used = 0;

  DarkRuns dark_runs(laser, transition, color, brightness, p.scan_speed, scratch.dark_flags,
                     scratch.dark_indices, &store);
  const SegmentWalk walk{laser,     homography, maps_identically(laser), color,
                         dark_runs, brightness, scratch.pieces,          store};

  // Groups are listed only when authored runs split the frame; otherwise
  // the frame is one group.
  const bool any_authored = std::any_of(segments.begin(), segments.end(), [](const FrameSegment& s) {
    return std::holds_alternative<FrameSegment::Authored>(s.value);
  });
  std::vector<PreparedSegment>& prepared = scratch.prepared;
  prepared.clear();
  PathFrame& pending = scratch.pending;
  auto flush = [&] {
    if (pending.empty()) return false;
    RoutedPaths routed =
        route_paths_respecting_input_order(std::move(pending), p.optimize_path_order, p.allow_path_reversal);
    if (scratch.ordered_used == scratch.ordered.size()) scratch.ordered.emplace_back();
    PathFrame& group = scratch.ordered[scratch.ordered_used++];
    pending = std::move(group);  // emptied last frame, its storage kept
    pending.clear();
    group = std::move(routed.strokes);
    if (any_authored) prepared.push_back(PreparedSegment{PreparedSegment::Paths{group}});
    return routed.kept_input_order;
  };
  for (const FrameSegment& segment : segments) {
    if (const auto* s = std::get_if<Stroke>(&segment.value)) {
      walk.stroke(*s, pending);
    } else if (const auto* pt = std::get_if<FrameSegment::Point>(&segment.value)) {
      walk.point(*pt, pending);
    } else {
      flush();
      prepared.push_back(
          PreparedSegment{PreparedSegment::Authored{&std::get<FrameSegment::Authored>(segment.value)}});
    }
  }
  const bool kept_input_order = flush();

  PreparedSegment whole;
  std::span<const PreparedSegment> groups = prepared;
  if (!any_authored && scratch.ordered_used == 1) {
    whole.value = PreparedSegment::Paths{scratch.ordered[0]};
    groups = std::span(&whole, 1);
  }

  EmittedPoints best = emit_points(groups, laser, profile, transition, brightness, scratch, single_authored);
  const auto* paths = groups.size() == 1 ? std::get_if<PreparedSegment::Paths>(&groups[0].value) : nullptr;
  if (!p.optimize_path_order || kept_input_order || scratch.output.size() > kMaxCyclicFramePoints || !paths)
    return frame_of(scratch.output, best, transition.pps);
  auto [dark, total] = cyclic_blanking_counts(scratch.output, transition);
  if (!(4 * dark > total)) return frame_of(scratch.output, best, transition.pps);
  // The best points so far wait in best_output while the alternatives are
  // emitted into output.
  std::swap(scratch.best_output, scratch.output);
  AlternativeOrders& orders = scratch.alternative_orders;
  cyclic_route_alternative_orders(paths->strokes, p.allow_path_reversal, orders);
  for (std::size_t k = 0; k < orders.count; ++k) {
    PathFrame& alternative = scratch.alternative;
    store.give_back_all(alternative);
    for (const PlacedStroke& placed : orders.orders[k]) {
      alternative.push_back(store.copy_of(paths->strokes[placed.stroke]));
      if (placed.reversed) reverse_points(alternative.back().points);
    }
    const PreparedSegment one{PreparedSegment::Paths{alternative}};
    const EmittedPoints candidate =
        emit_points(std::span(&one, 1), laser, profile, transition, brightness, scratch, false);
    const auto [d, t] = cyclic_blanking_counts(scratch.output, transition);
    // Compare the dark fractions exactly: d / t < dark / total.
    if (static_cast<unsigned __int128>(d) * total < static_cast<unsigned __int128>(dark) * t) {
      std::swap(scratch.best_output, scratch.output);
      best = candidate;
      dark = d;
      total = t;
    }
  }
  return frame_of(scratch.best_output, best, transition.pps);
}

}  // namespace quorvexia::engine::pipeline
