// The conversion's geometry without DAC points: mapped, cut, ordered and
// dimmed strokes for outputs that stream coloured paths, and a clip's own
// dark-run splitting applied before its frame is routed to lasers.
#include <algorithm>

#include "engine/frame/path_order.hpp"
#include "engine/frame/stroke_store.hpp"
#include "engine/pipeline/laser_mapping.hpp"
#include "engine/pipeline/laser_transform.hpp"
#include "engine/pipeline/output/conversion/color_transform.hpp"
#include "engine/pipeline/output/conversion/conversion.hpp"
#include "engine/pipeline/output/conversion/dark_runs.hpp"
#include "engine/util/numeric.hpp"

namespace quorvexia::engine::pipeline {

namespace {

// The point at (x, y) held inside the square, flat, its colour dimmed by
// the blind zones there and the brightness.
PathPoint dimmed(const laser::Laser& laser, float x, float y, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                 float brightness) {
  const float cx = std::clamp(x, -1.0f, 1.0f);
  const float cy = std::clamp(y, -1.0f, 1.0f);
  float reduction = 0.0f;
  if (!laser.blind_zones.empty()) {
    reduction =
        blind_zone_reduction_at_mapped_point(laser.blind_zones, (cx + 1.0f) / 2.0f, (cy + 1.0f) / 2.0f)
            .reduction;
  }
  const float f = std::clamp((1.0f - reduction) * brightness, 0.0f, 1.0f);
  return PathPoint{cx,
                   cy,
                   0.0f,
                   color_channel_u8(static_cast<float>(r) * f),
                   color_channel_u8(static_cast<float>(g) * f),
                   color_channel_u8(static_cast<float>(b) * f)};
}

}  // namespace

PathFrame prepare_path_geometry_for_laser(std::span<const FrameSegment> segments, const laser::Laser& laser,
                                          const laser_profile::LaserProfile& profile, float brightness) {
  if (segments.empty()) return {};
  std::optional<Homography> homography;
  if (laser.perspective_correction) homography = Homography::from_corners(laser.corners);
  const bool identity = maps_identically(laser);
  const FrameColorTransform color = FrameColorTransform::from_profile(profile);
  const TransitionSettings transition = TransitionSettings::from_profile(profile);
  // The working lists are kept by the thread from call to call: only the
  // strokes handed out take storage of their own. Pieces that turn out dark
  // give their point lists back for the next strokes.
  struct Lists {
    StrokeStore store;
    PathFrame pieces;
    PathFrame pending;
    std::vector<std::uint8_t> dark_flags;
    std::vector<std::size_t> indices;
    std::vector<PathPoint> run;
    PathFrame result;  // the paths handed out, gathered before one exact list is made of them
  };
  thread_local Lists lists;
  PathFrame& result = lists.result;
  result.clear();
  StrokeStore& store = lists.store;
  PathFrame& pieces = lists.pieces;
  PathFrame& pending = lists.pending;
  store.give_back_all(pieces);
  store.give_back_all(pending);
  DarkRuns dark_runs(laser, transition, color, brightness, profile.scan_speed, lists.dark_flags,
                     lists.indices, &store);

  auto flush = [&] {
    if (pending.empty()) return;
    RoutedPaths routed = route_paths_respecting_input_order(std::move(pending), profile.optimize_path_order,
                                                            profile.allow_path_reversal);
    for (Stroke& s : routed.strokes) {
      if (s.points.empty()) continue;
      for (PathPoint& p : s.points) p = dimmed(laser, p.x, p.y, p.r, p.g, p.b, brightness);
      result.push_back(std::move(s));
    }
    // The routed list's own storage serves the next strokes waiting.
    pending = std::move(routed.strokes);
    pending.clear();
  };

  for (const FrameSegment& segment : segments) {
    if (const auto* s = std::get_if<Stroke>(&segment.value)) {
      if (identity && within_frame_square(*s)) {
        dark_runs.push_lit(*s, pending);
      } else {
        pieces.clear();
        map_and_split_exclusion_zones(*s, laser.corners, homography, laser.blind_zones, pieces, &store);
        for (Stroke& piece : pieces) dark_runs.push_lit(std::move(piece), pending);
        pieces.clear();
      }
    } else if (const auto* p = std::get_if<FrameSegment::Point>(&segment.value)) {
      if (p->r == 0 && p->g == 0 && p->b == 0) continue;
      const auto m = map_through_laser_corners(laser.corners, homography, laser.blind_zones, p->x, p->y);
      if (!m || !m->drawable()) continue;
      const PathPoint at{m->position[0], m->position[1], 0.0f, p->r, p->g, p->b};
      if (dark_runs.is_dark(at)) continue;
      Stroke dot = store.take();
      dot.points.push_back(at);
      pending.push_back(std::move(dot));
    } else {
      flush();
      // A run is gathered in a kept list and handed out as an exact copy.
      std::vector<PathPoint>& run = lists.run;
      run.clear();
      auto end_run = [&] {
        if (run.empty()) return;
        Stroke s;
        s.points.assign(run.begin(), run.end());
        result.push_back(std::move(s));
        run.clear();
      };
      for (const AuthoredPoint& a : std::get<FrameSegment::Authored>(segment.value).points) {
        const auto m = map_through_laser_corners(laser.corners, homography, laser.blind_zones, a.x, a.y);
        if (a.blanked || !m || !m->drawable()) {
          end_run();
          continue;
        }
        run.push_back(dimmed(laser, m->position[0], m->position[1], a.r, a.g, a.b, brightness));
      }
      end_run();
    }
  }
  flush();
  PathFrame out;
  out.reserve(result.size());
  for (Stroke& s : result) out.push_back(std::move(s));
  result.clear();
  return out;
}

FrameGraph postprocess_frame_graph(std::span<const FrameSegment> segments,
                                   const DarkRunSplitting& splitting) {
  FrameGraph out;
  out.reserve(segments.size());
  PathFrame pending;
  auto flush = [&] {
    if (pending.empty()) return;
    if (const auto* on = std::get_if<DarkRunSplitting::On>(&splitting.value)) {
      pending = split_dark_runs(std::move(pending), on->min_run);
    }
    for (Stroke& s : pending) out.push_back(FrameSegment{std::move(s)});
    pending.clear();
  };
  for (const FrameSegment& segment : segments) {
    if (const auto* s = std::get_if<Stroke>(&segment.value)) {
      pending.push_back(*s);
      continue;
    }
    flush();
    out.push_back(segment);
  }
  flush();
  return out;
}

}  // namespace quorvexia::engine::pipeline
