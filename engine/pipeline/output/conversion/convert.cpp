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

// Emits paths and authored runs one after another into the scratch's
// output, joined by transitions. The path's points depend only on the path
// and the laser's settings, not on where in the order it stands, so an
// order's paths can be replayed from an earlier emission of them.
class Emitter {
 public:
  Emitter(const laser::Laser& laser, const LaserProfile* profile, const TransitionSettings& transition,
          float brightness, ScannerScratch& scratch, bool seam_enabled)
      : laser_(laser),
        profile_(profile),
        p_(profile ? *profile : laser_profile::default_laser_profile()),
        transition_(transition),
        brightness_(brightness),
        scratch_(scratch),
        color_(color_for(profile)),
        vbc_(std::clamp(p_.velocity_brightness_compensation, 0.0f, 1.0f)),
        reference_(std::max(p_.scan_speed, kMinReferenceSpeed)),
        max_dot_(dot_cap(transition)),
        samples_(std::move(scratch.samples)),
        speeds_(std::move(scratch.sample_speeds)),
        out_(std::move(scratch.output)) {
    params_.max_points = transition.pps;
    params_.scan_speed = p_.scan_speed;
    params_.motion_accel = motion_accel_for_response(p_.motion_response);
    params_.pps = transition.pps;
    params_.corner_settle_us = p_.corner_settle_us;
    seam_.enabled = seam_enabled;
    seam_.blank_after_travel_us = transition.travel_dwells.blank_after_travel_us;
    seam_.color_shift_us = p_.color_shift_us;
    out_.clear();
  }

  // Emits a path; `record`, when given, is told where its points went.
  void path(const Stroke& path, EmittedPath* record) {
    if (record) *record = EmittedPath{};
    if (path.points.empty()) return;
    if (path.points.size() == 1) {
      const PathPoint& d = path.points.front();
      const std::uint8_t k = std::max({d.r, d.g, d.b});
      if (k == 0) return;
      const float wanted = std::ceil(static_cast<float>(p_.dot_max_points) * (static_cast<float>(k) / 255.0f));
      const std::uint64_t n =
          std::min(std::max<std::uint64_t>(wanted > 0.0f ? static_cast<std::uint64_t>(wanted) : 0, 1), max_dot_);
      const LaserPoint dot = colored(d, 0.0f, false);
      join(dot);
      const std::size_t start = out_.size();
      out_.insert(out_.end(), n, dot);
      previous_ = dot;
      if (record) *record = EmittedPath{start, out_.size() - start, dot, dot, false};
      return;
    }
    PreparedTraversal t = prepare_traversal(path, params_, scratch_);
    if (std::holds_alternative<PreparedTraversal::Empty>(t.value)) return;
    const bool truncated = traverse_prepared_into(t, params_, seam_, samples_, speeds_);
    if (truncated) ++truncated_;
    scratch_.give_back(std::move(t));
    if (samples_.empty()) {
      if (record) record->truncated = truncated;
      return;
    }
    const LaserPoint enter = colored(samples_.front(), speeds_.front(), false);
    join(enter);
    const std::size_t start = out_.size();
    for (std::size_t i = 0; i < samples_.size(); ++i) out_.push_back(colored(samples_[i], speeds_[i], true));
    previous_ = colored(samples_.back(), speeds_.back(), false);
    if (record) *record = EmittedPath{start, out_.size() - start, enter, *previous_, truncated};
  }

  // Emits a path again as `record` says an earlier emission of it went,
  // its points taken from that emission's `points`.
  void replay(const EmittedPath& record, const LaserPoints& points) {
    if (record.truncated) ++truncated_;
    if (record.count == 0) return;
    join(record.enter);
    const auto first = points.begin() + static_cast<std::ptrdiff_t>(record.offset);
    out_.insert(out_.end(), first, first + static_cast<std::ptrdiff_t>(record.count));
    previous_ = record.leave;
  }

  void authored(const FrameSegment::Authored& run) {
    LaserPoints& a = scratch_.authored_points;
    authored_points_into(run.points, laser_, profile_, transition_.pps, brightness_, scratch_, a);
    if (a.empty()) return;
    join(a.front());
    out_.insert(out_.end(), a.begin(), a.end());
    previous_ = a.back();
  }

  // Pads the points, hands the lists back to the scratch and tells what
  // was emitted.
  EmittedPoints finish(bool single_authored) {
    scratch_.samples = std::move(samples_);
    scratch_.sample_speeds = std::move(speeds_);
    EmittedPoints result;
    result.truncated = truncated_;
    if (out_.empty()) {
      out_.assign(laser::kMinFramePoints, LaserPoint{});
    } else if (!single_authored && out_.size() < laser::kMinFramePoints) {
      result.unpadded_len = out_.size();
      const LaserPoint last = out_.back();
      out_.resize(laser::kMinFramePoints, LaserPoint::blank_at(last.x, last.y));
    }
    scratch_.output = std::move(out_);
    return result;
  }

 private:
  void join(const LaserPoint& to) {
    if (previous_) {
      apply_transition(out_, *previous_, to, transition_.travel_dwells, transition_.peak_velocity,
                       transition_.pps);
    }
  }

  // The samples of a path mostly share one colour and brightness: the part
  // of the colour that the gain leaves alone is prepared once per run of
  // them (keyed by the brightness's bits, so every value is told apart).
  LaserPoint colored(const PathPoint& s, float speed, bool compensated) {
    float gain = 1.0f;
    if (compensated && vbc_ != 0.0f) gain = std::clamp(speed / reference_, 0.0f, 1.0f) * vbc_ + (1.0f - vbc_);
    const std::uint32_t rgb = pack_rgb(s.r, s.g, s.b);
    const float b = (1.0f - zone_reduction(laser_, s.x, s.y)) * brightness_;
    const auto b_bits = std::bit_cast<std::uint32_t>(b);
    if (!any_prepared_ || rgb != prepared_rgb_ || b_bits != prepared_brightness_) {
      prepared_color_ = color_.prepare(rgb, b);
      prepared_rgb_ = rgb;
      prepared_brightness_ = b_bits;
      any_prepared_ = true;
    }
    const DacColor c = color_.apply(prepared_color_, gain);
    return LaserPoint{unit_clamp(s.x), unit_clamp(s.y), c.r, c.g, c.b, c.intensity};
  }

  const laser::Laser& laser_;
  const LaserProfile* profile_;
  const LaserProfile& p_;
  const TransitionSettings& transition_;
  float brightness_;
  ScannerScratch& scratch_;
  const FrameColorTransform color_;
  const float vbc_;
  const float reference_;
  const std::uint64_t max_dot_;
  TraversalParams params_;
  SeamSettings seam_;
  std::vector<PathPoint> samples_;
  std::vector<float> speeds_;
  // Built in the scratch's buffer (its capacity kept from frame to frame);
  // the frame copies it once into its own list.
  LaserPoints out_;
  std::optional<LaserPoint> previous_;
  std::uint64_t truncated_ = 0;
  FrameColorTransform::Prepared prepared_color_;
  std::uint32_t prepared_rgb_ = 0;
  std::uint32_t prepared_brightness_ = 0;
  bool any_prepared_ = false;
};

// A frame of one group of paths needs no seam when it is a single path.
bool seam_wanted(std::span<const PreparedSegment> prepared) {
  const auto* only_paths =
      prepared.size() == 1 ? std::get_if<PreparedSegment::Paths>(&prepared[0].value) : nullptr;
  return !(only_paths && only_paths->strokes.size() == 1);
}

// Emits the groups; the paths of a frame of one group are recorded in
// `record` (one entry per stroke) when it is given.
EmittedPoints emit_points(std::span<const PreparedSegment> prepared, const laser::Laser& laser,
                          const LaserProfile* profile, const TransitionSettings& transition, float brightness,
                          ScannerScratch& scratch, bool single_authored,
                          std::vector<EmittedPath>* record = nullptr) {
  Emitter emit(laser, profile, transition, brightness, scratch, seam_wanted(prepared));
  if (record) record->clear();
  for (const PreparedSegment& segment : prepared) {
    if (const auto* authored = std::get_if<PreparedSegment::Authored>(&segment.value)) {
      emit.authored(*authored->run);
      continue;
    }
    for (const Stroke& path : std::get<PreparedSegment::Paths>(segment.value).strokes) {
      EmittedPath* r = nullptr;
      if (record) r = &record->emplace_back();
      emit.path(path, r);
    }
  }
  return emit.finish(single_authored);
}

laser::LaserFrame frame_of(const LaserPoints& points, const EmittedPoints& emitted, std::uint32_t pps,
                           ScannerScratch& scratch) {
  laser::LaserFrame frame;
  frame.pps = pps;
  frame.points = scratch.point_lists.next();
  frame.points->assign(points.begin(), points.end());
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
  return frame_of(scratch.output, emitted, transition.pps, scratch);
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

  const auto* paths = groups.size() == 1 ? std::get_if<PreparedSegment::Paths>(&groups[0].value) : nullptr;
  std::vector<EmittedPath>& recorded = scratch.emitted_paths;
  EmittedPoints best = emit_points(groups, laser, profile, transition, brightness, scratch, single_authored,
                                   paths ? &recorded : nullptr);
  if (!p.optimize_path_order || kept_input_order || scratch.output.size() > kMaxCyclicFramePoints || !paths)
    return frame_of(scratch.output, best, transition.pps, scratch);
  auto [dark, total] = cyclic_blanking_counts(scratch.output, transition);
  if (!(4 * dark > total)) return frame_of(scratch.output, best, transition.pps, scratch);
  // The first order's points wait in first_output, where the alternatives
  // replay the paths they keep as they stand; a better alternative waits in
  // best_output while the next is emitted into output.
  std::swap(scratch.first_output, scratch.output);
  const LaserPoints* best_points = &scratch.first_output;
  AlternativeOrders& orders = scratch.alternative_orders;
  cyclic_route_alternative_orders(paths->strokes, p.allow_path_reversal, orders);
  const bool recorded_seam = seam_wanted(groups);
  for (std::size_t k = 0; k < orders.count; ++k) {
    PathFrame& reversed = scratch.alternative;
    store.give_back_all(reversed);
    // A path's points depend on the seam setting too: they are replayed
    // only where the order is emitted with the same one.
    const bool seam = orders.orders[k].size() != 1;
    Emitter emit(laser, profile, transition, brightness, scratch, seam);
    for (const PlacedStroke& placed : orders.orders[k]) {
      if (!placed.reversed && seam == recorded_seam) {
        emit.replay(recorded[placed.stroke], scratch.first_output);
        continue;
      }
      reversed.push_back(store.copy_of(paths->strokes[placed.stroke]));
      if (placed.reversed) reverse_points(reversed.back().points);
      emit.path(reversed.back(), nullptr);
    }
    const EmittedPoints candidate = emit.finish(false);
    const auto [d, t] = cyclic_blanking_counts(scratch.output, transition);
    // Compare the dark fractions exactly: d / t < dark / total.
    if (static_cast<unsigned __int128>(d) * total < static_cast<unsigned __int128>(dark) * t) {
      std::swap(scratch.best_output, scratch.output);
      best_points = &scratch.best_output;
      best = candidate;
      dark = d;
      total = t;
    }
  }
  return frame_of(*best_points, best, transition.pps, scratch);
}

}  // namespace quorvexia::engine::pipeline
